#pragma once
// A waiting text: a fixed text followed by zero to three dots that advance every quarter of a second.
#include <string>

#include "platform/core/component.h"
#include "platform/routines/routine.h"

namespace arbook {

class Text;

class TextWithAnimatedDots : public Behaviour {
public:
    std::string baseText;
    float timeoutBetweenDots = 0.25f;
    int dotCount = 0;  // dots shown next, 0 to 3
    Ref<Text> textUI;  // the text on the same object

    void Awake() override;
    void Start() override;

private:
    Routine Animate();
};

}  // namespace arbook
