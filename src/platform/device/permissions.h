#pragma once
// The phone's runtime permission service (camera, storage), answered synchronously to the calling step.
//
//   auto results = Permissions::Request({Permissions::kWriteExternalStorage, Permissions::kCamera});
//   bool all = std::all_of(results.begin(), results.end(),
//                          [](PermissionResult r) { return r == PermissionResult::Granted; });
//
// Stand-in for the device: every permission starts as "should ask"; a request asks the user, whose answer is
// configurable per permission (granted unless set otherwise). A granted permission stays granted and is not
// asked again; a permission denied for good ("don't ask again") is refused without asking.
#include <string>
#include <vector>

namespace arbook {

class Registry;

// The answer a request gets.
enum class PermissionResult { Denied = 0, Granted = 1 };
// What a check reports: granted, denied for good, or not decided yet (a request will ask).
enum class PermissionStatus { Denied = 0, Granted = 1, ShouldAsk = 2 };

class Permissions {
public:
    static constexpr const char* kCamera = "android.permission.CAMERA";
    static constexpr const char* kWriteExternalStorage = "android.permission.WRITE_EXTERNAL_STORAGE";

    // Ask for several permissions in one call; one result per name, in the same order.
    static std::vector<PermissionResult> Request(const std::vector<std::string>& names);
    static PermissionResult Request(const std::string& name);
    static PermissionStatus Check(const std::string& name);

    // How the user answers when asked for `name`. Setting false also withdraws a permission already granted
    // (as a user can in the phone's settings), so the next check says "should ask" and a request is refused.
    static void SetAnswer(const std::string& name, bool granted);
    // Put a permission in a state directly (Denied: denied for good, never asked again).
    static void SetStatus(const std::string& name, PermissionStatus status);

    // Every Request call so far, each with the names it asked for (tests and `arbook play` logs).
    static const std::vector<std::vector<std::string>>& Requests();

    // Nothing decided, every answer granted, no requests recorded.
    static void Reset();
};

// The "permission" script action kind: {"do": "permission", "name": "...", "granted": false[, "for_good": true]}.
void RegisterPermissionTypes(Registry& registry);
void ResetPermissionStatics();

}  // namespace arbook
