#pragma once
// The stored form of document fields in the embedded store: a compact binary encoding that keeps every
// value's type exactly (1, 1.0, true and "1" all read back as written), with text and names
// length-prefixed so nothing is escaped or scanned. A leading format byte leaves room for change.
// Values that not every backend can hold (a server database keeps JSON) are refused before anything
// is written, so the rules are the same whichever store sits below.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "platform/cloud/value.h"

namespace arbook::cloud {

// Largest encoded document, and deepest nesting of maps and lists.
inline constexpr std::size_t kMaxDocumentBytes = 1024 * 1024;
inline constexpr int kMaxValueDepth = 20;

// Throws CloudError(InvalidArgument) for a value no store can hold: a double that is not finite,
// text or a field name that is not UTF-8, an empty field name, nesting deeper than kMaxValueDepth,
// or a document larger than kMaxDocumentBytes.
std::string EncodeFields(const ValueMap& fields);
// The same into `out` (replacing what it held), so that a caller can reuse one buffer.
void EncodeFieldsInto(const ValueMap& fields, std::string& out);
// Throws CloudError(DataLoss) for bytes that are not an encoded document.
ValueMap DecodeFields(std::string_view bytes);

// MergeFields (merge.h) done on the stored bytes: writes to `out` exactly what EncodeFields would write
// for the stored fields with `sent` merged in, without building the stored document (its entries that
// the merge leaves alone are copied as they are, and so are values sent exactly as they are stored).
// Throws as DecodeFields does for damaged stored bytes and as EncodeFields does for values no store can
// hold. `out` must not be the string that `stored` views.
void MergeEncodedFields(std::string_view stored, const ValueMap& sent, std::string& out);
// The text of a top-level field of encoded fields, if it is text. Throws as DecodeFields does.
std::optional<std::string_view> EncodedTextField(std::string_view encoded, std::string_view name);

bool IsValidUtf8(std::string_view text);

// JSON for display; never throws (bad text shows as replacement characters).
std::string EncodeValueForDisplay(const Value& value);
// The value as JSON of its own kinds (an integer stays an integer, 1.0 a double), as display and the wire
// show it.
nlohmann::json DisplayJson(const Value& v);

}  // namespace arbook::cloud
