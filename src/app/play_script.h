#pragma once
// The timed input of `arbook play --script FILE` (format in docs/play.md).
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace arbook::app {

struct PlayAction {
    float at = 0;
    std::string kind;
    nlohmann::json data;
    int line = 0;
};

struct PlayScript {
    std::string file;
    std::vector<PlayAction> actions;  // by time, file order kept for equal times
    std::size_t next = 0;

    // Read and check a script; false with "file:line: reason".
    bool Load(const std::string& path, std::string& error);
    bool Parse(const std::string& text, const std::string& label, std::string& error);
    // Run every action due by game time `now`.
    void RunDue(float now);
    std::size_t Remaining() const { return actions.size() - next; }
};

}  // namespace arbook::app
