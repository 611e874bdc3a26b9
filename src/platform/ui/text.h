#pragma once
// Text labels: UI text (a Graphic) and 3D text placed in the world.
#include <string>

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

class TextMesh : public Component, public IColorTarget {
public:
    std::string text;
    Color color = Color::White();
    int fontSize = 0;  // 0: the font's own size
    float characterSize = 1;

    Color GetColor() const override { return color; }
    void SetColor(const Color& c) override { color = c; }
    // By value: scene data calls it by name.
    void SetText(std::string value) { text = std::move(value); }
};

}  // namespace arbook
