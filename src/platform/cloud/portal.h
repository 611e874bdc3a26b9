#pragma once
// The parent portal's side of a project: trusted management of parent accounts and children, working
// on the store directly (the app's access rule is for the app's users, not for the portal).
// Every call is synchronous and throws CloudError.
#include <memory>
#include <string>
#include <vector>

#include "platform/cloud/app_options.h"
#include "platform/cloud/document_store.h"
#include "platform/cloud/password.h"

namespace arbook::cloud {

class CloudSettings;

inline constexpr std::size_t kMaxEmailBytes = 254;
inline constexpr std::size_t kMaxChildNickChars = 100;

// Throws InvalidArgument unless the text looks like an e-mail address (one "@" with text on both
// sides, no spaces or control characters, UTF-8, at most kMaxEmailBytes).
void CheckEmail(const std::string& email);
// Throws InvalidArgument unless the password has kMinPasswordChars to kMaxPasswordBytes.
void CheckNewPassword(const Secret& password);

class Portal {
public:
    // Checks (or, for a new store, records) the project of `options`.
    Portal(std::unique_ptr<DocumentStore> store, const AppOptions& options, HashCost cost);
    // The store and project that the settings name for the app instance `appName`.
    static std::unique_ptr<Portal> Open(const CloudSettings& settings, const std::string& appName);

    Account CreateParent(const std::string& email, const Secret& password);
    // Also ends every session of the account and lifts a sign-in block.
    void ResetPassword(const std::string& email, const Secret& password);
    std::vector<Account> Parents();
    // Throws UserNotFound.
    Account Parent(const std::string& email);

    // A "ChildInfo" document with "ParentId" and "ChildNick", under a generated id.
    StoredDocument AddChild(const std::string& email, const std::string& nick);
    std::vector<StoredDocument> Children(const std::string& email);
    // Every document of the parent in a collection.
    std::vector<StoredDocument> Documents(const std::string& collection, const std::string& email);

    DocumentStore& Store() { return *store_; }

private:
    std::unique_ptr<DocumentStore> store_;
    HashCost cost_;
};

}  // namespace arbook::cloud
