#pragma once
// Runs the built arbook command and collects what it prints and its exit code.
#include <sys/wait.h>

#include <csignal>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace arbook::testing {

struct CommandResult {
    int exitCode = -1;
    std::string output;  // standard output and standard error
    bool Has(const std::string& text) const { return output.find(text) != std::string::npos; }
    int Count(const std::string& text) const {
        int n = 0;
        for (std::size_t p = output.find(text); p != std::string::npos; p = output.find(text, p + 1)) ++n;
        return n;
    }
};

inline void AppendQuoted(std::ostringstream& out, const std::string& s) {
    out << '\'';
    for (char c : s) {
        if (c == '\'') out << "'\\''";
        else out << c;
    }
    out << '\'';
}

// One shell command line, its standard output and error together.
inline CommandResult RunShellLine(const std::string& commandLine) {
    const std::string cmd = commandLine + " 2>&1";
    CommandResult r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    std::size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
    int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}

// Any program with these arguments, each quoted.
inline CommandResult RunCommand(const std::vector<std::string>& args) {
    std::ostringstream line;
    for (const auto& a : args) {
        AppendQuoted(line, a);
        line << ' ';
    }
    return RunShellLine(line.str());
}

// args are passed through a shell here, quoted one by one (test code only). With `dir`, the command runs in
// that folder; `env` adds variables to its environment; `shellPrefix` runs first in that shell (a umask, a
// limit).
inline CommandResult RunArbookIn(const std::string& dir, const std::vector<std::pair<std::string, std::string>>& env,
                                 const std::vector<std::string>& args, const std::string& stdinText = "",
                                 const std::string& shellPrefix = "") {
    std::ostringstream line;
    line << shellPrefix;
    if (!dir.empty()) {
        line << "cd ";
        AppendQuoted(line, dir);
        line << " && ";
    }
    if (!stdinText.empty()) {
        line << "printf '%s' ";
        AppendQuoted(line, stdinText);
        line << " | ";
    }
    for (const auto& [name, value] : env) {
        line << name << '=';
        AppendQuoted(line, value);
        line << ' ';
    }
    AppendQuoted(line, ARBOOK_BIN);
    for (const auto& a : args) {
        line << ' ';
        AppendQuoted(line, a);
    }
    return RunShellLine(line.str());
}

inline CommandResult RunArbook(const std::vector<std::string>& args, const std::string& stdinText = "",
                               const std::string& shellPrefix = "") {
    return RunArbookIn("", {}, args, stdinText, shellPrefix);
}

// `arbook play`, headless in steps of 0.02 s, from the repository's content: a scene run with a script of
// content/scripts for some seconds, its final state dumped to `dump`.
inline CommandResult PlayContentScript(const std::string& dataDir, const std::string& scene, const std::string& script,
                                       float seconds, const std::string& dump) {
    return RunArbook({"play", "--content", ARBOOK_CONTENT_DIR, "--data", dataDir, "--scene", scene, "--headless", "--dt",
                      "0.02", "--seconds", std::to_string(seconds), "--script",
                      std::string(ARBOOK_CONTENT_DIR) + "/scripts/" + script, "--dump", dump});
}

// A program (args[0], found on PATH) started in the background, its standard output and error in `log`.
inline pid_t SpawnLogged(std::vector<std::string> args, const std::string& log) {
    std::fflush(stdout);  // nothing buffered is written twice
    pid_t pid = fork();
    if (pid == 0) {
        FILE* out = std::freopen(log.c_str(), "w", stdout);
        (void)out;
        dup2(STDOUT_FILENO, STDERR_FILENO);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

// Stops a program started by SpawnLogged (if it still runs) and waits for it, so no test leaves one behind.
inline void StopSpawned(pid_t& pid) {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

inline nlohmann::json ReadJsonFile(const std::string& path) {
    std::ifstream in(path);
    return nlohmann::json::parse(in, nullptr, false);
}

// An object of a dumped scene (`--dump`) by name, depth first among `objects` and their children.
inline const nlohmann::json* FindDumpedObject(const nlohmann::json& objects, const std::string& name) {
    for (const auto& o : objects) {
        if (o["name"] == name) return &o;
        if (o.contains("children"))
            if (const nlohmann::json* r = FindDumpedObject(o["children"], name)) return r;
    }
    return nullptr;
}

inline void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

}  // namespace arbook::testing
