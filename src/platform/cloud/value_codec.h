#pragma once
// The stored form of document fields: JSON text that keeps every value's type (integers stay
// integers, doubles keep their fraction mark, so 1 and 1.0 read back as they were written).
// Values a store cannot hold exactly are refused before anything is written.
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
// Throws CloudError(DataLoss) for text that is not an encoded document.
ValueMap DecodeFields(std::string_view text);

bool IsValidUtf8(std::string_view text);

// JSON for display; never throws (bad text shows as replacement characters).
std::string EncodeValueForDisplay(const Value& value);

}  // namespace arbook::cloud
