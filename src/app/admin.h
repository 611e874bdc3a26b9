#pragma once
// `arbook admin`: the parent portal's side, outside the app. Creates parent accounts, adds children,
// lists parents, children and progress documents, resets passwords. Passwords are never taken from
// the command line: they are read from standard input (one line) when it is not a terminal, else
// typed twice without echo.
#include <iosfwd>

namespace arbook::app {

// argv[0] is "admin".
int RunAdmin(int argc, char** argv);

struct AdminIo {
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
    bool terminal;  // `in` is a terminal: prompt, and turn echo off while a password is typed
};
int RunAdmin(int argc, char** argv, AdminIo io);

}  // namespace arbook::app
