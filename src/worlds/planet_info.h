#pragma once
// The planet viewer: an information panel whose scrolling text is loaded from a text resource per planet or
// moon (PlanetInfo), moons of Mars and Jupiter chosen from drop-down lists (PlanetSwitch), and planets that
// spin about their own up axis (PlanetRotation).
#include <string>
#include <vector>

#include "platform/core/asset.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/routines/routine.h"

namespace arbook {

class Dropdown;
class PlanetSwitch;
class RectTransform;
class Text;

// The viewer camera's orbit control. It has no behaviour here; PlanetSwitch only looks it up.
class PlanetOrbitCamera : public Behaviour {};

class PlanetInfo : public Behaviour {
public:
    static constexpr float kSmallScreenInches = 5;
    static constexpr int kSmallScreenFontSize = 25;

    std::vector<std::string> infoList;  // kept for the scene data; not read
    // ---- designer-set ----
    Ref<Text> contentText;
    Ref<Text> planetNameText;
    float dpi = 5;  // text rectangle height per character of the loaded text
    // ---- found before the first frame ----
    Ref<RectTransform> rectTransform;
    Ref<PlanetSwitch> planetSwitchScript;

    // Shows the text resource `name` ("TAB" read as a tab) with `name` as the title.
    void LoadTextToScrollBar(std::string name);

    void Start() override;

    // The text shown for a missing resource.
    static std::string MissingText(const std::string& name);
};

class PlanetSwitch : public Behaviour {
public:
    static constexpr float optimalDistance = 2.3f;  // kept from the viewer's design; not read

    Ref<GameObject> MainCamera;  // the object tagged "MainCamera", found before the first frame
    // ---- designer-set ----
    Ref<Dropdown> marsSatellites;
    Ref<Dropdown> jupiterSatellites;
    // ---- state ----
    std::string planetName;  // the planet shown last
    Ref<PlanetOrbitCamera> rotationAroundPlaneScript;
    // Kept for the scene data; not read.
    Ref<Asset> guiSkin;
    float baseDistance = 2.5f;
    float baseScrollSpeed = 0.1f;
    Ref<GameObject> SunLight;

    // "Mars" or "Jupiter": the text of that planet's selected moon is shown; anything else does nothing.
    void ChangeSatellites(std::string planet);
    void AssignPlanetCameraCoordinates(std::string selectedPlanetName);

    void Start() override { FindCamera(); }

private:
    void FindCamera();
};

class PlanetRotation : public Behaviour {
public:
    float DegreesPerFrame = 0;  // degrees per second: it is scaled by the frame time
    bool rotating = false;
    RoutineHandle coroutine;

    void OnEnable() override;
    void OnDisable() override { rotating = false; }

private:
    static Routine Spin(Ref<PlanetRotation> self);
};

}  // namespace arbook
