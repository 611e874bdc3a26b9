#pragma once
// JSON parsing that remembers the line of every value, so that scene-data errors can say "file:line".
#include <string>
#include <unordered_map>

#include <nlohmann/json.hpp>

namespace arbook {

struct JsonWithLines {
    nlohmann::json root;
    // JSON pointer ("/objects/0/name") to the 1-based line where the value starts.
    std::unordered_map<std::string, int> lines;
};

// False with "line N: what is wrong" on a syntax error or a duplicate key.
// Without trackLines the line map stays empty (faster; errors still name their line).
bool ParseJsonWithLines(const std::string& text, JsonWithLines& out, std::string& error, bool trackLines = true);

}  // namespace arbook
