#include "app/command.h"

#include <cstdio>

namespace arbook::app {
int RunCommand(int, char**) {
    std::puts("usage: arbook play|demo|admin");
    return 2;
}
}  // namespace arbook::app
