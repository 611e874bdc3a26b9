/*
 * Keeps the disk's settings, passes them to one shared material and builds the quads that wear it.
 * The setters store their value even without a material, so ForceUpdate can send stored values
 * once there is one. The segment count drives both the colour's alpha and the number of quads.
 */
#include "effects/accretion_disk.h"

#include "effects/effects_random.h"
#include "effects/star_parts.h"
#include "platform/core/engine.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"

namespace arbook {

void AccretionDisk::Apply(float& field, const char* property, float value) {
    field = value;
    if (material) material->SetFloat(property, value);
}

void AccretionDisk::size(float value) {
    _size = value;
    transform()->SetLocalScale(Vec3(value));
}

void AccretionDisk::segments(int value) {
    _segments = value;
    color(_color);
    GenerateSegments();
}

void AccretionDisk::innerRadius(float value) { Apply(_innerRadius, "_InnerRadius", value); }

void AccretionDisk::border(float value) { Apply(_border, "_Border", value); }

void AccretionDisk::twist(float value) { Apply(_twist, "_Twist", value); }

void AccretionDisk::speed(float value) { Apply(_speed, "_Speed", value); }

// The caller's alpha is discarded: 30 segments give 0.5, 60 give 0.25.
void AccretionDisk::color(Color value) {
    // Without segments there is nothing to share the alpha between.
    value.a = _segments > 0 ? 15.0f / static_cast<float>(_segments) : 1.0f;
    _color = value;
    if (material) material->SetColor("_Color", value);
}

void AccretionDisk::color2(Color value) {
    _color2 = value;
    if (material) material->SetColor("_Color2", value);
}

void AccretionDisk::GenerateSegments() {
    if (_segments <= 0) return;
    star_parts::DestroyChildren(*transform());
    for (int i = 0; i < _segments; ++i) {
        auto quad = star_parts::NewQuad("Segment " + std::to_string(i));
        Transform* q = quad->transform();
        // The turns below are in the quad's own space, so their order matters: the first swings
        // its forward onto the axis about which the later turn fans the quads.
        q->SetParent(transform(), true);
        q->Rotate(math::Right(), 90, Space::Self);
        q->SetLocalScale(Vec3(70));
        star_parts::ShareMaterial(*quad, material, false);
        // Equal shares of a full turn: 4 segments stand at 0, 90, 180 and 270 degrees.
        q->Rotate(math::Forward(), static_cast<float>(i) / static_cast<float>(_segments) * 360.0f, Space::Self);
        // A random tilt of up to 5 degrees spreads the overlapping quads out of a single plane.
        q->Rotate(math::Right(), effects_random::Range(0, 5), Space::Self);
    }
}

void AccretionDisk::ForceUpdate() {
    innerRadius(_innerRadius);
    twist(_twist);
    speed(_speed);
    color(_color);
    color2(_color2);
    size(_size);
    GenerateSegments();
}

void AccretionDisk::Update() {
    if (!material) return;
    const Vec3 f = transform()->forward();
    material->SetVector("_ParentRotation", Vec4(f, 0));
}

}  // namespace arbook
