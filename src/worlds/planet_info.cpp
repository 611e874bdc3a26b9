/*
 * Shows planet and moon texts, and spins planets. A name reaches LoadTextToScrollBar directly or
 * through PlanetSwitch::ChangeSatellites, which takes it from a moon list and finds the panel on
 * the main camera. The panel loads the text of that name, sizes its rectangle and passes the name
 * back to its own PlanetSwitch to remember. PlanetRotation works apart from these, with one
 * routine that lives while the component is enabled.
 */
#include "worlds/planet_info.h"

#include "platform/audio/audio_toolkit.h"
#include "platform/core/log.h"
#include "platform/core/screen.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/device/resources.h"
#include "platform/routines/routine_scheduler.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace arbook {

namespace {

// The search resumes behind the inserted text, so a replacement that contains `from` is not
// replaced again. `from` must not be empty: it would match at every position without end.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Characters, not bytes: a UTF-8 continuation byte does not start one.
std::size_t CharacterCount(const std::string& text) {
    // "é" is the bytes C3 A9; A9 masked with C0 gives 80 and is skipped, so the count is 1.
    std::size_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

// ---- PlanetInfo ----

std::string PlanetInfo::MissingText(const std::string& name) { return "Please add " + name + ".txt to Resources folder"; }

void PlanetInfo::Start() {
    AudioToolkit::Play("Space");
    if (contentText) rectTransform = contentText->GetComponent<RectTransform>();
    // Added in code, this switch has no moon lists of its own; the panel uses it to record the
    // name shown.
    planetSwitchScript = gameObject()->AddComponent<PlanetSwitch>();
    // An unknown dpi (0) says nothing about the screen: the scene's size stays.
    if (contentText && Screen::dpi() > 0 && Screen::height() / Screen::dpi() < kSmallScreenInches)
        contentText->fontSize = kSmallScreenFontSize;
}

void PlanetInfo::LoadTextToScrollBar(std::string name) {
    Ref<TextAsset> resource = Resources::LoadText(name);
    if (contentText) {
        // The height comes from the loaded text before tabs are put in: 200 characters at dpi 5
        // give 1000 units. The missing-file message leaves the old height.
        contentText->text.clear();
        if (resource) {
            contentText->text += ReplaceAll(resource->text, "TAB", "\t");
            if (rectTransform)
                rectTransform->sizeDelta.y = dpi * static_cast<float>(CharacterCount(resource->text));
        } else {
            contentText->text = MissingText(name);
        }
    } else {
        Log::Warning("PlanetInfo: no content text to show \"" + name + "\" in");
    }
    if (planetNameText) planetNameText->text = name;
    // Covers a call that comes before Start has added the switch.
    if (!planetSwitchScript) planetSwitchScript = GetComponent<PlanetSwitch>();
    if (planetSwitchScript) planetSwitchScript->AssignPlanetCameraCoordinates(name);
}

// ---- PlanetSwitch ----

void PlanetSwitch::FindCamera() {
    MainCamera = GameObject::FindWithTag("MainCamera");
    if (MainCamera) rotationAroundPlaneScript = MainCamera->GetComponent<PlanetOrbitCamera>();
}

void PlanetSwitch::ChangeSatellites(std::string planet) {
    Ref<Dropdown> list;
    if (planet == "Mars") list = marsSatellites;
    else if (planet == "Jupiter") list = jupiterSatellites;
    else return;
    if (!list) {
        Log::Warning("PlanetSwitch: no moon list for \"" + planet + "\"");
        return;
    }
    // Looks again in case the camera was not there at Start or has gone since.
    if (!MainCamera) FindCamera();
    Ref<PlanetInfo> info = MainCamera ? MainCamera->GetComponent<PlanetInfo>() : Ref<PlanetInfo>();
    if (!info) {
        Log::Warning("PlanetSwitch: the main camera has no PlanetInfo");
        return;
    }
    // The caption is the name the user sees, and it doubles as the resource name; without a
    // caption the list's selected entry serves.
    info->LoadTextToScrollBar(list->captionText ? list->captionText->text : list->selectedText());
}

void PlanetSwitch::AssignPlanetCameraCoordinates(std::string selectedPlanetName) { planetName = std::move(selectedPlanetName); }

// ---- PlanetRotation ----

void PlanetRotation::OnEnable() {
    rotating = true;
    // A disable and enable between two frames must not leave two spins running.
    RoutineScheduler::Kill(coroutine);
    coroutine = RoutineScheduler::Run(Spin(Ref<PlanetRotation>(this)), this);
}

Routine PlanetRotation::Spin(Ref<PlanetRotation> self) {
    // OnDisable only clears the flag; the routine notices at its next step and ends. The reference
    // is tested first because the planet may have been destroyed between frames.
    while (self && self->rotating) {
        // At 90 degrees per second and a frame of 0.02 seconds this turns 1.8 degrees.
        self->transform()->Rotate(Vec3(0, 1, 0), self->DegreesPerFrame * Time::deltaTime, Space::Self);
        co_await NextFrame{};
    }
}

}  // namespace arbook
