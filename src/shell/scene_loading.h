#pragma once
// Small scene-change pieces the menus bind to their controls: load a scene at once or after the screen
// fade, open a web address, keep the screen awake, switch a screen's panels.
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace arbook {

// Fades the screen out through the scene's ScreenFade and loads the scene when the fade ends.
// A scene without a fade loads at once, with a warning.
void FadeOutThenLoad(const std::string& sceneName);

class SimpleSceneLoad : public Behaviour {
public:
    void LoadScene(std::string sceneName);
    void LoadSceneFadeOut(std::string sceneName);
};

class SimpleOpenURL : public Behaviour {
public:
    void OpenURL(std::string url);
};

class ScreenSleepControl : public Behaviour {
public:
    void Start() override;
};

class UIManager : public Behaviour {
public:
    std::vector<Ref<GameObject>> UIElements;  // four are used
    Ref<GameObject> Light_;

    // Shows element `type` and hides the other three; a type outside 0 to 3 hides all four.
    void ChangeUI(int type);
    void ToggleLight(bool isOn);
};

}  // namespace arbook
