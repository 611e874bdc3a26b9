/*
 * Keeps display size, dpi, sleep timeout and vSync count in one process-wide state that the static
 * getters and setters of both classes share.
 */
#include "platform/core/screen.h"

#include <algorithm>

namespace arbook {

namespace {
struct State {
    int width = Screen::kDefaultWidth;
    int height = Screen::kDefaultHeight;
    float dpi = Screen::kDefaultDpi;
    int sleepTimeout = SleepTimeout::SystemSetting;
    int vSync = 1;
};
State& S() {
    static State s;
    return s;
}
}  // namespace

int Screen::width() { return S().width; }
int Screen::height() { return S().height; }
float Screen::dpi() { return S().dpi; }

void Screen::SetSize(int width, int height) {
    S().width = std::max(1, width);
    S().height = std::max(1, height);
}

// The comparison also turns NaN into 0, since NaN > 0 is false.
void Screen::SetDpi(float dpi) { S().dpi = dpi > 0 ? dpi : 0; }

int Screen::sleepTimeout() { return S().sleepTimeout; }
void Screen::SetSleepTimeout(int value) { S().sleepTimeout = value; }

void Screen::Reset() {
    State fresh;
    // The vSync count lives in the same struct but has its own QualitySettings::Reset, so it is
    // carried over here.
    fresh.vSync = S().vSync;
    S() = fresh;
}

int QualitySettings::vSyncCount() { return S().vSync; }
void QualitySettings::SetVSyncCount(int count) { S().vSync = std::clamp(count, 0, 4); }
void QualitySettings::Reset() { S().vSync = 1; }

}  // namespace arbook
