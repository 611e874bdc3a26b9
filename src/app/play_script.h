#pragma once
// The timed input of `arbook play --script FILE` (format in docs/play.md).
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/play_start.h"

namespace arbook::app {

struct PlayAction {
    float at = 0;
    std::string kind;
    nlohmann::json data;
    std::string file;  // the script it was written in (an included one, too)
    int line = 0;
};

struct PlayScript {
    std::string file;
    std::vector<PlayAction> actions;  // by time, file order kept for equal times
    std::size_t next = 0;
    // The top script's "start" (an included script's is not read).
    PlayStart start;

    // Read and check a script; false with "file:line: reason". An "include" of another script (a plain
    // file name in the same folder) adds its actions there, later by the include's time.
    bool Load(const std::string& path, std::string& error);
    bool Parse(const std::string& text, const std::string& label, std::string& error);
    // Run every action due by game time `now`.
    void RunDue(float now);
    std::size_t Remaining() const { return actions.size() - next; }

private:
    std::size_t read_ = 0;  // actions read so far, includes and their actions too
    bool Add(const std::string& text, const std::string& label, float shift, std::vector<std::string>& including,
             std::string& error);
};

}  // namespace arbook::app
