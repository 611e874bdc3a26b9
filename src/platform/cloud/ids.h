#pragma once
// Random ids and secrets from the operating system's random source (libsodium).
#include <cstddef>
#include <string>
#include <string_view>

namespace arbook::cloud {

inline constexpr std::size_t kDocumentIdLength = 20;
inline constexpr std::size_t kUserIdLength = 28;

// Letters and digits, uniformly drawn: 20 characters carry about 119 bits.
std::string GenerateId(std::size_t length = kDocumentIdLength);
// A 256-bit secret as 64 hex digits (session tokens).
std::string GenerateToken();
// An unkeyed BLAKE2b-256 digest in hex: what the store keeps of session tokens and API keys.
std::string DigestHex(std::string_view secret);
// Lower-case hex digits of the bytes.
std::string Hex(std::string_view bytes);
// Comparison that takes the same time wherever the texts differ.
bool ConstantTimeEquals(std::string_view a, std::string_view b);

// Makes sure libsodium is initialised; safe from any thread, throws if it cannot start.
void EnsureSodium();

}  // namespace arbook::cloud
