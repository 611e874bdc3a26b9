/*
 * Takes a child from the splash through the menus into the next scene. MainMenuManager puts the
 * viewing mode into XRHelper and loads the AR scene in the background; on large screens SelectMode
 * does both in that order, while phones wait for a choice on the mode panel. MainMenu shows a
 * timed warning and loads directly, and splashManager runs on timers alone.
 */
#include "shell/menus.h"

#include <cmath>

#include "platform/audio/audio_toolkit.h"
#include "platform/core/engine.h"
#include "platform/core/screen.h"
#include "platform/render/sprite.h"
#include "platform/tweens/tween.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "shell/scene_loading.h"
#include "vr/screen_fade.h"
#include "vr/xr_helper.h"

namespace arbook {

namespace {
constexpr const char* kInstructionsScene = "Video_Instructions2";
constexpr const char* kMenuClickSound = "Item1A";
}  // namespace

// ---- MainMenuManager ----

void MainMenuManager::Start() {
    // A reference, so the flag set below outlives this menu in SceneHandoff. It is read first: the
    // first showing finds false and skips the fade-in.
    bool& shownBefore = SceneHandoff::Current().menuShown;
    if (shownBefore && ScreenFade::Instance) ScreenFade::Instance->FadeIn();
    shownBefore = true;
}

float MainMenuManager::ScreenDiagonal() {
    const float dpi = Screen::dpi();
    if (dpi <= 0) return 0;  // unknown density: taken as a phone, so the child is asked
    const float w = static_cast<float>(Screen::width()) / dpi;
    const float h = static_cast<float>(Screen::height()) / dpi;
    // For example, 1080 x 2400 pixels at 400 dpi is 2.7 x 6.0 inches, about 6.58 across: below the
    // default 6.9, so a phone.
    return std::sqrt(w * w + h * h);
}

void MainMenuManager::SelectMode() {
    if (ScreenDiagonal() < maxPhoneDiagonal) {
        if (modePanel) modePanel->SetActive(true);
        return;
    }
    SetMode(false);
    GoToAR();
}

void MainMenuManager::SetMode(bool headset) {
    XRHelper::mixedMode = false;
    XRHelper::SetStereoMode(headset);
}

void MainMenuManager::SetMode() {
    XRHelper::SetStereoMode(true);
    XRHelper::mixedMode = true;
}

void MainMenuManager::GoToAR() {
    if (loadingPanel) loadingPanel->SetActive(true);
    Screen::SetSleepTimeout(SleepTimeout::NeverSleep);
    StartRoutine(LoadInBackground(arScene));
}

void MainMenuManager::ShowStage(std::size_t index) {
    if (image && index < textures.size()) image->sprite = textures[index];
}

// The name is passed by value because the routine runs on after its caller returns, when a
// reference could dangle.
Routine MainMenuManager::LoadInBackground(std::string sceneName) {
    co_await NextFrame{};
    loadOperation = StartBackgroundLoad(sceneName);
    std::shared_ptr<AsyncOperation> op = loadOperation;
    op->allowSceneActivation = false;
    while (!op->isDone) {
        // Tested from the highest stage down: with the default limits, 0.6 shows stage 2. Only
        // this branch permits activation, so stage3 must be a progress the load can reach while
        // held back.
        if (op->progress >= stage3) {
            ShowStage(3);
            op->allowSceneActivation = true;
        } else if (op->progress >= stage2) {
            ShowStage(2);
        } else if (op->progress >= stage1) {
            ShowStage(1);
        }
        co_await NextFrame{};
    }
}

std::shared_ptr<AsyncOperation> MainMenuManager::StartBackgroundLoad(const std::string& sceneName) {
    return Engine::Get().LoadSceneAsync(sceneName);
}

void MainMenuManager::LoadScene(std::string sceneName) {
    AudioToolkit::Play(kMenuClickSound);
    FadeOutThenLoad(sceneName);
}

// ---- MainMenu ----

void MainMenu::GoToAR() { StartRoutine(WarnThenLoad()); }

Routine MainMenu::WarnThenLoad() {
    if (arWarningPanel) arWarningPanel->SetActive(true);
    co_await Seconds(5);
    if (arWarningPanel) arWarningPanel->SetActive(false);
    if (loadingPanel) loadingPanel->SetActive(true);
    Engine::Get().LoadScene(arScene);
}

void MainMenu::LoadScene(std::string sceneName) {
    AudioToolkit::Play(kMenuClickSound);
    Engine::Get().LoadScene(sceneName);
}

// The flag runs opposite to the one in MainMenuManager::SetMode: true turns stereo off. mixedMode
// keeps its value.
void MainMenu::SetMode(bool fullScreen) { XRHelper::SetStereoMode(!fullScreen); }

// ---- splashManager ----

void splashManager::Start() {
    if (fade) Tween::Alpha(fade, 0, 0.5f);
    // Methods are given by name, so a rename must reach these strings too. The cover returns from
    // 2 s to 3 s, before the scene changes at 4 s.
    Invoke("startFade", 2);
    Invoke("gotoScene", 4);
}

void splashManager::startFade() {
    if (fade) Tween::Alpha(fade, 1, 1);
}

void splashManager::gotoScene() { Engine::Get().LoadScene(kInstructionsScene); }

}  // namespace arbook
