// The splash, the main menus and the small scene-change components, on the content's menu scenes.
#include <gtest/gtest.h>

#include "platform/audio/audio_toolkit.h"
#include "platform/core/scene.h"
#include "platform/device/application.h"
#include "platform/core/screen.h"
#include "platform/render/sprite.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "shell/menus.h"
#include "shell/scene_loading.h"
#include "support/app_fixture.h"
#include "vr/screen_fade.h"
#include "vr/xr_helper.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

// Loads the menu scenes from the content, calls what their buttons would call and checks panels,
// viewing mode and active scene as time passes. Scene changes take frames or wait for a fade, so a
// test steps time before it looks at the active scene. The viewing mode, the screen and the fade
// flag are static and outlive a scene load, which some tests rely on and others clear. One menu is
// given a load operation that the test moves by hand, to see each stage.
class Menus : public AppTest {
protected:
    // ASSERT_TRUE needs a void function and leaves only this helper when it fails, not the test
    // that called it.
    void LoadMenu() {
        ASSERT_TRUE(Engine::Get().LoadSceneNow("Menu"));
        Frames(1);
    }
    // Looks the component up at each call, because a scene that is loaded again has new objects.
    static Ref<MainMenuManager> Menu() { return Comp<MainMenuManager>("menu"); }
};

TEST_F(Menus, PhonesAreOfferedTheModeChoiceAndTabletsGoStraightToFullScreenAR) {
    struct Case {
        int width, height;
        float dpi, diagonal;
        bool offered;
    };
    // The diagonal is the pixel diagonal divided by the dpi: 1080 by 2160 gives about 2415, and
    // 2415 / 400 is 6.04 inches; 1536 by 2048 gives 2560, and 2560 / 264 is 9.70 inches.
    for (const Case& c : {Case{1080, 2160, 400, 6.04f, true}, Case{1536, 2048, 264, 9.70f, false}}) {
        // Clears what the previous device left behind. Stereo and mixed mode are then switched on,
        // so that the tablet's change to neither can be seen.
        app::ResetAllStatics();
        XRHelper::SetStereoMode(true);
        XRHelper::mixedMode = true;
        Screen::SetSize(c.width, c.height);
        Screen::SetDpi(c.dpi);
        LoadMenu();
        EXPECT_NEAR(MainMenuManager::ScreenDiagonal(), c.diagonal, 0.01f);
        Menu()->SelectMode();
        EXPECT_EQ(Obj("modePanel").activeSelf(), c.offered) << c.diagonal;
        EXPECT_EQ(Obj("loadingPanel").activeSelf(), !c.offered);
        if (c.offered) {
            EXPECT_TRUE(XRHelper::IsStereo) << "the mode waits for the child's choice";
            continue;
        }
        EXPECT_FALSE(XRHelper::IsStereo);
        EXPECT_FALSE(XRHelper::mixedMode);
        EXPECT_EQ(Screen::sleepTimeout(), SleepTimeout::NeverSleep);
        Frames(3);
        EXPECT_EQ(Engine::Get().ActiveSceneName(), "ARTest");
    }
}

TEST_F(Menus, ModeButtonsSetTheViewingMode) {
    LoadMenu();
    Menu()->SetMode(true);
    EXPECT_TRUE(XRHelper::IsStereo);
    EXPECT_FALSE(XRHelper::mixedMode);
    // The call without an argument is the third choice, stereo with mixed mode. With an argument,
    // mixed mode is off and the value decides stereo.
    Menu()->SetMode();
    EXPECT_TRUE(XRHelper::IsStereo);
    EXPECT_TRUE(XRHelper::mixedMode);
    Menu()->SetMode(false);
    EXPECT_FALSE(XRHelper::IsStereo);
    EXPECT_FALSE(XRHelper::mixedMode);
}

// A load whose progress the test sets frame by frame.
class PacedMenu : public MainMenuManager {
public:
    std::shared_ptr<AsyncOperation> op = std::make_shared<AsyncOperation>();

protected:
    // Replaces the real load, so the scene does not change and the test owns the progress.
    std::shared_ptr<AsyncOperation> StartBackgroundLoad(const std::string&) override { return op; }
};

TEST_F(Menus, TheLoadingPictureAdvancesByStageAndActivationWaitsForTheLast) {
    LoadMenu();
    // Added beside the scene's own menu on the same object, and lent that menu's picture and
    // textures.
    auto menu = Obj("menu").AddComponent<PacedMenu>();
    menu->image = Comp<Image>("loadingPicture");
    menu->textures = Menu()->textures;
    menu->GoToAR();
    auto sprite = [&] { return menu->image->sprite.get(); };
    const Sprite* initial = sprite();
    menu->op->progress = 0.1f;
    Frames(1);  // the routine waits one frame, then starts the load
    ASSERT_EQ(menu->loadOperation, menu->op);
    EXPECT_EQ(sprite(), initial) << "below stage 1 nothing changes";
    EXPECT_FALSE(menu->op->allowSceneActivation);
    // Each value passes one more stage: 0.3 shows texture 1, 0.6 texture 2 and 0.8 texture 3.
    // Activation is allowed only together with the last, so the new scene cannot cut the pictures
    // short.
    const float progress[] = {0.3f, 0.6f, 0.8f};
    for (int i = 0; i < 3; ++i) {
        menu->op->progress = progress[i];
        Frames(1);
        EXPECT_EQ(sprite(), menu->textures[i + 1].get()) << progress[i];
        EXPECT_EQ(menu->op->allowSceneActivation, i == 2) << progress[i];
    }
}

TEST_F(Menus, TheMenuFadesInWhenComingBackButNotAfterTheSplash) {
    LoadMenu();
    EXPECT_FALSE(Obj("overlay").activeSelf()) << "first showing: no fade";
    // The first showing leaves this static flag set, and it survives the trip through Splash, so
    // the next showing fades.
    EXPECT_TRUE(MainMenuManager::fadeInOnStart);
    ASSERT_TRUE(Engine::Get().LoadSceneNow("Splash"));
    Frames(1);
    LoadMenu();
    EXPECT_TRUE(Obj("overlay").activeSelf()) << "coming back: the fade covers the menu and lifts";
    Seconds(0.6f);
    EXPECT_FALSE(Obj("overlay").activeSelf());
}

TEST_F(Menus, ChangeUIShowsOnlyTheChosenPanelAndToggleLightSwitchesTheLight) {
    LoadMenu();
    auto ui = Comp<UIManager>("menu");
    const char* panels[] = {"mainPanel", "aboutPanel", "settingsPanel", "creditsPanel"};
    ui->ChangeUI(2);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Obj(panels[i]).activeSelf(), i == 2) << panels[i];
    // An index one past the last panel matches none, which hides all four.
    ui->ChangeUI(4);
    for (const char* p : panels) EXPECT_FALSE(Obj(p).activeSelf()) << p;
    ui->ToggleLight(false);
    EXPECT_FALSE(Obj("menuLight").activeSelf());
    ui->ToggleLight(true);
    EXPECT_TRUE(Obj("menuLight").activeSelf());
}

TEST_F(Menus, LoadSceneFadesOutFirstAndWithoutAFadeLoadsAtOnceWithAWarning) {
    LoadMenu();
    AudioToolkit::OpenFromContent();
    // The button sound starts at once, while the scene change waits until the fade has covered the
    // view.
    Menu()->LoadScene("ExperimentMenu");
    EXPECT_TRUE(AudioToolkit::IsPlaying("Item1A"));
    Frames(2);
    EXPECT_EQ(Engine::Get().ActiveSceneName(), "Menu") << "waits for the fade";
    Seconds(0.6f);
    EXPECT_EQ(Engine::Get().ActiveSceneName(), "ExperimentMenu");
    AudioToolkit::Close();

    ASSERT_TRUE(Engine::Get().LoadSceneNow("Splash"));  // no ScreenFade here
    // A plain local object, not attached to anything in the scene, is enough to ask for the load.
    SimpleSceneLoad loader;
    loader.LoadSceneFadeOut("Menu");
    EXPECT_EQ(Log::Count(LogLevel::Warning, "No ScreenFade in the scene: loading \"Menu\" without a fade"), 1);
    Frames(1);
    EXPECT_EQ(Engine::Get().ActiveSceneName(), "Menu");
}

TEST_F(Menus, TheSplashUncoversThenCoversAndLeadsToTheInstructionVideo) {
    ASSERT_TRUE(Engine::Get().LoadSceneNow("Splash"));
    auto cover = Comp<Image>("splashFade");
    EXPECT_EQ(cover->color.a, 1);
    // The checks follow one timeline: clear at 0.6 s, less than half covered at 2.2 s, fully
    // covered at 3.2 s with the splash still active, and the next scene by 4.1 s.
    Seconds(0.6f);
    EXPECT_EQ(cover->color.a, 0);
    Seconds(1.6f);  // 2.2 s: covering
    EXPECT_GT(cover->color.a, 0);
    EXPECT_LT(cover->color.a, 0.5f);
    Seconds(1.0f);  // 3.2 s
    EXPECT_EQ(cover->color.a, 1);
    EXPECT_EQ(Engine::Get().ActiveSceneName(), "Splash");
    EXPECT_EQ(Screen::sleepTimeout(), SleepTimeout::NeverSleep);
    Seconds(0.9f);  // 4.1 s
    EXPECT_EQ(Engine::Get().ActiveSceneName(), "Video_Instructions2");
}

TEST_F(Menus, TheSimpleMenuWarnsForFiveSecondsThenLoadsTheARScene) {
    ASSERT_TRUE(Engine::Get().LoadSceneNow("SimpleMenu"));
    auto menu = Comp<MainMenu>("menu");
    // Here the flag has the opposite sense to the main menu's SetMode: true turns stereo off and
    // false turns it on.
    menu->SetMode(true);
    EXPECT_FALSE(XRHelper::IsStereo);
    menu->SetMode(false);
    EXPECT_TRUE(XRHelper::IsStereo);
    menu->GoToAR();
    EXPECT_TRUE(Obj("warningPanel").activeSelf());
    // Stops just short of the five seconds. The 0.2 s below carry the total to 5.1 s, past the
    // wait and the load.
    Seconds(4.9f);
    EXPECT_EQ(Engine::Get().ActiveSceneName(), "SimpleMenu");
    EXPECT_FALSE(Obj("loadingPanel").activeSelf());
    Seconds(0.2f);
    EXPECT_EQ(Engine::Get().ActiveSceneName(), "ARTest");
}

TEST_F(Menus, OpenURLHandsOnlyWebAddressesToThePhone) {
    SimpleOpenURL opener;
    opener.OpenURL("https://example.org/arbook");
    opener.OpenURL("file:///etc/passwd");
    // The list must hold the web address alone, so the file address was dropped and not merely
    // sorted after it.
    EXPECT_EQ(Application::OpenedUrls(), std::vector<std::string>{"https://example.org/arbook"});
}

}  // namespace
