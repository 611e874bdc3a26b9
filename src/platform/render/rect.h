#pragma once
// Rectangles: Rect in floats (normalised viewports, pixel areas), RectInt in whole pixels.
namespace arbook {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
};

struct RectInt {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const RectInt&) const = default;
    int xMax() const { return x + width; }
    int yMax() const { return y + height; }
    bool Contains(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
};

}  // namespace arbook
