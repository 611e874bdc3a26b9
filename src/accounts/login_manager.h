#pragma once
// The login screen's controller: parent sign-in with e-mail and password, registration of this app
// in the parent's account ("Apps"), the child list ("ChildInfo") and the choice of the child whose
// progress is recorded, remembered across runs in the preference "LastSelectedChild".
//
// The newest login manager is `instance`; its `appName` stays readable after its scene has gone,
// because steps are saved from other scenes.
#include <string>

#include "platform/cloud/database.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"

namespace arbook {

class LoginManager : public Behaviour {
public:
    static inline Ref<LoginManager> instance;

    Ref<InputField> emailIF;
    Ref<InputField> pwordIF;
    Ref<Text> errorMessage;
    Ref<GameObject> loginBtn;        // shown while nobody is signed in
    Ref<GameObject> childSelectBtn;  // shown while a parent is signed in
    Ref<GameObject> loginPanel;
    Ref<GameObject> childPanel;
    Ref<Transform> childListHolder;  // its direct children are the rows, each with a ChildBox
    Ref<GameObject> selectedChild;   // the row of the chosen child
    std::string appName;             // this app's name in the cloud documents
    Ref<GameObject> loginBlocker;    // hidden when the start-up login check has finished
    Ref<GameObject> loadingBlocker;  // shown while a chosen child's progress loads
    bool switchingChild = false;     // a child was chosen on this screen

    // The app name of the newest login manager ("" when there has been none).
    static std::string AppName();

    void Awake() override;
    void Start() override;

    // Bound to the sign-in button: checks the fields and signs in.
    void LoginParent();
    void SetSelectedChild(Ref<GameObject> childBox, const std::string& childDocId);
    // Shows the loading cover and reloads the chosen child's progress.
    void SwitchChild();
    // The end of the start-up check or of a progress load.
    void LoginDone();
    void FinishedSwitchingChild();
    // Re-colours the rows after the chosen child.
    void RecheckChild();

    // Steps of the sign-in and the child list (public for the tests that drive them one by one).
    void CheckForExistingUser();
    void LoginFailed(const std::string& failure);
    void LoginSuccess();
    void RetrieveAppList();
    static void RegisterNewApp(const cloud::DocumentReference& appRef, cloud::ValueMap newAppReg);
    void DisplayErrorPopup(const std::string& header, const std::string& message);
    void RetrieveChildrenNicknames();
    // Back to the sign-in screen when a call finds the session ended by the store.
    void SignInEnded();
    void PopulateChildList();

    static constexpr const char* kLastSelectedChild = "LastSelectedChild";

private:
    // A later visit of the screen, after the start-up check: the rows from the account store.
    void ShowKnownChildren();
    void LayOutRows(bool selectRemembered);
    static void SetShown(const Ref<GameObject>& go, bool shown);
    // The sign-in button while nobody is signed in, the child-select button while a parent is.
    void ShowSignedIn(bool signedIn);
};

}  // namespace arbook
