/*
 * Tests text for well-formed UTF-8 and rewrites the bytes that break it as hex escapes. Both
 * public functions walk the text through SequenceAt, which returns how far to step, with 0 marking
 * a bad byte.
 */
#include "platform/core/text_escape.h"

namespace arbook {
namespace {
// Length of the well-formed UTF-8 sequence at text[i], or 0 when the byte there starts none.
std::size_t SequenceAt(std::string_view text, std::size_t i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) return 1;
    std::size_t n = 0;
    // Bounds for the second byte only; later ones span 0x80 to 0xBF. Narrowing them rejects
    // overlong forms and values above U+10FFFF: E0 80 80 fails because 0x80 is below 0xA0.
    unsigned char lo = 0x80, hi = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) n = 2;
    else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        if (b == 0xE0) lo = 0xA0;
        if (b == 0xED) hi = 0x9F;  // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        if (b == 0xF0) lo = 0x90;
        if (b == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    if (i + n > text.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        const auto c = static_cast<unsigned char>(text[i + k]);
        if (c < (k == 1 ? lo : 0x80) || c > (k == 1 ? hi : 0xBF)) return 0;
    }
    return n;
}
}  // namespace

bool IsValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = SequenceAt(text, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string EscapeBytes(std::string_view text) {
    if (IsValidUtf8(text)) return std::string(text);
    static const char* kHex = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() + 16);
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = SequenceAt(text, i);
        if (n > 0) {
            out.append(text.substr(i, n));
            i += n;
            continue;
        }
        // Consumes a single byte, so decoding resumes right after it: for 0xC3 followed by "A",
        // the output is the four characters \xc3 and then the A unchanged.
        const auto b = static_cast<unsigned char>(text[i++]);
        out += "\\x";
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}

}  // namespace arbook
