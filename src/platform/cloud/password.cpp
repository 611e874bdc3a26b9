/*
 * Hashes and checks passwords with argon2id and wipes password text from memory. LimitsOf turns a
 * HashCost into the work and memory limits, used both to make a hash and to tell whether an old
 * one needs making again.
 */
#include "platform/cloud/password.h"

#include <sodium.h>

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
    if (crypto_pwhash_argon2id_str(out, password.data(), password.size(), l.ops, l.mem) != 0)
        throw CloudError(ErrorCode::Internal, "the password could not be hashed (out of memory)");
    return std::string(out);
}

bool VerifyPassword(const std::string& hash, std::string_view password) {
    // Answers false rather than throwing as HashPassword does: no hash can come from a password
    // this long.
    if (password.size() > kMaxPasswordBytes) return false;
    EnsureSodium();
    return crypto_pwhash_argon2id_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

bool NeedsRehash(const std::string& hash, HashCost cost) {
    EnsureSodium();
    Limits l = LimitsOf(cost);
    return crypto_pwhash_argon2id_str_needs_rehash(hash.c_str(), l.ops, l.mem) != 0;
}

Secret& Secret::operator=(Secret&& other) {
    // Without this test, assigning a secret to itself would wipe it.
    if (this != &other) {
        // Wipes before the copy, since the assignment may allocate a new buffer and free the old
        // one with its text.
        Wipe();
        text_ = other.text_;
        other.Wipe();
    }
    return *this;
}

void Secret::Wipe() noexcept {
    if (!text_.empty()) sodium_memzero(text_.data(), text_.size());
    text_.clear();
}

std::size_t CountCharacters(std::string_view text) {
    std::size_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace arbook::cloud
