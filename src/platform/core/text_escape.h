#pragma once
// Raw input bytes quoted in messages: valid UTF-8 passes through, anything else becomes "\xNN", so a
// damaged file cannot put broken text into the log or an error.
#include <string>
#include <string_view>

namespace arbook {

std::string EscapeBytes(std::string_view text);
bool IsValidUtf8(std::string_view text);

}  // namespace arbook
