#pragma once
// `arbook tracker build --out FILE PAGE.png:NAME:WIDTH_M ...`: build a tracker data file from page pictures.
namespace arbook::app {

// Exit codes: 0 built, 1 a page was refused or the file could not be written, 2 bad arguments.
int RunTracker(int argc, char** argv);

}  // namespace arbook::app
