/*
 * Manages parent accounts and their children by working on a DocumentStore directly, with no
 * signed-in session involved. Input is checked before the store is touched. A call that starts
 * from an e-mail folds it to a key, finds the account and goes on with its userId. Writes run
 * inside InWriteTransaction, and password hashing is done before it opens.
 */
#include "platform/cloud/portal.h"

#include <chrono>

#include "platform/cloud/cloud_service.h"
#include "platform/cloud/error.h"
#include "platform/cloud/ids.h"
#include "platform/cloud/settings.h"
#include "platform/cloud/sqlite_store.h"
#include "platform/cloud/value_codec.h"

namespace arbook::cloud {
namespace {

[[noreturn]] void Refuse(const std::string& why) { throw CloudError(ErrorCode::InvalidArgument, why); }

std::int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

bool HasControlOrSpace(const std::string& text) {
    // Bytes are read unsigned: as signed chars, UTF-8 bytes from 0x80 up would be negative and
    // count as control characters.
    for (unsigned char c : text)
        if (c <= 0x20 || c == 0x7f) return true;
    return false;
}

}  // namespace

void CheckEmail(const std::string& email) {
    if (email.empty()) Refuse("an e-mail address must be given");
    if (email.size() > kMaxEmailBytes) Refuse("an e-mail address has at most " + std::to_string(kMaxEmailBytes) + " bytes");
    if (!IsValidUtf8(email) || HasControlOrSpace(email)) Refuse("an e-mail address has no spaces or control characters");
    auto at = email.find('@');
    // For "a@b", at is 1 and the size 3, so it passes; "a@" fails because at + 1 equals the size
    // 2, and "a@b@c" because a second "@" is found at 3.
    if (at == std::string::npos || at == 0 || at + 1 == email.size() || email.find('@', at + 1) != std::string::npos)
        Refuse("an e-mail address has one \"@\" with text before and after it");
}

void CheckNewPassword(const Secret& password) {
    if (password.size() > kMaxPasswordBytes)
        Refuse("a password has at most " + std::to_string(kMaxPasswordBytes) + " bytes");
    // The upper limit counts bytes but this one counts characters, so multi-byte letters don't
    // make a short password long enough.
    if (!IsValidUtf8(password.view()) || CountCharacters(password.view()) < kMinPasswordChars)
        Refuse("a password has at least " + std::to_string(kMinPasswordChars) + " characters");
}

Portal::Portal(std::unique_ptr<DocumentStore> store, const AppOptions& options, HashCost cost)
    : store_(std::move(store)), cost_(cost) {
    EnsureProject(*store_, options);
}

std::unique_ptr<Portal> Portal::Open(const CloudSettings& settings, const std::string& appName) {
    if (!settings.Ok()) throw CloudError(ErrorCode::InvalidSettings, settings.Error());
    auto options = settings.Options(appName);
    if (!options)
        throw CloudError(ErrorCode::InvalidSettings, "no app instance named \"" + appName + "\" in the cloud settings");
    return std::make_unique<Portal>(settings.OpenPortalStore(), *options, settings.PasswordHashCost());
}

Account Portal::CreateParent(const std::string& email, const Secret& password) {
    CheckEmail(email);
    CheckNewPassword(password);
    Account a;
    a.userId = GenerateId(kUserIdLength);
    a.email = email;
    a.emailKey = FoldEmail(email);
    a.createdMs = NowMs();
    if (store_->FindAccountByEmail(a.emailKey))
        throw CloudError(ErrorCode::AlreadyExists, "a parent account with the e-mail " + email + " exists already");
    // Hashed after the duplicate lookup and before the transaction, so a taken address costs no
    // hash and no write transaction stays open meanwhile.
    a.passwordHash = HashPassword(password.view(), cost_);
    // An account added since the lookup still fails here on PostgresStore, whose unique email_key
    // leads to AlreadyExists.
    InWriteTransaction(*store_, [&] { store_->PutAccount(a); });
    return a;
}

void Portal::ResetPassword(const std::string& email, const Secret& password) {
    CheckNewPassword(password);
    Account a = Parent(email);
    std::string hash = HashPassword(password.view(), cost_);
    InWriteTransaction(*store_, [&] {
        // Read again inside the transaction: PutAccount also inserts, so writing back the earlier
        // copy could revive an account removed during the hashing, or undo changes made to it.
        auto fresh = store_->FindAccountById(a.userId);
        if (!fresh) throw CloudError(ErrorCode::UserNotFound, "the account of " + email + " was removed");
        fresh->passwordHash = hash;
        fresh->failedSignIns = 0;
        fresh->blockedUntilMs = 0;
        store_->PutAccount(*fresh);
        // Part of the same transaction, so the new hash and the end of the old sessions take
        // effect together.
        store_->DeleteSessionsOf(fresh->userId);
    });
}

std::vector<Account> Portal::Parents() { return store_->ListAccounts(); }

Account Portal::Parent(const std::string& email) {
    auto a = store_->FindAccountByEmail(FoldEmail(email));
    if (!a) throw CloudError(ErrorCode::UserNotFound, "no parent account has the e-mail " + email);
    return *a;
}

StoredDocument Portal::AddChild(const std::string& email, const std::string& nick) {
    if (nick.empty()) Refuse("a child's nickname must not be empty");
    if (!IsValidUtf8(nick) || CountCharacters(nick) > kMaxChildNickChars)
        Refuse("a child's nickname is UTF-8 text of at most " + std::to_string(kMaxChildNickChars) + " characters");
    // A space (0x20) passes here, unlike in an e-mail, so "Little Bear" is accepted.
    for (unsigned char c : nick)
        if (c < 0x20 || c == 0x7f) Refuse("a child's nickname has no control characters");
    Account parent = Parent(email);
    // The parent's id goes into the ParentId field and, below, into the owner argument; Documents
    // matches on both. A repeated nickname gives a second child, since each call generates a new
    // id.
    StoredDocument child{GenerateId(), {{"ParentId", parent.userId}, {"ChildNick", nick}}};
    InWriteTransaction(*store_, [&] { store_->PutDocument("ChildInfo", child.id, parent.userId, child.fields); });
    return child;
}

std::vector<StoredDocument> Portal::Children(const std::string& email) { return Documents("ChildInfo", email); }

std::vector<StoredDocument> Portal::Documents(const std::string& collection, const std::string& email) {
    Account parent = Parent(email);
    return store_->Query(collection, parent.userId, {{"ParentId", parent.userId}});
}

}  // namespace arbook::cloud
