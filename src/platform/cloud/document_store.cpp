/*
 * Builds the compound store operations from the simpler virtual calls, as defaults for backends
 * without a better way of their own. The encoded calls convert to and from field maps. The
 * conditional write and the end of a sign-in each read, decide and write inside one write
 * transaction. A sign-in calls BeginSignIn, hashes, then calls FinishSignIn, which reads the
 * account afresh because it may have changed meanwhile.
 */
#include "platform/cloud/document_store.h"

#include <algorithm>

#include "platform/cloud/cloud_service.h"
#include "platform/cloud/ids.h"
#include "platform/cloud/password.h"
#include "platform/cloud/value_codec.h"

namespace arbook::cloud {

bool MatchesAll(const ValueMap& fields, const std::vector<FieldFilter>& filters) {
    // An empty filter list matches every document.
    for (const auto& f : filters) {
        auto it = fields.find(f.field);
        if (it == fields.end() || it->second != f.value) return false;
    }
    return true;
}

bool DocumentStore::GetEncodedDocument(const std::string& collection, const std::string& id, std::string& body) {
    auto fields = GetDocument(collection, id);
    // `body` keeps its old content here, so the caller must look at the result first.
    if (!fields) return false;
    EncodeFieldsInto(*fields, body);
    return true;
}

namespace {

// PutDocument, or PutDocumentOnce for a write with an id.
void Put(DocumentStore& store, const std::string& writeId, const std::string& collection, const std::string& id,
         const std::string& owner, const ValueMap& fields) {
    if (writeId.empty())
        store.PutDocument(collection, id, owner, fields);
    else
        store.PutDocumentOnce(writeId, collection, id, owner, fields);
}

}  // namespace

void DocumentStore::PutEncodedDocument(const std::string& writeId, const std::string& collection,
                                       const std::string& id, const std::string& owner, std::string_view body) {
    Put(*this, writeId, collection, id, owner, DecodeFields(body));
}

bool DocumentStore::PutDocumentIfUnchanged(const std::string& tokenDigest, const std::string& writeId,
                                           const std::string& collection, const std::string& id,
                                           const std::string& owner, const ValueMap& expected, const ValueMap& fields) {
    return InWriteTransaction(*this, [&] {
        ActFor(tokenDigest);
        auto stored = GetDocument(collection, id);
        auto user = FindSession(tokenDigest);
        // An ended session yields no user, which never equals `owner`, so it is refused like a
        // changed document. Returning false still commits, but nothing has been put.
        if (!stored || *stored != expected || user != owner) return false;
        Put(*this, writeId, collection, id, owner, fields);
        return true;
    });
}

std::optional<SignInChallenge> DocumentStore::BeginSignIn(const std::string& emailKey, std::int64_t nowMs) {
    auto account = FindAccountByEmail(emailKey);
    if (!account) return std::nullopt;
    // Blocked until 5000 with the clock at 4200 gives 800; at 6000 the difference is negative and
    // becomes 0.
    return SignInChallenge{HashSettings(account->passwordHash), account->failedSignIns,
                           std::max<std::int64_t>(0, account->blockedUntilMs - nowMs)};
}

SignInCheck DocumentStore::FinishSignIn(const std::string& emailKey, const std::string& candidateHash,
                                        const std::string& rehash, const std::string& tokenDigest, int failuresSeen,
                                        std::int64_t nowMs) {
    // The block and the count are checked and changed in one write transaction: attempts hashing at
    // the same time must not slip past a block that another one has just set.
    return InWriteTransaction(*this, [&]() -> SignInCheck {
        auto account = FindAccountByEmail(emailKey);
        if (!account) return {};
        // A block that ends exactly now no longer refuses. A refused attempt is not counted, so
        // trying during a block does not lengthen it.
        if (account->blockedUntilMs > nowMs)
            return {SignInOutcome::Blocked, {}, {}, account->blockedUntilMs - nowMs};
        // An empty candidate hash counts as a wrong password.
        if (candidateHash.empty() || !ConstantTimeEquals(candidateHash, account->passwordHash)) {
            account->failedSignIns += 1;
            std::int64_t block = BlockAfterFailures(account->failedSignIns);
            if (block > 0) account->blockedUntilMs = nowMs + block;
            PutAccount(*account);
            // Returned, not thrown: a throw would roll back the transaction and lose the new count
            // and block.
            return {SignInOutcome::WrongPassword, {}, {}, block};
        }
        // Only failures known before the hashing are forgiven. With 5 stored and 3 seen, the 2
        // that came in meanwhile stay; if another sign-in has already lowered the count, it stops
        // at 0.
        account->failedSignIns = std::max(0, account->failedSignIns - std::max(0, failuresSeen));
        if (!rehash.empty()) account->passwordHash = rehash;
        PutAccount(*account);
        PutSession(tokenDigest, account->userId, nowMs);
        return {SignInOutcome::SignedIn, account->userId, account->email, 0};
    });
}

}  // namespace arbook::cloud
