#pragma once
// One row of the login screen's child list: the child's nickname on a background that is white, or
// green for the chosen child. Its button chooses the row's child.
#include <optional>
#include <string>

#include "accounts/progress_data.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace arbook {

class ChildBox : public Behaviour {
public:
    static constexpr Color kBaseColor{1, 1, 1, 1};
    static constexpr Color kSelectedColor{0, 1, 46.0f / 255.0f, 1};

    Ref<Text> childNickTxt;
    Ref<Image> bgImage;
    std::optional<ChildData> childData;  // set by SetupBox

    // Fills the row; a selected row takes the selected colour and chooses its child.
    void SetupBox(const ChildData& boxChildData, bool selectedChild);
    // Bound to the row's button: makes the row's child the chosen one.
    void SelectChild();
    // The row holds the child of that id.
    bool CheckId(const std::string& idToCheck) const;
    void SetBaseColor();
    void SetSelectedColor();
};

}  // namespace arbook
