#pragma once
// The JSON form of documents and errors on the HTTP API, shared by the server and the app's client.
// Values keep their type on the wire: JSON integers are integers, numbers with a fraction or an
// exponent are doubles (a double that is a whole number is written "12.0"), so 1 and 1.0 stay apart.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/cloud/error.h"
#include "platform/cloud/value.h"

namespace arbook::cloud::http {

// The largest request or response body either side accepts.
inline constexpr std::size_t kMaxBodyBytes = 1024 * 1024;

nlohmann::json FieldsToJson(const ValueMap& fields);
nlohmann::json ValueToJson(const Value& value);
// Throws CloudError(InvalidArgument) for what is not a JSON object of fields, or a number that no
// field can hold (an integer beyond 64 bits).
ValueMap JsonToFields(const nlohmann::json& json);
Value JsonToValue(const nlohmann::json& json);

// A body read through the hardened reader (nesting and numbers limited); throws InvalidArgument.
nlohmann::json ParseBody(const std::string& body);

// {"error": {"code": "...", "message": "..."}}
std::string ErrorBody(std::string_view code, std::string_view message);
// The HTTP status for a failure of the service.
int StatusFor(ErrorCode code);
// An error code from its name on the wire; `status` decides for a name this build does not know.
ErrorCode CodeFromName(std::string_view name, int status);
// The message of a CloudError without its "code: " prefix.
std::string MessageOf(const CloudError& error);

// Percent-encoding and -decoding of one path or query segment.
std::string EncodeSegment(std::string_view text);
// False for a malformed escape. In a query, "+" stands for a space; in a path it is itself.
bool DecodeSegment(std::string_view text, std::string& out, bool plusIsSpace = false);

}  // namespace arbook::cloud::http
