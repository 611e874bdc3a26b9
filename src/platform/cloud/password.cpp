/*
 * Turns passwords into argon2id text hashes and checks them in two ways. VerifyPassword needs the
 * whole stored hash. The other route cuts a hash down with HashSettings, feeds that text to
 * HashWithSettings and leaves the comparison to the caller. An overlong password makes
 * HashPassword throw, while the checking functions answer false or empty.
 */
#include "platform/cloud/password.h"

#include <sodium.h>

#include <cstdio>

#include "platform/cloud/error.h"
#include "platform/cloud/ids.h"

namespace arbook::cloud {
namespace {

struct Limits {
    unsigned long long ops;
    std::size_t mem;
};

Limits LimitsOf(HashCost cost) {
    if (cost == HashCost::TestOnly) return {crypto_pwhash_argon2id_OPSLIMIT_MIN, crypto_pwhash_argon2id_MEMLIMIT_MIN};
    return {crypto_pwhash_argon2id_OPSLIMIT_INTERACTIVE, crypto_pwhash_argon2id_MEMLIMIT_INTERACTIVE};
}

}  // namespace

void CheckPasswordSize(std::string_view password) {
    if (password.size() > kMaxPasswordBytes)
        throw CloudError(ErrorCode::InvalidArgument,
                         "The password is too long (more than " + std::to_string(kMaxPasswordBytes) + " bytes).");
}

std::string HashPassword(std::string_view password, HashCost cost) {
    CheckPasswordSize(password);
    EnsureSodium();
    Limits l = LimitsOf(cost);
    char out[crypto_pwhash_argon2id_STRBYTES];
    // Draws a fresh salt on each call, so hashing one password twice gives two different texts.
    if (crypto_pwhash_argon2id_str(out, password.data(), password.size(), l.ops, l.mem) != 0)
        throw CloudError(ErrorCode::Internal, "the password could not be hashed (out of memory)");
    return std::string(out);
}

bool VerifyPassword(const std::string& hash, std::string_view password) {
    if (password.size() > kMaxPasswordBytes) return false;
    EnsureSodium();
    return crypto_pwhash_argon2id_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

bool NeedsRehash(const std::string& hash, HashCost cost) {
    EnsureSodium();
    Limits l = LimitsOf(cost);
    // Also true for a hash libsodium cannot parse, since it answers -1 then.
    return crypto_pwhash_argon2id_str_needs_rehash(hash.c_str(), l.ops, l.mem) != 0;
}

std::string HashSettings(const std::string& hash) {
    auto last = hash.rfind('$');
    if (last == std::string::npos || last + 1 == hash.size()) return {};
    // Keeps the closing '$', which HashWithSettings insists on: "...$salt$digest" becomes
    // "...$salt$".
    return hash.substr(0, last + 1);
}

std::string HashWithSettings(std::string_view settings, std::string_view password) {
    if (password.size() > kMaxPasswordBytes) return {};
    EnsureSodium();
    // The form libsodium writes: $argon2id$v=19$m=<KiB>,t=<passes>,p=1$<salt>$ (base64 without padding).
    static constexpr std::string_view kPrefix = "$argon2id$v=19$m=";
    // The prefix test comes first, so back() is not reached with empty settings.
    if (settings.substr(0, kPrefix.size()) != kPrefix || settings.back() != '$') return {};
    unsigned long long memKiB = 0, passes = 0;
    unsigned parallelism = 0;
    int saltAt = 0;
    const std::string params(settings.substr(kPrefix.size()));
    // sscanf returns 3 even if the '$' after p is missing; saltAt then stays 0. For
    // "65536,t=2,p=1$" it becomes 14, where the salt starts. The memory bound also keeps memKiB *
    // 1024 from overflowing.
    if (std::sscanf(params.c_str(), "%llu,t=%llu,p=%u$%n", &memKiB, &passes, &parallelism, &saltAt) != 3 ||
        saltAt == 0 || parallelism != 1 || memKiB == 0 || passes == 0 ||
        memKiB > crypto_pwhash_argon2id_MEMLIMIT_MAX / 1024 || passes > crypto_pwhash_argon2id_OPSLIMIT_MAX)
        return {};
    // The final -1 drops the closing '$'. With no salt at all the count wraps, substr gives an
    // empty text, and the length check below refuses it.
    const std::string salt64 = params.substr(static_cast<std::size_t>(saltAt), params.size() - saltAt - 1);
    unsigned char salt[crypto_pwhash_argon2id_SALTBYTES];
    std::size_t saltLength = 0;
    if (sodium_base642bin(salt, sizeof salt, salt64.data(), salt64.size(), nullptr, &saltLength, nullptr,
                          sodium_base64_VARIANT_ORIGINAL_NO_PADDING) != 0 ||
        saltLength != sizeof salt)
        return {};
    unsigned char out[32];
    if (crypto_pwhash_argon2id(out, sizeof out, password.data(), password.size(), salt, passes,
                               static_cast<std::size_t>(memKiB * 1024), crypto_pwhash_argon2id_ALG_ARGON2ID13) != 0)
        return {};
    char out64[sodium_base64_ENCODED_LEN(sizeof out, sodium_base64_VARIANT_ORIGINAL_NO_PADDING)];
    sodium_bin2base64(out64, sizeof out64, out, sizeof out, sodium_base64_VARIANT_ORIGINAL_NO_PADDING);
    sodium_memzero(out, sizeof out);
    return std::string(settings) + out64;
}

Secret& Secret::operator=(Secret&& other) {
    // Without this test, a self-move would wipe the text before copying it.
    if (this != &other) {
        Wipe();
        text_ = other.text_;
        other.Wipe();
    }
    return *this;
}

void Secret::Wipe() noexcept {
    // Must precede clear(), which sets the size to 0 and may leave the bytes in the buffer.
    if (!text_.empty()) sodium_memzero(text_.data(), text_.size());
    text_.clear();
}

std::size_t CountCharacters(std::string_view text) {
    std::size_t n = 0;
    // Continuation bytes (10xxxxxx) are skipped: "é" is C3 A9 and counts once. Malformed UTF-8 is
    // not rejected here.
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace arbook::cloud
