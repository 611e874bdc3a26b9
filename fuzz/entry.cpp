// libFuzzer's entry for one target, chosen when it is built (ARBOOK_FUZZ_TARGET).
#include <cstdio>
#include <cstdlib>

#include "targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const arbook::fuzz::Target* target = [] {
        const auto* t = arbook::fuzz::FindTarget(ARBOOK_FUZZ_TARGET);
        if (!t) {
            std::fprintf(stderr, "no fuzz target \"%s\"\n", ARBOOK_FUZZ_TARGET);
            std::abort();
        }
        return t;
    }();
    return target->run(data, size);
}
