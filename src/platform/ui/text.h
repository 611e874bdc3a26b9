#pragma once
// Text labels: UI text (a Graphic) and 3D text placed in the world.
#include <string>

#include "platform/core/enabled_list.h"
#include "platform/ui/color_target.h"
#include "platform/ui/graphic.h"

namespace arbook {

// Where text sits in its rectangle.
enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft,
                        LowerCenter, LowerRight };

class Text : public Graphic {
public:
    std::string text;
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;

    Text() { color = {0.196f, 0.196f, 0.196f, 1}; }
    // By value: scene data calls it by name.
    void SetText(std::string value) { text = std::move(value); }
};

// Text at a point of the world, facing the camera, centred on its object, drawn by every camera whose
// culling mask has its layer. A line is characterSize * fontSize / 10 world units high (times the object's
// scale), so the default font size makes a line of 1.4 * characterSize.
class TextMesh : public Component, public IColorTarget {
public:
    static constexpr int kDefaultFontSize = 14;

    std::string text;
    Color color = Color::White();
    int fontSize = 0;  // 0: kDefaultFontSize
    float characterSize = 1;

    Color GetColor() const override { return color; }
    void SetColor(const Color& c) override { color = c; }
    // By value: scene data calls it by name.
    void SetText(std::string value) { text = std::move(value); }
    // The height of one line in world units, before the object's scale.
    float LineHeight() const { return characterSize * static_cast<float>(fontSize > 0 ? fontSize : kDefaultFontSize) / 10; }

    void OnEnable() override { listed_.Join(this); }
    void OnDisable() override { listed_.Leave(this); }
    ~TextMesh() override { listed_.Leave(this); }

private:
    EnabledList<TextMesh>::Entry listed_;
};

}  // namespace arbook
