#pragma once
// The fuzz targets: each takes one input as a file of its kind would hold it and must come back
// without a crash, a hang or unbounded memory, whatever the bytes. libFuzzer drives them (fuzz/entry.cpp,
// `./x fuzz`); the regression test replays every input kept in fuzz/regressions/ with the normal build.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace arbook::fuzz {

struct Target {
    const char* name;
    // Where its seeds come from, relative to content/ (a folder, or a file).
    std::vector<const char*> seeds;
    int (*run)(const std::uint8_t* data, std::size_t size);
};

const std::vector<Target>& Targets();
const Target* FindTarget(const std::string& name);

}  // namespace arbook::fuzz
