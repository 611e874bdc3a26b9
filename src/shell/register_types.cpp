/*
 * Publishes the shell components to the Registry under string names, through which scene data
 * fills their fields and binds controls to their methods. Each entry ties a class, its base and
 * the chosen members to those strings. The strings are a contract with the scenes: a C++ member
 * can be renamed freely while its string stays, but a changed string no longer matches existing
 * data. State that the code works out at run time is mostly left out.
 */
#include "shell/register_types.h"

#include "platform/core/registry.h"
#include "platform/render/sprite.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "shell/looping_backgound_audio.h"
#include "shell/menus.h"
#include "shell/scene_loading.h"
#include "shell/split_binary_manager.h"
#include "shell/text_with_animated_dots.h"

namespace arbook {

void RegisterShellTypes(Registry& r) {
    // The casts pick one overload each, since the bare address of SetMode would be ambiguous.
    // loadOperation is not listed: LoadInBackground fills it.
    r.Class<MainMenuManager, Behaviour>("MainMenuManager")
        .Field("arScene", &MainMenuManager::arScene)
        .Field("loadingPanel", &MainMenuManager::loadingPanel)
        .Field("modePanel", &MainMenuManager::modePanel)
        .Field("maxPhoneDiagonal", &MainMenuManager::maxPhoneDiagonal)
        .Field("image", &MainMenuManager::image)
        .Field("textures", &MainMenuManager::textures)
        .Field("stage1", &MainMenuManager::stage1)
        .Field("stage2", &MainMenuManager::stage2)
        .Field("stage3", &MainMenuManager::stage3)
        .Method("SelectMode", &MainMenuManager::SelectMode)
        .Method("SetMode", static_cast<void (MainMenuManager::*)(bool)>(&MainMenuManager::SetMode))
        // Scene data names methods without overloads: the mixed-mode choice has its own name.
        .Method("SetMixedMode", static_cast<void (MainMenuManager::*)()>(&MainMenuManager::SetMode))
        .Method("GoToAR", &MainMenuManager::GoToAR)
        .Method("LoadScene", &MainMenuManager::LoadScene);
    // SetMode has a single overload here and needs no cast. Its bool means full screen, while the
    // one registered for MainMenuManager means headset, so a binding cannot be moved between the
    // two menus unchanged.
    r.Class<MainMenu, Behaviour>("MainMenu")
        .Field("arScene", &MainMenu::arScene)
        .Field("loadingPanel", &MainMenu::loadingPanel)
        .Field("arWarningPanel", &MainMenu::arWarningPanel)
        .Method("GoToAR", &MainMenu::GoToAR)
        .Method("LoadScene", &MainMenu::LoadScene)
        .Method("SetMode", &MainMenu::SetMode);
    // Start passes these same two method names to Invoke, so the strings here and there must stay
    // equal.
    r.Class<splashManager, Behaviour>("splashManager")
        .Field("fade", &splashManager::fade)
        .Method("startFade", &splashManager::startFade)
        .Method("gotoScene", &splashManager::gotoScene);
    r.Class<UIManager, Behaviour>("UIManager")
        .Field("UIElements", &UIManager::UIElements)
        .Field("Light_", &UIManager::Light_)
        .Method("ChangeUI", &UIManager::ChangeUI)
        .Method("ToggleLight", &UIManager::ToggleLight);
    // There are no fields: the scene name comes with each call, so one component can serve
    // controls that lead to different scenes.
    r.Class<SimpleSceneLoad, Behaviour>("SimpleSceneLoad")
        .Method("LoadScene", &SimpleSceneLoad::LoadScene)
        .Method("LoadSceneFadeOut", &SimpleSceneLoad::LoadSceneFadeOut);
    r.Class<SimpleOpenURL, Behaviour>("SimpleOpenURL").Method("OpenURL", &SimpleOpenURL::OpenURL);
    // Nothing to set or bind, as the class declares only its Start override; the entry lets scene
    // data name the component.
    r.Class<ScreenSleepControl, Behaviour>("ScreenSleepControl");
    r.Class<SplitBinaryManager, Behaviour>("SplitBinaryManager")
        .Field("dataFileName", &SplitBinaryManager::dataFileName)
        .Field("sceneName", &SplitBinaryManager::sceneName)
        .Field("uriText", &SplitBinaryManager::uriText)
        .Field("targetFilePathText", &SplitBinaryManager::targetFilePathText)
        .Field("errorText", &SplitBinaryManager::errorText);
    // textUI is left out because it is the text on the same object, not a designer's choice.
    r.Class<TextWithAnimatedDots, Behaviour>("TextWithAnimatedDots")
        .Field("baseText", &TextWithAnimatedDots::baseText)
        .Field("timeoutBetweenDots", &TextWithAnimatedDots::timeoutBetweenDots)
        .Field("dotCount", &TextWithAnimatedDots::dotCount);
    // The page's handler is looked up among the parents and the token is private run-time state,
    // so neither is listed.
    r.Class<LoopingBackgoundAudio, Behaviour>("LoopingBackgoundAudio")
        .Field("audioName", &LoopingBackgoundAudio::audioName)
        .Field("fadeOutTime", &LoopingBackgoundAudio::fadeOutTime)
        .Method("PlayAudio", &LoopingBackgoundAudio::PlayAudio)
        .Method("StopAudio", &LoopingBackgoundAudio::StopAudio);
}

}  // namespace arbook
