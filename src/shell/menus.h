#pragma once
// The splash and the main menus: the splash leads on to the instruction video; the main menu sets the
// viewing mode and loads the AR scene in the background behind a loading picture that advances in stages.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/routines/routine.h"
#include "vr/scene_handoff.h"

namespace arbook {

class Image;
class RectTransform;
class Sprite;
struct AsyncOperation;

class MainMenuManager : public Behaviour {
public:
    // ---- designer-set ----
    std::string arScene;
    Ref<GameObject> loadingPanel;
    Ref<GameObject> modePanel;
    float maxPhoneDiagonal = 6.9f;  // inches; smaller screens are phones and are offered the mode choice
    Ref<Image> image;
    std::vector<Ref<Sprite>> textures;  // 1, 2, 3: the loading stages (0 is the scene's own picture)
    float stage1 = 0.25f, stage2 = 0.5f, stage3 = 0.75f;

    // The menu has been shown before in this run: later showings fade in (kept with what passes
    // between scenes).
    static inline constinit bool& fadeInOnStart = SceneHandoff::Current().menuShown;

    // The background load of the AR scene, once started.
    std::shared_ptr<AsyncOperation> loadOperation;

    void Start() override;

    void SelectMode();
    // Headset (true) or full screen (false), not mixed.
    void SetMode(bool headset);
    // Mixed mode: AR full screen, VR in the headset.
    void SetMode();
    void GoToAR();
    void LoadScene(std::string sceneName);

    // The screen's diagonal in inches.
    static float ScreenDiagonal();

protected:
    // Starts the background load (the engine's; tests put a load of their own pacing in its place).
    virtual std::shared_ptr<AsyncOperation> StartBackgroundLoad(const std::string& sceneName);

private:
    Routine LoadInBackground(std::string sceneName);
    void ShowStage(std::size_t index);
};

class MainMenu : public Behaviour {
public:
    std::string arScene;
    Ref<GameObject> loadingPanel;
    Ref<GameObject> arWarningPanel;

    // The AR warning for 5 seconds, then the AR scene.
    void GoToAR();
    void LoadScene(std::string sceneName);
    void SetMode(bool fullScreen);

private:
    Routine WarnThenLoad();
};

class splashManager : public Behaviour {
public:
    Ref<RectTransform> fade;  // the full-screen picture whose alpha covers the splash

    void Start() override;
    void startFade();
    void gotoScene();
};

}  // namespace arbook
