#pragma once
// Registration of the UI toolkit: RectTransform, Canvas, Graphic, Image, RawImage, Text, TextMesh,
// Selectable, Button, InputField, Dropdown, AspectRatioFitter, their enums, and the script actions
// "type" (text typed into an input field), "press" (a button pressed) and "click" (a tap at a point or on an
// element, hit-tested as a finger's).
namespace arbook {

class Registry;

void RegisterUiTypes(Registry& registry);
// The UI has no statics of its own yet; kept so that every folder resets the same way.
void ResetUiStatics();

}  // namespace arbook
