#include "app/command.h"

int main(int argc, char** argv) { return arbook::app::RunCommand(argc, argv); }
