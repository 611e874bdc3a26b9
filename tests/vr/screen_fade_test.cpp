// The screen fade's timing and callbacks.
#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "support/app_fixture.h"
#include "vr_fixture.h"
#include "vr/screen_fade.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

class Fade : public VrTest {};

TEST_F(Fade, FadeOutThenInWithTheirCallbacks) {
    auto fade = MakeFade();
    EXPECT_EQ(fade->fadeTime, 0.5f);
    EXPECT_EQ(ScreenFade::Instance.get(), fade.get());
    fade->fade->gameObject()->SetActive(false);
    int outDone = 0;
    fade->FadeOut([&] { ++outDone; });
    // FadeOut always starts from clear, with the overlay on.
    EXPECT_EQ(Alpha(fade), 0);
    EXPECT_TRUE(OverlayActive(fade));
    Frames(24);
    EXPECT_EQ(outDone, 0);
    EXPECT_LT(Alpha(fade), 1);
    Frames(1);  // 0.5 s
    EXPECT_EQ(outDone, 1);
    EXPECT_EQ(Alpha(fade), 1);
    EXPECT_TRUE(OverlayActive(fade));  // stays opaque
    Frames(30);
    EXPECT_EQ(outDone, 1);

    fade->fadeImage->SetColor({0, 0, 0, 0.3f});
    fade->FadeIn();  // always from opaque, whatever was shown
    EXPECT_EQ(Alpha(fade), 1);
    Frames(25);
    EXPECT_EQ(Alpha(fade), 0);
    EXPECT_FALSE(OverlayActive(fade));
    // Only the alpha ever changes.
    EXPECT_EQ(fade->fadeImage->GetColor().r, 0);
}

TEST_F(Fade, ACallbackMayStartTheNextFade) {
    auto fade = MakeFade();
    bool swapped = false;
    fade->FadeOut([&] {
        swapped = true;
        EXPECT_EQ(Alpha(fade), 1);  // the swap happens while black
        fade->FadeIn();
    });
    Frames(25);
    EXPECT_TRUE(swapped);
    EXPECT_TRUE(OverlayActive(fade));
    Frames(25);
    EXPECT_EQ(Alpha(fade), 0);
    EXPECT_FALSE(OverlayActive(fade));
}

TEST_F(Fade, AFadeStartedWhileAnotherRunsRunsAlongsideIt) {
    auto fade = MakeFade();
    std::vector<std::string> done;
    fade->FadeOut([&] { done.push_back("out"); });
    Frames(10);  // 0.2 s in
    fade->FadeIn([&] { done.push_back("in"); });
    Frames(15);  // the fade-out's own end
    EXPECT_EQ(done, (std::vector<std::string>{"out"}));
    Frames(10);  // the fade-in's own end, 0.5 s after it began
    EXPECT_EQ(done, (std::vector<std::string>{"out", "in"}));
    Frames(30);
    EXPECT_EQ(done.size(), 2u);
}

TEST_F(Fade, FadeInOnStartBeginsTheFrameAfterCreation) {
    auto fade = MakeFade(true, 0);
    fade->fadeImage->SetColor({0, 0, 0, 0.5f});
    Frames(1);
    EXPECT_EQ(Alpha(fade), 1);  // FadeIn has begun: from opaque
    EXPECT_TRUE(OverlayActive(fade));
    Frames(25);
    EXPECT_FALSE(OverlayActive(fade));
}

TEST_F(Fade, ASecondFadeDestroysItsOwnObject) {
    auto first = MakeFade();
    auto second = MakeFade();
    EXPECT_FALSE(second);
    EXPECT_FALSE(second->gameObject()->IsAlive());
    EXPECT_EQ(ScreenFade::Instance.get(), first.get());
    Frames(1);
    // Destroying the second left the registration alone.
    EXPECT_EQ(ScreenFade::Instance.get(), first.get());
    Destroy(first->gameObject());
    Frames(1);
    EXPECT_FALSE(ScreenFade::Instance);
}

TEST_F(Fade, ClearScreenFadeOnlyClearsTheColour) {
    auto fade = MakeFade();
    fade->FadeOut();
    Frames(10);
    fade->ClearScreenFade();
    EXPECT_EQ(Alpha(fade), 0);
    EXPECT_TRUE(OverlayActive(fade));
    Frames(15);  // the running fade was not stopped
    EXPECT_EQ(Alpha(fade), 1);
}

TEST_F(Fade, AFadeOutOverARunningFadeInStartsFromClear) {
    auto fade = MakeFade();
    fade->FadeIn();
    Frames(7);  // the fade-in has written about 0.7
    fade->FadeOut();
    Frames(1);
    // One frame of the fade-out (0.02 s of 0.5 s) from 0, not from what the fade-in showed.
    EXPECT_NEAR(Alpha(fade), 0.04f, 1e-4f);
}

TEST_F(Fade, AnOverlayGoneAtRunTimeLogsOneErrorAndCallsBackAtOnce) {
    auto fade = MakeFade();
    Destroy(fade->fade->gameObject());
    Frames(1);
    int called = 0;
    fade->FadeOut([&] { ++called; });
    EXPECT_EQ(called, 1);
    fade->FadeIn([&] { ++called; });
    EXPECT_EQ(called, 2);
    fade->ClearScreenFade();
    EXPECT_EQ(Log::Count(LogLevel::Error, "ScreenFade on \"fade\": ", true), 2);
}

}  // namespace
