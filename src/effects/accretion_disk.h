#pragma once
// The star's accretion disk: a fan of quads sharing one material, turned evenly about the disk's axis.
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"

namespace arbook {

class Material;

class AccretionDisk : public Behaviour {
public:
    Ref<Material> material;
    Ref<GameObject> segment;  // kept for scene data; not used

    float _size = 1;
    int _segments = 0;
    float _innerRadius = 0;
    float _border = 1;
    float _twist = 0;
    float _speed = 0;
    Color _color = Color::White();
    Color _color2 = Color::White();

    float size() const { return _size; }
    void size(float value);
    int segments() const { return _segments; }
    // Stores the count, re-applies the colour (its alpha follows the count), then regenerates the quads.
    void segments(int value);
    float innerRadius() const { return _innerRadius; }
    void innerRadius(float value);
    float border() const { return _border; }
    void border(float value);
    float twist() const { return _twist; }
    void twist(float value);
    float speed() const { return _speed; }
    void speed(float value);
    Color color() const { return _color; }
    // Stored with alpha 15 / segments, so the overlapping quads add up to one opaque disk.
    void color(Color value);
    Color color2() const { return _color2; }
    void color2(Color value);

    // Nothing while segments is 0 or less; otherwise every child is replaced by `segments` quads.
    void GenerateSegments();
    void ForceUpdate();

    void Update() override;

private:
    void Apply(float& field, const char* property, float value);
};

}  // namespace arbook
