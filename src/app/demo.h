#pragma once
namespace arbook::app {
// `arbook demo`: the scripted tour that shows a fresh machine what arbook does.
int RunDemo(int argc, char** argv);
}
