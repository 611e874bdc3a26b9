/*
 * Fills a row from a child record and passes a choice on to the login manager, as the row's game
 * object plus the child's id. Missing text or image references are skipped.
 */
#include "accounts/child_box.h"

#include "accounts/login_manager.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"

namespace arbook {

void ChildBox::SetupBox(const ChildData& boxChildData, bool selectedChild) {
    // Stored first, because SelectChild below reads it and gives up while it is empty.
    childData = boxChildData;
    if (childNickTxt) childNickTxt->SetText(boxChildData.childNickName);
    if (!selectedChild) {
        SetBaseColor();
        return;
    }
    SetSelectedColor();
    SelectChild();
}

void ChildBox::SelectChild() {
    if (!childData) return;  // a row that has not been filled
    if (!LoginManager::instance) {
        Log::Warning("No login manager: the child is not chosen");
        return;
    }
    LoginManager::instance->SetSelectedChild(Ref<GameObject>(gameObject()), childData->childDocId);
}

bool ChildBox::CheckId(const std::string& idToCheck) const { return childData && childData->childDocId == idToCheck; }

void ChildBox::SetBaseColor() {
    if (bgImage) bgImage->color = kBaseColor;
}

void ChildBox::SetSelectedColor() {
    if (bgImage) bgImage->color = kSelectedColor;
}

}  // namespace arbook
