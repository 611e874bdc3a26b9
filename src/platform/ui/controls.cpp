/*
 * Gives the UI controls their behaviour, most of it in setters. A new value is first brought into
 * range, then stored, then shown: an input field updates its text component and placeholder, a
 * drop-down its caption, and a fitter resizes its rectangle. The change events of the input field
 * and the drop-down run last, so a handler already finds the new state in place. The WithoutNotify
 * setters take the same path without the event.
 */
#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/ui/aspect_ratio_fitter.h"
#include "platform/ui/button.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rect_transform.h"

namespace arbook {

// ---- Image ----

void Image::SetFillAmount(float amount) { fillAmount_ = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f); }

// ---- Button ----

bool Button::Click() {
    if (!IsInteractable()) return false;
    onClick.Invoke();
    return true;
}

// ---- InputField ----

namespace {
// The first `limit` UTF-8 characters of s.
std::string CutCharacters(std::string s, int limit) {
    if (limit <= 0) return s;
    int count = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;  // continuation byte
        // Cutting only where a new character starts keeps multi-byte ones whole: with limit 2,
        // "aéb" (bytes 61 C3 A9 62) is cut before 62 and keeps three bytes.
        if (count == limit) return s.substr(0, i);
        ++count;
    }
    return s;
}
}  // namespace

std::size_t CharacterCount(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

void InputField::SetText(std::string value) {
    value = CutCharacters(std::move(value), characterLimit);
    // Compared after the cut, so typing past a full field runs no event: with limit 3 and text
    // "abc", "abcd" is cut to "abc" and counts as unchanged.
    if (value == text_) return;
    text_ = std::move(value);
    Refresh();
    onValueChanged.Invoke();
}

void InputField::SetTextWithoutNotify(std::string value) {
    text_ = CutCharacters(std::move(value), characterLimit);
    Refresh();
}

void InputField::Refresh() {
    if (textComponent) {
        const bool masked = contentType == ContentType::Password || contentType == ContentType::Pin;
        textComponent->text = masked ? std::string(CharacterCount(text_), '*') : text_;
    }
    if (placeholder && placeholder->gameObject()) placeholder->gameObject()->SetActive(text_.empty());
}

// ---- Dropdown ----

int Dropdown::Clamped(int index) const {
    if (options.empty()) return 0;
    return std::clamp(index, 0, static_cast<int>(options.size()) - 1);
}

// Clamped again on reading because options is public and may have shrunk since value_ was stored:
// index 4 with three options left reads as 2.
int Dropdown::value() const { return Clamped(value_); }

void Dropdown::SetValue(int index) {
    const int before = value();
    value_ = Clamped(index);
    RefreshShownValue();
    if (value_ != before) onValueChanged.Invoke();
}

void Dropdown::SetValueWithoutNotify(int index) {
    value_ = Clamped(index);
    RefreshShownValue();
}

std::string Dropdown::selectedText() const { return options.empty() ? std::string() : options[value()].text; }

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
    for (const auto& t : texts) options.push_back({t, {}});
    RefreshShownValue();
}

void Dropdown::ClearOptions() {
    options.clear();
    value_ = 0;
    RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
    if (captionText) captionText->text = selectedText();
    if (captionImage) captionImage->sprite = options.empty() ? Ref<Sprite>() : options[value()].image;
}

std::vector<std::string> Dropdown::optionTexts() const {
    std::vector<std::string> out;
    for (const auto& o : options) out.push_back(o.text);
    return out;
}

// Leaves value_ and the caption alone: value() clamps the index on reading, and RefreshShownValue
// has to run before the caption shows the new texts.
void Dropdown::SetOptionTexts(std::vector<std::string> texts) {
    options.clear();
    for (auto& t : texts) options.push_back({std::move(t), {}});
}

// ---- AspectRatioFitter ----

void AspectRatioFitter::SetAspectMode(AspectMode mode) {
    mode_ = mode;
    Apply();
}

void AspectRatioFitter::SetAspectRatio(float ratio) {
    // NaN keeps the old ratio and the infinities go to the bounds, so ratio_ stays above zero,
    // which the divisions in Apply need.
    if (!std::isfinite(ratio)) {
        if (std::isinf(ratio)) ratio_ = ratio > 0 ? 1000.0f : 0.001f;
    } else {
        ratio_ = std::clamp(ratio, 0.001f, 1000.0f);
    }
    Apply();
}

void AspectRatioFitter::Apply() {
    if (mode_ == AspectMode::None || !isActiveAndEnabled()) return;
    auto rt = GetComponent<RectTransform>();
    if (!rt) return;
    using Axis = RectTransform::Axis;
    switch (mode_) {
        case AspectMode::WidthControlsHeight:
            rt->SetSizeWithCurrentAnchors(Axis::Vertical, rt->size().x / ratio_);
            break;
        case AspectMode::HeightControlsWidth:
            rt->SetSizeWithCurrentAnchors(Axis::Horizontal, rt->size().y * ratio_);
            break;
        case AspectMode::FitInParent:
        case AspectMode::EnvelopeParent: {
            const Vec2 p = rt->ParentSize();
            if (p.x <= 0 || p.y <= 0) return;
            // For a 400 by 200 parent and ratio 1 the parent is wider: fitting takes its height
            // and gives 200 by 200, enveloping takes its width and gives 400 by 400.
            const bool parentWider = p.x / p.y > ratio_;
            // Fit: the height limits a wider parent; envelope: the width covers it.
            const bool byHeight = (mode_ == AspectMode::FitInParent) == parentWider;
            Vec2 s = byHeight ? Vec2(p.y * ratio_, p.y) : Vec2(p.x, p.x / ratio_);
            // Anchors at one point take no share of the parent's size, so sizeDelta alone is the
            // size.
            rt->anchorMin = rt->anchorMax = {0.5f, 0.5f};
            rt->anchoredPosition = {0, 0};
            rt->sizeDelta = s;
            break;
        }
        case AspectMode::None: break;
    }
}

}  // namespace arbook
