/*
 * Translates between the app's values and JSON, between error codes and HTTP statuses, and between
 * plain text and percent-encoded segments. Going out, each value is handed to DisplayJson; coming
 * in, JsonToValue and JsonToFields call each other to walk nested input. Input they or ParseBody
 * refuse is thrown as a CloudError with InvalidArgument, which StatusFor maps to 400, while
 * DecodeSegment reports failure by its return value.
 */
#include "platform/cloud_http/wire.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/cloud/value_codec.h"
#include "platform/core/json_lines.h"

namespace arbook::cloud::http {

using json = nlohmann::json;

json ValueToJson(const Value& v) { return DisplayJson(v); }

json FieldsToJson(const ValueMap& fields) {
    // Starting from an object makes an empty map come out as {} and not as null.
    json o = json::object();
    for (const auto& [k, x] : fields) o.emplace(k, DisplayJson(x));
    return o;
}

Value JsonToValue(const json& j) {
    switch (j.type()) {
        case json::value_t::null: return nullptr;
        case json::value_t::boolean: return j.get<bool>();
        case json::value_t::number_integer: return j.get<std::int64_t>();
        // The JSON library's parser gives non-negative integers this type, so a plain 5 lands
        // here. 9223372036854775807 still fits; one more is refused, since the cast would turn it
        // negative.
        case json::value_t::number_unsigned: {
            auto u = j.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                throw CloudError(ErrorCode::InvalidArgument, "an integer beyond 64 bits cannot be stored");
            return static_cast<std::int64_t>(u);
        }
        case json::value_t::number_float: return j.get<double>();
        case json::value_t::string: return j.get<std::string>();
        case json::value_t::object: return JsonToFields(j);
        case json::value_t::array: {
            ValueList list;
            list.reserve(j.size());
            for (const auto& x : j) list.push_back(JsonToValue(x));
            return list;
        }
        default: break;
    }
    // Reached by the library's remaining kinds, binary and discarded, which have no stored form.
    throw CloudError(ErrorCode::InvalidArgument, "a value must be null, true/false, a number, text, an object or a list");
}

ValueMap JsonToFields(const json& j) {
    // Nested objects arrive with their type already checked, so this refuses only what a caller
    // passes in directly.
    if (!j.is_object()) throw CloudError(ErrorCode::InvalidArgument, "\"fields\" must be a JSON object");
    ValueMap fields;
    for (auto it = j.begin(); it != j.end(); ++it) fields.emplace(it.key(), JsonToValue(it.value()));
    return fields;
}

json ParseBody(const std::string& body) {
    json doc;
    std::string error;
    if (!ParseJsonChecked(body, doc, error))
        throw CloudError(ErrorCode::InvalidArgument, "the request body is not acceptable JSON (" + error + ")");
    return doc;
}

std::string ErrorBody(std::string_view code, std::string_view message) {
    json e = {{"error", {{"code", std::string(code)}, {"message", std::string(message)}}}};
    // With the replace handler, invalid UTF-8 in a message becomes a replacement character; the
    // default handler would throw while the error reply is being built.
    return e.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Several codes share a status, such as Unauthenticated and WrongPassword on 401, so the status
// alone can't give the code back; CodeFromName looks at the name first.
int StatusFor(ErrorCode code) {
    switch (code) {
        case ErrorCode::InvalidArgument: return 400;
        case ErrorCode::InvalidSettings: return 400;
        case ErrorCode::InvalidApiKey: return 403;
        case ErrorCode::Unauthenticated: return 401;
        case ErrorCode::PermissionDenied: return 403;
        case ErrorCode::UserNotFound: return 404;
        case ErrorCode::WrongPassword: return 401;
        case ErrorCode::TooManyRequests: return 429;
        case ErrorCode::AlreadyExists: return 409;
        case ErrorCode::Unavailable: return 503;
        case ErrorCode::DataLoss:
        case ErrorCode::Internal:
        case ErrorCode::None: return 500;
    }
    return 500;
}

ErrorCode CodeFromName(std::string_view name, int status) {
    // None is left out of the list, so its name is treated like an unknown one and the status
    // decides.
    for (ErrorCode c : {ErrorCode::InvalidArgument, ErrorCode::InvalidSettings, ErrorCode::InvalidApiKey,
                        ErrorCode::Unauthenticated, ErrorCode::PermissionDenied, ErrorCode::UserNotFound,
                        ErrorCode::WrongPassword, ErrorCode::TooManyRequests, ErrorCode::AlreadyExists,
                        ErrorCode::Unavailable, ErrorCode::DataLoss, ErrorCode::Internal})
        if (name == ErrorCodeName(c)) return c;
    // A refusal the app has no code of its own for (a body too large, a document not found) is a
    // refusal of this very call: it would be refused again.
    if (status == 401) return ErrorCode::Unauthenticated;
    if (status == 403) return ErrorCode::PermissionDenied;
    if (status == 429) return ErrorCode::TooManyRequests;
    // An unknown name with 404 or 413 ends here, while 500, or a status outside the error range,
    // falls through to Unavailable.
    if (status >= 400 && status < 500) return ErrorCode::InvalidArgument;
    return ErrorCode::Unavailable;
}

std::string MessageOf(const CloudError& error) {
    // Searching backwards from position 0 can match only at the very start, so the same words
    // later in the message stay.
    std::string text = error.what();
    std::string prefix = std::string(ErrorCodeName(error.code())) + ": ";
    return text.rfind(prefix, 0) == 0 ? text.substr(prefix.size()) : text;
}

std::string EncodeSegment(std::string_view text) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // The bytes must be unsigned: 0xC3 gives the indexes 12 and 3, hence "%C3", where a signed
    // char would shift to a negative index.
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// Decodes once, so "%2541" becomes "%41". An escaped "/" comes out as a real one, so a path has to
// be split into segments before this call. On false, `out` holds what was decoded up to the bad
// escape.
bool DecodeSegment(std::string_view text, std::string& out, bool plusIsSpace) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += plusIsSpace && text[i] == '+' ? ' ' : text[i];
            continue;
        }
        // Both digits must be there: "%4" has size 2 and fails as 0 + 2 >= 2, while "%41" passes
        // and gives 4 * 16 + 1 = 65, "A".
        if (i + 2 >= text.size()) return false;
        int hi = hex(text[i + 1]), lo = hex(text[i + 2]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return true;
}

}  // namespace arbook::cloud::http
