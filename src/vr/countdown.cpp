#include "vr/countdown.h"

#include <cmath>

#include "platform/ui/text.h"

namespace arbook {

std::string CountdownText(float seconds) {
    // nearbyint rounds in the current mode, which is to nearest with halves to even.
    return std::to_string(static_cast<long long>(std::nearbyint(seconds)));
}

std::vector<Ref<Text>> CountdownTexts(const Ref<Text>& left, const Ref<Text>& right) {
    std::vector<Ref<Text>> texts;
    texts.push_back(left);
    texts.push_back(right);
    return texts;
}

Routine Countdown(float seconds, Seconds step, std::vector<Ref<Text>> texts) {
    for (float i = seconds; i > 0; i -= 1) {
        for (const auto& t : texts)
            if (t) t->SetText(CountdownText(i));
        co_await step;
    }
}

}  // namespace arbook
