/*
 * Turns calls on document references and queries into work for the shared app core, each answered
 * by a task. Both paths copy the session's token at the moment of the call, so a later sign-in
 * does not change whom the work acts for. Writes are handed over as queue entries, while reads run
 * against a service and are wrapped into snapshots. A reference or query without a core gives a
 * faulted task.
 */
#include "platform/cloud/database.h"

#include "platform/cloud/app_core.h"
#include "platform/cloud/ids.h"

namespace arbook::cloud {
namespace {

std::string TokenOf(const detail::AppCore& core) {
    auto session = core.CurrentSession();
    return session ? session->token : std::string();
}

// A call refused because its sign-in has ended forgets that sign-in, as a sign-out would.
template <class F>
auto EndingRevokedSession(detail::AppCore* core, const std::string& token, F call) {
    try {
        return call();
    } catch (const CloudError& e) {
        // Without a token there was no sign-in to end. Other errors leave the session alone, and
        // the error is rethrown so that the caller still sees it.
        if (e.code() == ErrorCode::Unauthenticated && !token.empty()) core->EndSession(token);
        throw;
    }
}

}  // namespace

Task<void> DocumentReference::SetAsync(ValueMap fields, SetOptions options) const {
    if (!core_) return detail::FaultedTask<void>(ErrorCode::InvalidArgument, "the document reference is empty");
    detail::AppCore* core = core_.get();
    auto session = core->CurrentSession();
    // The id is made once per call, so the same entry sent again can be recognised as one write.
    // Without a session the user id is empty.
    QueuedWrite write{GenerateId(), session ? session->userId : std::string(), collection_, id_, std::move(fields),
                      options == SetOptions::MergeAll};
    return core->Write(std::move(write), session ? session->token : std::string());
}

Query Query::WhereEqualTo(std::string field, Value value) const {
    // The copy leaves this query unchanged, so one base query can be narrowed in several ways.
    Query q = *this;
    q.filters_.push_back({std::move(field), std::move(value)});
    return q;
}

Task<QuerySnapshot> Query::GetSnapshotAsync() const {
    if (!core_) return detail::FaultedTask<QuerySnapshot>(ErrorCode::InvalidArgument, "the query has no database");
    detail::AppCore* core = core_.get();
    std::string token = TokenOf(*core);
    // The closure holds the core by plain pointer, so the core must still exist when it runs.
    return core_->Run<QuerySnapshot>([core, token, collection = collection_, filters = filters_](Service& service) {
        auto docs = EndingRevokedSession(core, token, [&] { return core->QueryOwnWrites(service, token, collection, filters); });
        QuerySnapshot snapshot;
        auto self = core->Self();
        snapshot.documents_.reserve(docs.size());
        for (auto& d : docs)
            snapshot.documents_.push_back(
                DocumentSnapshot(DocumentReference(self, collection, std::move(d.id)), std::move(d.fields)));
        return snapshot;
    });
}

DocumentReference CollectionReference::Document() const { return Document(GenerateId()); }

DocumentReference CollectionReference::Document(std::string id) const {
    return DocumentReference(core_, collection_, std::move(id));
}

CollectionReference DocumentDatabase::Collection(std::string name) const {
    return CollectionReference(core_, std::move(name));
}

std::size_t DocumentDatabase::PendingWrites() const { return core_ ? core_->PendingWrites() : 0; }

}  // namespace arbook::cloud
