#pragma once
// A drop-down list: options, the selected index (value) and the caption that shows the selection.
// Choosing another index runs onValueChanged; the value is always a valid index (0 with no options).
#include <string>
#include <vector>

#include "platform/core/event_list.h"
#include "platform/render/sprite.h"
#include "platform/ui/image.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"

namespace arbook {

class Dropdown : public Selectable {
public:
    struct OptionData {
        std::string text;
        Ref<Sprite> image;
    };

    std::vector<OptionData> options;
    Ref<Text> captionText;
    Ref<Image> captionImage;
    EventList onValueChanged;

    int value() const;
    // Clamped to the options; runs onValueChanged when the index changes.
    void SetValue(int index);
    void SetValueWithoutNotify(int index);
    // The selected option's text ("" with no options).
    std::string selectedText() const;

    void AddOptions(const std::vector<std::string>& texts);
    void ClearOptions();
    // Show the selected option in the caption.
    void RefreshShownValue();

    // Option texts as one list (scene data).
    std::vector<std::string> optionTexts() const;
    void SetOptionTexts(std::vector<std::string> texts);

    void Awake() override { RefreshShownValue(); }

private:
    int Clamped(int index) const;
    int value_ = 0;
};

}  // namespace arbook
