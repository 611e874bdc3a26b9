/*
 * Parses one subcommand, opens the portal for the chosen app instance and carries out that
 * request. Results go to io.out, prompts and errors to io.err, so a redirected listing stays free
 * of both. The short RunAdmin binds the standard streams and hands over to the one taking an
 * AdminIo, which does the work. The folder options must be applied before the settings are loaded.
 * An exception after parsing becomes one line of text and exit code 1.
 */
#include "app/admin.h"

#include <termios.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <ctime>
#include <iostream>
#include <string>

#include "platform/cloud/error.h"
#include "platform/cloud/portal.h"
#include "platform/cloud/settings.h"
#include "platform/core/paths.h"

namespace arbook::app {
namespace {

using cloud::Secret;

// Turns terminal echo off for its lifetime.
class NoEcho {
public:
    NoEcho() {
        // Fails when standard input is not a terminal; active_ then stays false and the destructor
        // changes nothing.
        if (tcgetattr(STDIN_FILENO, &saved_) != 0) return;
        termios quiet = saved_;
        // Only the echo bit is cleared. Line mode stays on, so backspace still works and input
        // still arrives by the line.
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        // TCSAFLUSH discards input typed but not yet read, so keys pressed before the prompt don't
        // end up in the password.
        active_ = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
    }
    // Also runs when a throw leaves the scope, so the terminal gets its echo back on failure too.
    ~NoEcho() {
        if (active_) tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
    }

private:
    termios saved_{};
    bool active_ = false;
};

// False only if no line could be read. An empty line counts as read and gives an empty secret, and
// a last line without a newline is accepted.
bool ReadLine(AdminIo& io, Secret& out) {
    std::string line;
    if (!std::getline(io.in, line)) return false;
    // Input with CRLF line ends leaves a carriage return behind: "abc\r" becomes "abc".
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out = Secret(std::move(line));
    return true;
}

// The new password: one line of standard input, or typed twice at a terminal.
Secret ReadNewPassword(AdminIo& io) {
    Secret first;
    if (!io.terminal) {
        if (!ReadLine(io, first)) throw cloud::CloudError(cloud::ErrorCode::InvalidArgument, "no password on standard input");
        return first;
    }
    Secret second;
    {
        // The inner block bounds the silence: echo is back before the two entries are compared.
        NoEcho quiet;
        io.err << "Password: " << std::flush;
        bool ok = ReadLine(io, first);
        // The leading newline stands in for the Enter key, which was not echoed.
        io.err << "\nRepeat password: " << std::flush;
        // If the first read failed, the second is not tried, and the error is thrown after the
        // closing newline.
        ok = ok && ReadLine(io, second);
        io.err << "\n";
        if (!ok) throw cloud::CloudError(cloud::ErrorCode::InvalidArgument, "no password was typed");
    }
    if (first.view() != second.view())
        throw cloud::CloudError(cloud::ErrorCode::InvalidArgument, "the two passwords differ");
    return first;
}

// Milliseconds since the epoch as UTC text, with the part below a second dropped: 1500 gives
// "1970-01-01 00:00:01Z".
std::string Date(std::int64_t ms) {
    std::time_t t = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%SZ", &tm);
    return buf;
}

// "1 parent", "2 parents": the closing line of a listing.
std::string Counted(std::size_t n, const char* one, const char* many) {
    // Zero takes the plural: "0 parents".
    return std::to_string(n) + " " + (n == 1 ? one : many) + "\n";
}

}  // namespace

int RunAdmin(int argc, char** argv) {
    // Only the input side decides about prompting, so redirecting the output keeps the typed,
    // echo-free entry.
    return RunAdmin(argc, argv, AdminIo{std::cin, std::cout, std::cerr, isatty(STDIN_FILENO) == 1});
}

int RunAdmin(int argc, char** argv, AdminIo io) {
    CLI::App cli("Manage parent accounts and children in the cloud store (the parent portal's side).", "arbook admin");
    // Lets the shared options follow the subcommand too, as in "list-parents --data DIR".
    cli.fallthrough();
    std::string dataDir, contentDir, appName = "Secondary";
    cli.add_option("--data", dataDir, "data folder (holds the store)");
    cli.add_option("--content", contentDir, "content folder (holds cloud/settings.json)");
    cli.add_option("--app", appName, "app instance of the cloud settings whose project is managed")->capture_default_str();

    // The subcommands share these two variables, which works because exactly one subcommand is
    // accepted per run.
    std::string email, nick;
    auto* createParent = cli.add_subcommand("create-parent", "create a parent account (password from stdin or typed)");
    createParent->add_option("EMAIL", email)->required();
    auto* addChild = cli.add_subcommand("add-child", "add a child to a parent");
    addChild->add_option("EMAIL", email)->required();
    addChild->add_option("NICK", nick)->required();
    auto* listParents = cli.add_subcommand("list-parents", "list the parent accounts");
    auto* listChildren = cli.add_subcommand("list-children", "list a parent's children");
    listChildren->add_option("EMAIL", email)->required();
    auto* listProgress = cli.add_subcommand("list-progress", "list the progress documents of a parent's children");
    listProgress->add_option("EMAIL", email)->required();
    auto* resetPassword = cli.add_subcommand("reset-password", "set a new password (ends the account's sign-ins)");
    resetPassword->add_option("EMAIL", email)->required();
    cli.require_subcommand(1);

    try {
        cli.parse(argc, argv);  // argv[0], "admin", stands as the program name
    } catch (const CLI::ParseError& e) {
        // Help requests arrive here as well: CLI11 throws for them, and exit() prints the text and
        // returns 0 for help or an error code otherwise.
        return cli.exit(e, io.out, io.err);
    }

    // An option left out keeps the folder that Paths already has.
    if (!dataDir.empty()) Paths::SetData(dataDir);
    if (!contentDir.empty()) Paths::SetContent(contentDir);

    try {
        auto settings = cloud::CloudSettings::Load();
        auto portal = cloud::Portal::Open(settings, appName);
        if (createParent->parsed()) {
            // Asked for after the portal has opened, so a settings or store error shows up before
            // anything is typed.
            Secret password = ReadNewPassword(io);
            auto account = portal->CreateParent(email, password);
            io.out << "Created parent " << account.email << " (user id " << account.userId << ")\n";
        } else if (addChild->parsed()) {
            auto child = portal->AddChild(email, nick);
            io.out << "Added child \"" << nick << "\" (child id " << child.id << ") to " << email << "\n";
        } else if (listParents->parsed()) {
            auto parents = portal->Parents();
            for (const auto& p : parents)
                io.out << p.email << "\t" << p.userId << "\tcreated " << Date(p.createdMs) << "\n";
            io.out << Counted(parents.size(), "parent", "parents");
        } else if (listChildren->parsed()) {
            auto children = portal->Children(email);
            for (const auto& c : children) {
                // A child document without the field is still listed and counted, with a
                // placeholder for the name.
                auto it = c.fields.find("ChildNick");
                io.out << c.id << "\t" << (it == c.fields.end() ? "(no nickname)" : it->second.ToText()) << "\n";
            }
            io.out << Counted(children.size(), "child", "children");
        } else if (listProgress->parsed()) {
            // One count runs across both collections: 2 documents in the first and 3 in the second
            // end in "5 progress documents".
            std::size_t n = 0;
            for (const char* collection : {"AppProgress", "AppExpProgress"}) {
                for (const auto& d : portal->Documents(collection, email)) {
                    io.out << collection << "\t" << d.id << "\t" << cloud::ToJson(d.fields) << "\n";
                    ++n;
                }
            }
            io.out << Counted(n, "progress document", "progress documents");
        } else if (resetPassword->parsed()) {
            Secret password = ReadNewPassword(io);
            portal->ResetPassword(email, password);
            io.out << "Password of " << email << " reset; its sign-ins on devices have ended\n";
        }
    } catch (const std::exception& e) {
        io.err << "arbook admin: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace arbook::app
