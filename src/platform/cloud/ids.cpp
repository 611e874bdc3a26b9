/*
 * Makes random ids and tokens, digests and hex text with libsodium. Functions that draw or hash
 * call EnsureSodium first, so callers need no start-up step.
 */
#include "platform/cloud/ids.h"

#include <sodium.h>

#include <stdexcept>

namespace arbook::cloud {

void EnsureSodium() {
    // A local static is initialised once even when threads race. sodium_init returns 0 the first
    // time and 1 if already initialised, so only a negative result is a failure.
    static const bool ok = sodium_init() >= 0;
    if (!ok) throw std::runtime_error("libsodium could not be initialised");
}

std::string GenerateId(std::size_t length) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // 62 letters without the terminator; the limit below is then 256 / 62 * 62 = 248, and bytes
    // 248 to 255 are dropped.
    constexpr unsigned kLetters = sizeof kAlphabet - 1;
    // Bytes from here up would favour the first letters: they are drawn again.
    constexpr unsigned kUniformBelow = 256 / kLetters * kLetters;
    EnsureSodium();
    std::string id;
    id.reserve(length);
    // Each draw from the OS random source is a system call: one draw serves a whole id.
    unsigned char bytes[64];
    while (id.size() < length) {
        randombytes_buf(bytes, sizeof bytes);
        for (unsigned char b : bytes)
            if (b < kUniformBelow && id.size() < length) id += kAlphabet[b % kLetters];
    }
    return id;
}

std::string Hex(std::string_view bytes) {
    // sodium_bin2hex also writes a terminating zero: 32 bytes need 65 characters, and 64 remain
    // after pop_back.
    std::string out(bytes.size() * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    out.pop_back();
    return out;
}

static std::string Hex(const unsigned char* bytes, std::size_t n) {
    return Hex(std::string_view(reinterpret_cast<const char*>(bytes), n));
}

std::string GenerateToken() {
    EnsureSodium();
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    std::string t = Hex(bytes, sizeof bytes);
    // Clears the raw token from the stack; the returned hex text is the caller's to protect.
    sodium_memzero(bytes, sizeof bytes);
    return t;
}

std::string DigestHex(std::string_view secret) {
    EnsureSodium();
    unsigned char out[crypto_generichash_BYTES];
    crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char*>(secret.data()), secret.size(), nullptr, 0);
    return Hex(out, sizeof out);
}

bool ConstantTimeEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    return a.empty() || sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace arbook::cloud
