#pragma once
// The headset countdown shared by the way into VR and the way back: the whole seconds left, one a
// second, written into every text that is present.
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/routines/routine.h"

namespace arbook {

class Text;

// Nearest whole number, halves to the even one, as plain digits: 7 -> "7", 2.5 -> "2", 0.5 -> "0".
std::string CountdownText(float seconds);

// From `seconds` down while above 0: writes the texts, waits one `step`, takes 1 off. Nothing at all for
// 0 or less.
Routine Countdown(float seconds, Seconds step, std::vector<Ref<Text>> texts);
// The two eye views' texts as Countdown takes them (a braced list cannot be passed inside a routine).
std::vector<Ref<Text>> CountdownTexts(const Ref<Text>& left, const Ref<Text>& right);

}  // namespace arbook
