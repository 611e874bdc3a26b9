#pragma once
// The document database of an app instance: collections of documents, each a map of fields with an id.
// Queries match top-level fields by equality (type-strict); sets with merge keep the stored fields that
// are not sent. Every call returns a Task.
#include <memory>
#include <string>
#include <vector>

#include "platform/cloud/document_store.h"
#include "platform/cloud/task.h"
#include "platform/cloud/value.h"

namespace arbook::cloud {

namespace detail {
class AppCore;
}

enum class SetOptions {
    Overwrite,  // the document becomes exactly the sent fields
    MergeAll,   // sent fields replace those of the same name, nested maps merge, other fields stay
};

class DocumentReference {
public:
    DocumentReference() = default;  // no document: SetAsync faults

    const std::string& Id() const { return id_; }
    const std::string& CollectionId() const { return collection_; }
    // "collection/id"
    std::string Path() const { return collection_ + "/" + id_; }

    // Creates the document if it is missing.
    Task<void> SetAsync(ValueMap fields, SetOptions options) const;

    bool operator==(const DocumentReference& o) const {
        return core_ == o.core_ && collection_ == o.collection_ && id_ == o.id_;
    }
    explicit operator bool() const { return core_ != nullptr && !id_.empty(); }

private:
    friend class CollectionReference;
    friend class Query;
    DocumentReference(std::shared_ptr<detail::AppCore> core, std::string collection, std::string id)
        : core_(std::move(core)), collection_(std::move(collection)), id_(std::move(id)) {}
    std::shared_ptr<detail::AppCore> core_;
    std::string collection_;
    std::string id_;
};

class DocumentSnapshot {
public:
    const std::string& Id() const { return reference_.Id(); }
    // Every field as stored.
    const ValueMap& ToDictionary() const { return fields_; }
    const DocumentReference& Reference() const { return reference_; }

private:
    friend class Query;
    DocumentSnapshot(DocumentReference ref, ValueMap fields) : reference_(std::move(ref)), fields_(std::move(fields)) {}
    DocumentReference reference_;
    ValueMap fields_;
};

class QuerySnapshot {
public:
    // In the order of their ids.
    const std::vector<DocumentSnapshot>& Documents() const { return documents_; }
    std::size_t Count() const { return documents_.size(); }

private:
    friend class Query;
    std::vector<DocumentSnapshot> documents_;
};

class Query {
public:
    // A narrower query: also `field` equal to `value`.
    Query WhereEqualTo(std::string field, Value value) const;
    Task<QuerySnapshot> GetSnapshotAsync() const;

    const std::string& CollectionId() const { return collection_; }

protected:
    Query(std::shared_ptr<detail::AppCore> core, std::string collection)
        : core_(std::move(core)), collection_(std::move(collection)) {}
    std::shared_ptr<detail::AppCore> core_;
    std::string collection_;
    std::vector<FieldFilter> filters_;
};

class CollectionReference : public Query {
public:
    const std::string& Id() const { return collection_; }
    // A new document with a generated id (20 letters and digits); nothing is written yet.
    DocumentReference Document() const;
    DocumentReference Document(std::string id) const;

private:
    friend class DocumentDatabase;
    using Query::Query;
};

class DocumentDatabase {
public:
    DocumentDatabase() = default;  // no database: every call faults

    CollectionReference Collection(std::string name) const;
    // Writes accepted locally (the server store was out of reach) and not yet stored; they are sent in
    // order as soon as it answers again, also by a later run of the app.
    std::size_t PendingWrites() const;

    explicit operator bool() const { return core_ != nullptr; }

private:
    friend class App;
    explicit DocumentDatabase(std::shared_ptr<detail::AppCore> core) : core_(std::move(core)) {}
    std::shared_ptr<detail::AppCore> core_;
};

}  // namespace arbook::cloud
