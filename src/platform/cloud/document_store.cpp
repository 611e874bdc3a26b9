/*
 * Matches documents against filters, and builds the encoded and the conditional document calls
 * from the store's plain reads and writes, converting between bytes and field maps on the way.
 */
#include "platform/cloud/document_store.h"

#include "platform/cloud/value_codec.h"

namespace arbook::cloud {

bool MatchesAll(const ValueMap& fields, const std::vector<FieldFilter>& filters) {
    // Every filter must hold, so an empty list matches any document; a missing field fails its
    // filter.
    for (const auto& f : filters) {
        auto it = fields.find(f.field);
        if (it == fields.end() || it->second != f.value) return false;
    }
    return true;
}

bool DocumentStore::GetEncodedDocument(const std::string& collection, const std::string& id, std::string& body) {
    auto fields = GetDocument(collection, id);
    // With no document, body keeps its earlier content, so callers must look at the result first.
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
        // The whole document must equal the expected one: expecting {A: 1} when {A: 1, B: 2} is
        // stored gives false. An ended session leaves user empty, which differs from any owner,
        // even an empty string. Check and write share one transaction, so no other write can come
        // between them.
        if (!stored || *stored != expected || user != owner) return false;
        Put(*this, writeId, collection, id, owner, fields);
        return true;
    });
}

}  // namespace arbook::cloud
