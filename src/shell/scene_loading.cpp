/*
 * Thin handlers that pass a control's value on to the engine, the platform or a list of panels.
 */
#include "shell/scene_loading.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/device/application.h"
#include "platform/core/screen.h"
#include "vr/screen_fade.h"

namespace arbook {

void FadeOutThenLoad(const std::string& sceneName) {
    if (!ScreenFade::Instance) {
        Log::Warning("No ScreenFade in the scene: loading \"" + sceneName + "\" without a fade");
        Engine::Get().LoadScene(sceneName);
        return;
    }
    // The lambda copies the name, since sceneName is a reference that may be gone when the fade
    // ends.
    ScreenFade::Instance->FadeOut([sceneName] { Engine::Get().LoadScene(sceneName); });
}

void SimpleSceneLoad::LoadScene(std::string sceneName) { Engine::Get().LoadScene(sceneName); }

void SimpleSceneLoad::LoadSceneFadeOut(std::string sceneName) { FadeOutThenLoad(sceneName); }

void SimpleOpenURL::OpenURL(std::string url) { Application::OpenURL(url); }

void ScreenSleepControl::Start() { Screen::SetSleepTimeout(SleepTimeout::NeverSleep); }

void UIManager::ChangeUI(int type) {
    // The two bounds keep a shorter list from being overrun and leave a fifth or later element
    // untouched.
    for (int i = 0; i < 4 && i < static_cast<int>(UIElements.size()); ++i)
        if (UIElements[i]) UIElements[i]->SetActive(i == type);
}

void UIManager::ToggleLight(bool isOn) {
    if (Light_) Light_->SetActive(isOn);
}

}  // namespace arbook
