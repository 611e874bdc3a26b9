#include <cstdio>

#include "app/command.h"
#include "platform/core/registry.h"

int main(int argc, char** argv) {
    try {
        return arbook::app::RunCommand(argc, argv);
    } catch (const arbook::RegistrationError& e) {
        // A class registered before its base: the build is wrong, nothing can run.
        std::fprintf(stderr, "arbook: %s\n", e.what());
        return 1;
    }
}
