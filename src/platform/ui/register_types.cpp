/*
 * Makes the UI usable from scene data and scripts. RegisterUiTypes gives the registry the names of
 * the UI enums and components, then adds the script actions, the UI draw source and the pointer
 * click step. Each action has two functions: the first checks the arguments, the second finds the
 * object by its path and acts on it. The "type" and "press" actions call the control directly,
 * while "click" only makes a tap at a screen point, which reaches a button through the click step.
 * Failed lookups return null or false and leave the reason in the error string.
 */
#include "platform/ui/register_types.h"

#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/core/script_actions.h"
#include "platform/device/input.h"
#include "platform/render/rect_codec.h"
#include "platform/render/texture_description.h"
#include "platform/ui/aspect_ratio_fitter.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/mask.h"
#include "platform/ui/pointer_clicks.h"
#include "platform/ui/ui_draw.h"
#include "platform/ui/text.h"

namespace arbook {

namespace {

// The object an action's "object" path names, or null with the reason.
GameObject* ActionObject(const nlohmann::json& a, std::string& path, std::string& error) {
    // The path is handed back as well, so that callers can name the object in their own messages.
    if (!ScriptString(a, "object", path, error)) return nullptr;
    GameObject* go = FindObjectByPath(path);
    if (!go) error = "no object \"" + path + "\"";
    return go;
}

// Finds the control an action works on. T must have IsInteractable, as Button and InputField do.
// Null comes back with one of three kinds of reason: the object was not found, it lacks the
// component, or the control cannot be used now.
template <class T>
T* ControlOf(const nlohmann::json& a, const char* what, std::string& error) {
    std::string path;
    GameObject* go = ActionObject(a, path, error);
    if (!go) return nullptr;
    auto c = go->GetComponent<T>();
    if (!c) {
        error = "object \"" + path + "\" has no " + what;
        return nullptr;
    }
    if (!c->IsInteractable()) {
        error = std::string("the ") + what + " on \"" + path + "\" is not interactable or not active";
        return nullptr;
    }
    return c.get();
}

// Where a click action lands: its position, or the centre of the named element as the screen shows it.
bool ClickPoint(const nlohmann::json& a, Vec2& at, std::string& error) {
    float p[2];
    // A position is taken as it stands and needs no object. If both were given the position would
    // win, but the action's check refuses that case.
    if (a.contains("position")) {
        if (!ScriptVec2(a, "position", p, error)) return false;
        at = {p[0], p[1]};
        return true;
    }
    std::string path;
    GameObject* go = ActionObject(a, path, error);
    if (!go) return false;
    auto rect = go->GetComponent<RectTransform>();
    if (!rect) {
        error = "object \"" + path + "\" has no RectTransform";
        return false;
    }
    // An element that is not active is refused here, since a tap at its place would land on
    // something else or on nothing.
    if (!go->activeInHierarchy()) {
        error = "object \"" + path + "\" is not active";
        return false;
    }
    // The rectangle is in screen pixels from the bottom-left: with x 100, y 200, width 50 and
    // height 40 the point is (125, 220).
    const Rect r = ScreenRectOf(*rect);
    at = {r.x + r.width / 2, r.y + r.height / 2};
    return true;
}

void RegisterUiScriptActions() {
    ScriptActions::Register(
        {"type", "type text into an input field: \"object\", \"text\"; then the editing ends",
         [](const nlohmann::json& a, std::string& e) {
             std::string s;
             // Both strings are read into the same variable because only their validity matters
             // here; the action reads them again.
             return ScriptString(a, "object", s, e) && ScriptString(a, "text", s, e);
         },
         [](const nlohmann::json& a, std::string& e) {
             auto* field = ControlOf<InputField>(a, "InputField", e);
             if (!field) return false;
             // This reads "text" without testing it, so it relies on the check above having
             // passed. SetText comes before EndEdit so that onEndEdit handlers find the new text
             // in the field.
             field->SetText(a["text"].get<std::string>());
             field->EndEdit();
             return true;
         }});
    ScriptActions::Register({"press", "press a UI button: \"object\"",
                             [](const nlohmann::json& a, std::string& e) {
                                 std::string s;
                                 return ScriptString(a, "object", s, e);
                             },
                             [](const nlohmann::json& a, std::string& e) {
                                 auto* button = ControlOf<Button>(a, "Button", e);
                                 // The && keeps a null button from being used. The press does not
                                 // go through the pointer, so an element lying on top of the
                                 // button makes no difference.
                                 return button && button->Click();
                             }});
    ScriptActions::Register({"click", "tap the screen as a finger would: \"position\" [x, y] in screen pixels, or "
                                      "the centre of the UI element \"object\" (whatever lies on top there gets it)",
                             [](const nlohmann::json& a, std::string& e) {
                                 float p[2];
                                 std::string path;
                                 // The two tests are equal when both keys are present or both are
                                 // absent, so exactly one key gets through.
                                 if (a.contains("position") == a.contains("object")) {
                                     e = "needs \"position\" [x, y] or \"object\", one of the two";
                                     return false;
                                 }
                                 return a.contains("position") ? ScriptVec2(a, "position", p, e)
                                                               : ScriptString(a, "object", path, e);
                             },
                             [](const nlohmann::json& a, std::string& e) {
                                 Vec2 at;
                                 if (!ClickPoint(a, at, e)) return false;
                                 // True means that the tap was made, not that a button was
                                 // clicked: that depends on what lies at this point.
                                 Input::Tap(at);
                                 return true;
                             }});
}

}  // namespace

void RegisterUiTypes(Registry& registry) {
    // The numbers must match the order of the enumerators, which have no explicit values:
    // WorldSpace is the third, so it is 2. An enumerator inserted in the middle shifts the later
    // ones, and this table must then change too.
    registry.Enum<RenderMode>({{"ScreenSpaceOverlay", 0}, {"ScreenSpaceCamera", 1}, {"WorldSpace", 2}});
    registry.Enum<ImageType>({{"Simple", 0}, {"Sliced", 1}, {"Tiled", 2}, {"Filled", 3}});
    registry.Enum<FillMethod>({{"Horizontal", 0}, {"Vertical", 1}, {"Radial90", 2}, {"Radial180", 3}, {"Radial360", 4}});
    registry.Enum<ContentType>({{"Standard", 0}, {"Autocorrected", 1}, {"IntegerNumber", 2}, {"DecimalNumber", 3},
                                {"Alphanumeric", 4}, {"Name", 5}, {"EmailAddress", 6}, {"Password", 7}, {"Pin", 8}});
    registry.Enum<TextAnchor>({{"UpperLeft", 0}, {"UpperCenter", 1}, {"UpperRight", 2}, {"MiddleLeft", 3},
                               {"MiddleCenter", 4}, {"MiddleRight", 5}, {"LowerLeft", 6}, {"LowerCenter", 7},
                               {"LowerRight", 8}});
    registry.Enum<AspectMode>({{"None", 0}, {"WidthControlsHeight", 1}, {"HeightControlsWidth", 2},
                               {"FitInParent", 3}, {"EnvelopeParent", 4}});

    // A Field names the member itself, so a write to it runs no setter.
    registry.Class<RectTransform, Component>("RectTransform")
        .Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("anchoredPosition", &RectTransform::anchoredPosition)
        .Field("sizeDelta", &RectTransform::sizeDelta);
    registry.Class<Canvas, Behaviour>("Canvas")
        .Field("renderMode", &Canvas::renderMode)
        .Field("worldCamera", &Canvas::worldCamera)
        .Field("sortingOrder", &Canvas::sortingOrder);
    registry.Class<Graphic, Behaviour>("Graphic")
        .Field("color", &Graphic::color)
        .Field("raycastTarget", &Graphic::raycastTarget);
    // The fillAmount entry is a Property so that writes pass through SetFillAmount and are
    // clamped: 1.5 becomes 1. The method of that name lets the same setter be called by name, for
    // instance from an event list.
    registry.Class<Image, Graphic>("Image")
        .Field("sprite", &Image::sprite)
        .Field("type", &Image::type)
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillClockwise", &Image::fillClockwise)
        .Field("fillOrigin", &Image::fillOrigin)
        .Field("preserveAspect", &Image::preserveAspect)
        .Property("fillAmount", &Image::fillAmount, &Image::SetFillAmount)
        .Method("SetFillAmount", &Image::SetFillAmount);
    registry.Class<RawImage, Graphic>("RawImage")
        .Field("texture", &RawImage::texture)
        .Field("uvRect", &RawImage::uvRect)
        .State([](const RawImage& i) { return nlohmann::json{{"shows", DescribeTexture(i.texture.get())}}; });
    registry.Class<Text, Graphic>("Text")
        .Field("text", &Text::text)
        .Field("fontSize", &Text::fontSize)
        .Field("alignment", &Text::alignment)
        .Method("SetText", &Text::SetText);
    // TextMesh is not a Graphic, so it lists its own colour, which Text gets from its base.
    registry.Class<TextMesh, Component>("TextMesh")
        .Field("text", &TextMesh::text)
        .Field("color", &TextMesh::color)
        .Field("fontSize", &TextMesh::fontSize)
        .Field("characterSize", &TextMesh::characterSize)
        .Method("SetText", &TextMesh::SetText);
    registry.Class<Mask, Behaviour>("Mask").Field("showMaskGraphic", &Mask::showMaskGraphic);
    registry.Class<Selectable, Behaviour>("Selectable").Field("interactable", &Selectable::interactable);
    registry.Class<Button, Selectable>("Button").Field("onClick", &Button::onClick).Method("Click", &Button::Click);
    // Reading "text" goes through storedText, which keeps a password out of saved data and dumps.
    // Writing uses the setter without notification, so filling in a field from data does not run
    // onValueChanged, while the SetText method does.
    registry.Class<InputField, Selectable>("InputField")
        .Property("text", &InputField::storedText, &InputField::SetTextWithoutNotify)
        .Field("contentType", &InputField::contentType)
        .Field("characterLimit", &InputField::characterLimit)
        .Field("textComponent", &InputField::textComponent)
        .Field("placeholder", &InputField::placeholder)
        .Field("onValueChanged", &InputField::onValueChanged)
        .Field("onEndEdit", &InputField::onEndEdit)
        .Method("SetText", &InputField::SetText);
    // The options are exposed as plain texts, so an option's image is not part of this list. As
    // with the input field, writing "value" notifies nobody, and the SetValue method runs
    // onValueChanged when the index changes.
    registry.Class<Dropdown, Selectable>("Dropdown")
        .Property("options", &Dropdown::optionTexts, &Dropdown::SetOptionTexts)
        .Property("value", &Dropdown::value, &Dropdown::SetValueWithoutNotify)
        .Field("captionText", &Dropdown::captionText)
        .Field("captionImage", &Dropdown::captionImage)
        .Field("onValueChanged", &Dropdown::onValueChanged)
        .Method("SetValue", &Dropdown::SetValue);
    // Both entries go through setters because a new mode or ratio lays the rectangle out at once,
    // and the ratio must be kept within its limits: 2000 becomes 1000.
    registry.Class<AspectRatioFitter, Behaviour>("AspectRatioFitter")
        .Property("aspectMode", &AspectRatioFitter::aspectMode, &AspectRatioFitter::SetAspectMode)
        .Property("aspectRatio", &AspectRatioFitter::aspectRatio, &AspectRatioFitter::SetAspectRatio)
        .Method("SetAspectRatio", &AspectRatioFitter::SetAspectRatio);
    RegisterUiScriptActions();
    InstallUiDrawSource();
    // Without this step a tap from the "click" action would reach no button.
    PointerClicks::Install();
}

// There is nothing to clear here; the press remembered by the click step is dropped by that
// service's own Reset.
void ResetUiStatics() {}

}  // namespace arbook
