#pragma once
// Password hashes: argon2id through libsodium, in its self-describing text form (the cost travels
// with each hash, so hashes made at one cost still verify after the cost changes).
#include <cstddef>
#include <string>
#include <string_view>

namespace arbook::cloud {

// Longest password accepted anywhere; longer ones are refused before any hashing.
inline constexpr std::size_t kMaxPasswordBytes = 1024;
// Shortest password a new account may get (the app's sign-in form asks for the same).
inline constexpr std::size_t kMinPasswordChars = 8;

enum class HashCost {
    Interactive,  // libsodium's interactive limits: the cost of every real account
    TestOnly,     // the library minimum; only when test settings ask for it explicitly
};

// Throws CloudError(InvalidArgument) for a password longer than kMaxPasswordBytes.
void CheckPasswordSize(std::string_view password);

// Throws as CheckPasswordSize does, and CloudError(Internal) if hashing fails (out of memory).
std::string HashPassword(std::string_view password, HashCost cost);
// False for a wrong password or a malformed hash.
bool VerifyPassword(const std::string& hash, std::string_view password);
// True if the hash was made at another cost than `cost` asks for.
bool NeedsRehash(const std::string& hash, HashCost cost);

// A hash without its last part: the algorithm, the cost and the salt. A store that keeps hashes out of
// its callers' reach hands out only these, and compares what HashWithSettings makes of them with the
// hash it keeps. Empty for a malformed hash.
std::string HashSettings(const std::string& hash);
// The hash of `password` with these settings, in the same text form: equal to the stored hash exactly
// when the password is right. Empty for malformed settings (never equal to a stored hash).
std::string HashWithSettings(std::string_view settings, std::string_view password);

// A password in memory: move-only, wiped when it goes.
class Secret {
public:
    Secret() = default;
    explicit Secret(std::string text) : text_(std::move(text)) {}
    // Copies then wipes the source: a moved short string would leave its bytes behind.
    Secret(Secret&& other) : text_(other.text_) { other.Wipe(); }
    Secret& operator=(Secret&& other);
    Secret(const Secret&) = delete;
    Secret& operator=(const Secret&) = delete;
    ~Secret() { Wipe(); }
    std::string_view view() const { return text_; }
    std::size_t size() const { return text_.size(); }
    bool empty() const { return text_.empty(); }
    void Wipe() noexcept;

private:
    std::string text_;
};

// Counts UTF-8 code points (for the minimum length).
std::size_t CountCharacters(std::string_view text);

}  // namespace arbook::cloud
