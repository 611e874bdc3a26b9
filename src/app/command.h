#pragma once
// The arbook command: play, demo, admin.
namespace arbook::app {
int RunCommand(int argc, char** argv);
}
