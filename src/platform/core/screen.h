#pragma once
// The display: size in pixels, dots per inch, sleep timeout, and the frame-rate settings.
// Tests and the window backend set the size and dots per inch; the defaults are those of a
// landscape phone (1920 x 1080 at 400 dpi).
namespace arbook {

struct SleepTimeout {
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;
};

class Screen {
public:
    static constexpr int kDefaultWidth = 1920;
    static constexpr int kDefaultHeight = 1080;
    static constexpr float kDefaultDpi = 400;

    static int width();
    static int height();
    static float dpi();
    // Sizes below 1 are taken as 1; a dpi of 0 or less means unknown (reads as 0).
    static void SetSize(int width, int height);
    static void SetDpi(float dpi);

    // SleepTimeout::NeverSleep, SystemSetting, or seconds.
    static int sleepTimeout();
    static void SetSleepTimeout(int value);

    static void Reset();
};

class QualitySettings {
public:
    // 0: no vertical sync; 1: every vertical blank; 2: every second one. Other values are clamped.
    static int vSyncCount();
    static void SetVSyncCount(int count);
    static void Reset();
};

}  // namespace arbook
