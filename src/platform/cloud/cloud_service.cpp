/*
 * Puts sign-in, sessions and per-parent access checks on top of a document store that does the
 * keeping. A connection first binds the store to one project and key, then SignIn trades a
 * password for a random token, and the later calls present that token. The store is given only the
 * token's digest, and looking up that digest yields the user id that documents must carry in their
 * owner field. Reads start before the session is confirmed but hand nothing back until it is.
 * Writes either go conditionally against the document as last written here, or run in a
 * transaction that rereads it.
 */
#include "platform/cloud/cloud_service.h"

#include <algorithm>
#include <chrono>

#include "platform/cloud/error.h"
#include "platform/cloud/ids.h"
#include "platform/cloud/merge.h"
#include "platform/cloud/value_codec.h"

namespace arbook::cloud {
namespace {

// Counted in bytes, not letters: 750 two-byte UTF-8 characters already fill it.
constexpr std::size_t kMaxSegmentBytes = 1500;

// Used alike for a foreign document, a write that would leave the wrong owner and a query not
// bound to the caller. It always throws, so code after a call to it may rely on the check having
// passed.
[[noreturn]] void Deny() {
    throw CloudError(ErrorCode::PermissionDenied,
                     "Missing or insufficient permissions: a signed-in parent may only read and write documents "
                     "whose \"ParentId\" is its own user id.");
}

// A missing owner field, or one that is not a string, belongs to nobody: the type is tested before
// AsString is called.
bool OwnedBy(const ValueMap& fields, const std::string& userId) {
    auto it = fields.find(kOwnerField);
    return it != fields.end() && it->second.IsString() && it->second.AsString() == userId;
}

}  // namespace

// The first failure beyond the free ones blocks for kFirstBlockMs and each further one doubles
// that, up to kLongestBlockMs: four failures beyond the free ones give three doublings, eight
// times the first block.
std::int64_t BlockAfterFailures(int failures) {
    if (failures <= kFreeFailedSignIns) return 0;
    int doublings = failures - kFreeFailedSignIns - 1;
    // Cut off before the shift, because a large failure count would overflow it before std::min
    // could cap the result.
    if (doublings >= 20) return kLongestBlockMs;
    return std::min(kFirstBlockMs << doublings, kLongestBlockMs);
}

std::string FoldEmail(const std::string& email) {
    std::string key = email;
    for (auto& c : key)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return key;
}

// Throws at the first rule broken. The text in `what` follows the article "a", so it should begin
// with a consonant sound.
void CheckPathSegment(const std::string& segment, const char* what) {
    auto refuse = [&](const std::string& why) {
        throw CloudError(ErrorCode::InvalidArgument, std::string("a ") + what + " " + why);
    };
    if (segment.empty()) refuse("must not be empty");
    if (segment.size() > kMaxSegmentBytes) refuse("may have at most " + std::to_string(kMaxSegmentBytes) + " bytes");
    if (segment.find('/') != std::string::npos) refuse("must not contain \"/\"");
    if (segment == "." || segment == "..") refuse("must not be \".\" or \"..\"");
    if (!IsValidUtf8(segment)) refuse("must be UTF-8 text");
}

void EnsureProject(DocumentStore& store, const AppOptions& options) {
    if (options.ProjectId.empty() || options.ApiKey.empty())
        throw CloudError(ErrorCode::InvalidSettings, "the app's cloud settings lack a project id or an API key");
    std::string digest = DigestHex(options.ApiKey);
    // A store without a project id is claimed by the first connection; later ones must match it.
    // Both entries are written in one transaction, so a claim does not leave an id without its key
    // digest.
    InWriteTransaction(store, [&] {
        auto project = store.GetMeta("project_id");
        if (!project) {
            store.PutMeta("project_id", options.ProjectId);
            store.PutMeta("api_key_digest", digest);
            return;
        }
        if (*project != options.ProjectId)
            throw CloudError(ErrorCode::InvalidSettings, "the cloud store holds project \"" + *project +
                                                             "\", not the project \"" + options.ProjectId +
                                                             "\" of the app's settings");
        auto stored = store.GetMeta("api_key_digest");
        // A project whose digest is missing is refused like one with a wrong key, not claimed
        // anew.
        if (!stored || !ConstantTimeEquals(*stored, digest))
            throw CloudError(ErrorCode::InvalidApiKey,
                             "the API key in the app's cloud settings is not the key of project \"" +
                                 options.ProjectId + "\"");
    });
}

// A project or key mismatch throws from the constructor and so out of this call; the caller then
// holds no service and can try to connect again.
std::unique_ptr<Service> StoreBackend::Connect(const AppOptions& options) {
    return std::make_unique<CloudService>(open_(), options, config_);
}

CloudService::CloudService(std::unique_ptr<DocumentStore> store, const AppOptions& options, ServiceConfig config)
    : store_(std::move(store)), config_(std::move(config)) {
    // Uses the member, since the parameter has been moved from by now.
    EnsureProject(*store_, options);
}

std::int64_t CloudService::Now() const {
    if (config_.nowMs) return config_.nowMs();
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

SignInResult CloudService::SignIn(const std::string& email, const Secret& password) {
    // Checked before any lookup or hashing: an absurd password costs nothing.
    CheckPasswordSize(password.view());
    if (email.empty()) throw CloudError(ErrorCode::InvalidArgument, "An e-mail address must be given.");
    if (password.empty()) throw CloudError(ErrorCode::InvalidArgument, "A password must be given.");

    const std::string emailKey = FoldEmail(email);
    auto throttled = [](std::int64_t waitMs) {
        // Rounded up, so a wait is never announced as 0 seconds: 1 ms gives 1, 1000 ms gives 1 and
        // 1500 ms gives 2.
        std::int64_t seconds = (waitMs + 999) / 1000;
        return CloudError(ErrorCode::TooManyRequests,
                          "Too many failed sign-in attempts for this account. Try again in " + std::to_string(seconds) +
                              (seconds == 1 ? " second." : " seconds."));
    };
    auto challenge = store_->BeginSignIn(emailKey, Now());
    if (!challenge)
        throw CloudError(ErrorCode::UserNotFound,
                         "There is no user record corresponding to this identifier. No parent account has this "
                         "e-mail address.");
    if (challenge->blockedForMs > 0) throw throttled(challenge->blockedForMs);

    // Hashing is slow on purpose: it runs outside the write transaction so other writers go on. The
    // store compares the result with the hash it keeps; a hash at another cost is replaced on success.
    const std::string candidate = HashWithSettings(challenge->hashSettings, password.view());
    // Stays empty when the stored hash is to be kept. The candidate was made with the stored
    // settings, so its cost tells whether that hash is outdated.
    std::string rehash;
    if (!candidate.empty() && NeedsRehash(candidate, config_.hashCost))
        rehash = HashPassword(password.view(), config_.hashCost);

    const std::string token = GenerateToken();
    // The store decides here, with the failure count seen at the start and the time read again, as
    // hashing took a while. It gets the token's digest; the token itself goes only to the caller.
    SignInCheck check =
        store_->FinishSignIn(emailKey, candidate, rehash, DigestHex(token), challenge->failedSignIns, Now());
    switch (check.outcome) {
        case SignInOutcome::SignedIn: return {check.userId, check.email, token};
        case SignInOutcome::NoAccount:
            throw CloudError(ErrorCode::UserNotFound, "There is no user record corresponding to this identifier. "
                                                      "The account was removed.");
        case SignInOutcome::Blocked: throw throttled(check.blockedForMs);
        case SignInOutcome::WrongPassword: break;
    }
    // This very failure may have started a block; the caller is then told the wait instead of the
    // wrong password.
    if (check.blockedForMs > 0) throw throttled(check.blockedForMs);
    throw CloudError(ErrorCode::WrongPassword, "The password is invalid for this account.");
}

void CloudService::SignOut(const std::string& token) {
    if (token.empty()) return;
    const std::string digest = DigestHex(token);
    // Documents remembered for this session go first, so a later Set cannot take the conditional
    // path with them.
    std::erase_if(known_, [&](const Known& k) { return k.digest == digest; });
    InWriteTransaction(*store_, [&] { store_->DeleteSession(digest); });
}

bool CloudService::SessionLive(const std::string& token) {
    // Answered here because SessionDigest would throw for an empty token.
    if (token.empty()) return false;
    return store_->FindSession(StartAuthenticate(token)).has_value();
}

std::string CloudService::Authenticate(const std::string& token) { return FinishAuthenticate(StartAuthenticate(token)); }

std::string CloudService::UserOf(const std::string& token) { return Authenticate(token); }

std::optional<ValueMap> CloudService::Get(const std::string& token, const std::string& collection,
                                          const std::string& id) {
    CheckPathSegment(collection, "collection name");
    CheckPathSegment(id, "document id");
    const std::string digest = StartAuthenticate(token);
    // Read before the session is known, so the result is held back until FinishAuthenticate has
    // returned the user. A document that does not exist gives an empty result, not a refusal.
    auto found = store_->GetDocument(collection, id);
    const std::string user = FinishAuthenticate(digest);
    if (found && !OwnedBy(*found, user)) Deny();
    return found;
}

// Keeps the digest of the last token, so a run of calls by one parent hashes it once; a different
// token replaces it.
std::string CloudService::SessionDigest(const std::string& token) {
    if (token.empty()) throw CloudError(ErrorCode::Unauthenticated, "No parent is signed in.");
    // Compared in constant time: behind the HTTP server the token comes from outside, and the one
    // kept is another caller's.
    if (!ConstantTimeEquals(token, digestedToken_.view())) {
        tokenDigest_ = DigestHex(token);
        digestedToken_ = Secret(token);
    }
    return tokenDigest_;
}

// Proves nothing about the session: it only names it to the store. Whatever is read afterwards
// must wait for FinishAuthenticate.
std::string CloudService::StartAuthenticate(const std::string& token) {
    std::string digest = SessionDigest(token);
    store_->ActFor(digest);
    return digest;
}

std::string CloudService::FinishAuthenticate(const std::string& digest) {
    auto user = store_->FindSession(digest);
    if (!user)
        throw CloudError(ErrorCode::Unauthenticated,
                         "The sign-in has ended (signed out elsewhere or the password was reset); sign in again.");
    return *user;
}

void CloudService::Set(const std::string& token, const std::string& collection, const std::string& id,
                       const ValueMap& fields, bool merge, const std::string& writeId) {
    CheckPathSegment(collection, "collection name");
    CheckPathSegment(id, "document id");
    const std::string digest = SessionDigest(token);
    const bool remember = store_->ConditionalWriteSavesRoundTrips();
    // The digest is part of the match, so what one session wrote is not used as the base for
    // another's write.
    auto known = remember ? std::find_if(known_.begin(), known_.end(),
                                         [&](const Known& k) {
                                             return k.id == id && k.collection == collection && k.digest == digest;
                                         })
                          : known_.end();
    if (known != known_.end()) {
        // Merged onto what this connection wrote last (the caller's own document); the store writes
        // it only if that is still what it holds and the session is still live. Taken out until it
        // is known again: a failure below leaves nothing remembered.
        Known last = std::move(*known);
        known_.erase(known);
        ValueMap result = merge ? last.fields : fields;
        if (merge) MergeFields(result, fields);
        // If the result would have another owner, or the store declines, control falls through to
        // the transaction, which starts afresh from `fields` and gives the final answer.
        if (OwnedBy(result, last.user) &&
            store_->PutDocumentIfUnchanged(digest, writeId, collection, id, last.user, last.fields, result)) {
            last.fields = std::move(result);
            return Remember(std::move(last));
        }
    }
    Known written{collection, id, digest, {}, {}};
    InWriteTransaction(*store_, [&] {
        // The document is read (and locked) while the session is checked; nothing is decided or
        // written before the check. The merge works on the stored bytes, never building the document.
        store_->ActFor(digest);
        const bool found = store_->GetEncodedDocument(collection, id, stored_);
        std::string user = FinishAuthenticate(digest);
        // Checked for full replacements too: otherwise a parent could overwrite a foreign document
        // by sending its own id as owner.
        if (found && EncodedTextField(stored_, kOwnerField) != std::string_view(user)) Deny();
        // The owner after the merge: the one sent, else the stored one (the caller, as just checked).
        const bool mergeStored = merge && found;
        // A sent owner must be the caller. Without one, only a merge onto an existing document
        // passes, as it keeps the stored owner; a full replacement lacking "ParentId" is refused
        // even on the caller's own document.
        if (fields.count(kOwnerField) ? !OwnedBy(fields, user) : !mergeStored) Deny();
        if (mergeStored)
            MergeEncodedFields(stored_, fields, body_);
        else
            EncodeFieldsInto(fields, body_);
        store_->PutEncodedDocument(writeId, collection, id, user, body_);
        if (remember) {
            written.user = std::move(user);
            written.fields = DecodeFields(body_);
        }
    });
    // Done after the transaction has returned, so a write that threw is not remembered.
    if (remember) Remember(std::move(written));
}

void CloudService::Remember(Known known) {
    // Matched without the digest: a document has one entry, whichever session wrote it. Re-adding
    // it at the back leaves the longest unwritten entry in front, which is the one dropped when
    // the list is full.
    std::erase_if(known_, [&](const Known& k) { return k.id == known.id && k.collection == known.collection; });
    if (known_.size() >= kKnownDocuments) known_.erase(known_.begin());
    known_.push_back(std::move(known));
}

std::vector<StoredDocument> CloudService::Query(const std::string& token, const std::string& collection,
                                                const std::vector<FieldFilter>& filters) {
    CheckPathSegment(collection, "collection name");
    const std::string digest = StartAuthenticate(token);
    // Only a query bound to the caller's own "ParentId" can be answered without showing others' data.
    // With one such filter the query goes out with the session lookup (one round trip to a server
    // store, not two); its rows are handed back only once the session is known to be that parent's.
    const Value* claimed = nullptr;
    int owners = 0;
    bool unnamed = false;
    for (const auto& f : filters) {
        unnamed = unnamed || f.field.empty();
        if (f.field != kOwnerField) continue;
        ++owners;
        if (f.value.IsString()) claimed = &f.value;
    }
    // Two owner filters, an owner that is not text or an unnamed field take the slower path below,
    // which checks the session before it judges the filters.
    if (owners == 1 && claimed && !unnamed) {
        auto found = store_->Query(collection, claimed->AsString(), filters);
        if (FinishAuthenticate(digest) != claimed->AsString()) Deny();
        return found;
    }
    std::string user = FinishAuthenticate(digest);
    bool own = false;
    for (const auto& f : filters) {
        if (f.field.empty()) throw CloudError(ErrorCode::InvalidArgument, "a query field name must not be empty");
        if (f.field == kOwnerField && f.value.IsString() && f.value.AsString() == user) own = true;
    }
    // At least one owner filter must name the caller; a query without one is refused rather than
    // narrowed silently.
    if (!own) Deny();
    return store_->Query(collection, user, filters);
}

}  // namespace arbook::cloud
