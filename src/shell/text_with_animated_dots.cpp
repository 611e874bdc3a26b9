/*
 * Awake finds the label before Start launches the endless loop that rewrites it.
 */
#include "shell/text_with_animated_dots.h"

#include "platform/core/game_object.h"
#include "platform/ui/text.h"

namespace arbook {

void TextWithAnimatedDots::Awake() { textUI = GetComponent<Text>(); }

void TextWithAnimatedDots::Start() { StartRoutine(Animate()); }

Routine TextWithAnimatedDots::Animate() {
    static const std::string kDots = "...";
    for (;;) {
        if (textUI) textUI->text = baseText + kDots.substr(0, static_cast<std::size_t>(dotCount));
        // After 3 the count wraps to 0, so substr stays within kDots.
        dotCount = (dotCount + 1) % 4;
        co_await Seconds(timeoutBetweenDots);
    }
}

}  // namespace arbook
