#pragma once
// Headless Chromium for the browser tests, driven over the DevTools protocol (a WebSocket, Boost.Beast;
// messages in JSON). The browser is Debian's `chromium` on PATH (or $ARBOOK_CHROMIUM), started with a
// fresh profile, WebGL 2 drawn by SwiftShader; it runs in a process group of its own, ended as a whole
// when the client goes. Chromium::Start returns null with the reason when the browser cannot start, for
// the test to skip:
//
//   std::string why;
//   auto browser = Chromium::Start(why);
//   if (!browser) GTEST_SKIP() << why;
//   browser->Navigate(url);
//   browser->Tap(10, 10);
//   EXPECT_EQ(browser->Evaluate("document.title"), "tapped");
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/core/detail/base64.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/render/color32.h"
#include "platform/render/png_codec.h"

namespace arbook::testing {

struct ConsoleMessage {
    std::string type;  // "log", "error", ... of console calls; the level of a browser log entry; "exception"
    std::string text;
};

struct BrowserScreenshot {
    int width = 0, height = 0;
    std::vector<Color32> pixels;  // rows from the bottom up, as the PNG reader gives them
    // The pixel at (x, y) counted from the top left, as the page's CSS pixels at a scale of 1.
    Color32 At(int x, int y) const { return pixels[static_cast<std::size_t>(height - 1 - y) * width + x]; }
};

class Chromium {
public:
    using Clock = std::chrono::steady_clock;
    using json = nlohmann::json;

    // The browser, started with a page of `width` x `height` CSS pixels; null with one line in `why` when it
    // is not installed or does not start.
    static std::unique_ptr<Chromium> Start(std::string& why, int width = 800, int height = 600) {
        std::string binary = FindBinary();
        if (binary.empty()) {
            const char* env = std::getenv("ARBOOK_CHROMIUM");
            why = env && *env ? std::string("$ARBOOK_CHROMIUM (") + env + ") is not a program"
                              : "no chromium on PATH (Debian's chromium package, or $ARBOOK_CHROMIUM)";
            return nullptr;
        }
        std::unique_ptr<Chromium> c(new Chromium());
        try {
            c->Launch(binary, width, height);
            c->Attach();
            c->SetViewport(width, height);
        } catch (const std::exception& e) {
            why = std::string("chromium cannot start: ") + e.what();
            return nullptr;
        }
        return c;
    }

    ~Chromium() { Shutdown(); }
    Chromium(const Chromium&) = delete;
    Chromium& operator=(const Chromium&) = delete;

    // A DevTools command on the page (or on the browser with `onBrowser`); throws std::runtime_error with the
    // protocol's message when it fails or does not answer in time.
    json Call(const std::string& method, json params = json::object(), bool onBrowser = false,
              std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        const int id = ++nextId_;
        json message = {{"id", id}, {"method", method}, {"params", std::move(params)}};
        if (!onBrowser) message["sessionId"] = session_;
        ws_->write(boost::asio::buffer(message.dump()));
        const auto until = Clock::now() + timeout;
        for (;;) {
            json m = ReadMessage(until, method);
            if (m.value("id", 0) != id) {
                OnEvent(m);
                continue;
            }
            if (m.contains("error"))
                throw std::runtime_error(method + ": " + m["error"].value("message", m["error"].dump()));
            return m.value("result", json::object());
        }
    }

    // Goes to `url` and waits for the page's load event.
    void Navigate(const std::string& url, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        loaded_ = false;
        json r = Call("Page.navigate", {{"url", url}});
        if (!r.value("errorText", "").empty())
            throw std::runtime_error("cannot open " + url + ": " + r["errorText"].get<std::string>());
        if (!PumpUntil([&] { return loaded_; }, timeout))
            throw std::runtime_error("the page " + url + " did not load in time");
    }

    // The value of a JavaScript expression (a promise is awaited); throws with the page's error text.
    json Evaluate(const std::string& expression) {
        json r = Call("Runtime.evaluate",
                      {{"expression", expression}, {"returnByValue", true}, {"awaitPromise", true}});
        if (r.contains("exceptionDetails")) {
            const json& d = r["exceptionDetails"];
            std::string text = d.contains("exception") ? d["exception"].value("description", "") : "";
            throw std::runtime_error("the page threw: " + (text.empty() ? d.value("text", d.dump()) : text));
        }
        return r["result"].value("value", json());
    }

    // What the page wrote to its console and the browser logged for it, in order.
    const std::vector<ConsoleMessage>& Console() const { return console_; }
    // Waits for a console message containing `text`; false when none came in time.
    bool WaitForConsole(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        auto seen = [&] {
            for (const auto& m : console_)
                if (m.text.find(text) != std::string::npos) return true;
            return false;
        };
        return PumpUntil(seen, timeout);
    }

    BrowserScreenshot Screenshot() {
        json r = Call("Page.captureScreenshot", {{"format", "png"}});
        const std::string data = r.value("data", "");
        std::vector<std::uint8_t> bytes(boost::beast::detail::base64::decoded_size(data.size()));
        bytes.resize(boost::beast::detail::base64::decode(bytes.data(), data.data(), data.size()).first);
        BrowserScreenshot shot;
        std::string error;
        if (!png::Decode(bytes, 8192, shot.width, shot.height, shot.pixels, error))
            throw std::runtime_error("the screenshot is not a PNG: " + error);
        return shot;
    }

    // The page's size in CSS pixels, as a phone's (touch events, a mobile viewport).
    void SetViewport(int width, int height, double scale = 1.0, bool mobile = true) {
        Call("Emulation.setDeviceMetricsOverride",
             {{"width", width}, {"height", height}, {"deviceScaleFactor", scale}, {"mobile", mobile}});
        Call("Emulation.setTouchEmulationEnabled", {{"enabled", true}, {"maxTouchPoints", 5}});
    }

    // A finger down and up at (x, y), in CSS pixels from the page's top left.
    void Tap(double x, double y) {
        Call("Input.dispatchTouchEvent",
             {{"type", "touchStart"}, {"touchPoints", json::array({{{"x", x}, {"y", y}}})}});
        Call("Input.dispatchTouchEvent", {{"type", "touchEnd"}, {"touchPoints", json::array()}});
    }

    // A left click at (x, y).
    void Click(double x, double y) {
        Call("Input.dispatchMouseEvent", {{"type", "mouseMoved"}, {"x", x}, {"y", y}});
        for (const char* type : {"mousePressed", "mouseReleased"})
            Call("Input.dispatchMouseEvent",
                 {{"type", type}, {"x", x}, {"y", y}, {"button", "left"}, {"buttons", type[5] == 'P' ? 1 : 0},
                  {"clickCount", 1}});
    }

    // Reads the browser's messages until `done` holds; false when the time ran out first.
    bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
        const auto until = Clock::now() + timeout;
        while (!done()) {
            if (Clock::now() >= until) return false;
            json m;
            if (!TryReadMessage(until, m)) return done();
            OnEvent(m);
        }
        return true;
    }

    pid_t Pid() const { return pid_; }

private:
    Chromium() = default;

    static std::string FindBinary() {
        if (const char* env = std::getenv("ARBOOK_CHROMIUM"); env && *env) return access(env, X_OK) == 0 ? env : "";
        const char* path = std::getenv("PATH");
        std::istringstream dirs(path ? path : "/usr/bin:/bin");
        for (std::string dir; std::getline(dirs, dir, ':');)
            for (const char* name : {"chromium", "chromium-browser"}) {
                std::string candidate = dir + "/" + name;
                if (!dir.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
            }
        return "";
    }

    void Launch(const std::string& binary, int width, int height) {
        char pattern[] = "/tmp/arbook-chromium-XXXXXX";
        if (!mkdtemp(pattern)) throw std::runtime_error("no temporary folder for the profile");
        profile_ = pattern;
        std::vector<std::string> args = {binary,
                                          "--headless=new",
                                          "--use-angle=swiftshader",
                                          "--enable-unsafe-swiftshader",
                                          "--no-first-run",
                                          "--no-default-browser-check",
                                          "--disable-background-networking",
                                          "--disable-component-update",
                                          "--disable-sync",
                                          "--remote-debugging-port=0",
                                          "--user-data-dir=" + profile_.string(),
                                          "--window-size=" + std::to_string(width) + "," + std::to_string(height)};
        // The browser's sandbox cannot run as root; anyone else keeps it.
        if (geteuid() == 0) args.push_back("--no-sandbox");
        args.push_back("about:blank");
        const std::string log = (profile_ / "chromium.log").string();
        pid_ = fork();
        if (pid_ < 0) throw std::runtime_error("fork failed");
        if (pid_ == 0) {
            setpgid(0, 0);
            int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            int in = open("/dev/null", O_RDONLY);
            if (out >= 0) {
                dup2(out, STDOUT_FILENO);
                dup2(out, STDERR_FILENO);
            }
            if (in >= 0) dup2(in, STDIN_FILENO);
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(binary.c_str(), argv.data());
            _exit(127);
        }
        setpgid(pid_, pid_);
        // The browser writes its DevTools port and path into the profile once it listens.
        const auto portFile = profile_ / "DevToolsActivePort";
        const auto until = Clock::now() + std::chrono::seconds(30);
        for (;;) {
            std::ifstream in(portFile);
            std::string port, path;
            if (std::getline(in, port) && std::getline(in, path) && !port.empty()) {
                Connect(port, path);
                return;
            }
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                throw std::runtime_error("it exited at once: " + LastLogLine(log));
            }
            if (Clock::now() >= until) throw std::runtime_error("no DevTools port after 30 s: " + LastLogLine(log));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    static std::string LastLogLine(const std::string& log) {
        std::ifstream in(log);
        std::string line, last;
        while (std::getline(in, line))
            if (!line.empty()) last = line;
        return last.empty() ? "(nothing logged)" : last;
    }

    void Connect(const std::string& port, const std::string& path) {
        namespace asio = boost::asio;
        ws_.emplace(io_);
        auto& tcp = boost::beast::get_lowest_layer(*ws_);
        tcp.connect(asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"),
                                            static_cast<unsigned short>(std::stoi(port))));
        ws_->read_message_max(256u << 20);  // screenshots of large pages
        ws_->handshake("127.0.0.1:" + port, path);
    }

    // A page of its own, attached in the browser's connection (flat sessions).
    void Attach() {
        json target = Call("Target.createTarget", {{"url", "about:blank"}}, true);
        json attached =
            Call("Target.attachToTarget", {{"targetId", target.at("targetId")}, {"flatten", true}}, true);
        session_ = attached.at("sessionId").get<std::string>();
        for (const char* domain : {"Page.enable", "Runtime.enable", "Log.enable"}) Call(domain);
    }

    bool TryReadMessage(Clock::time_point until, json& out) {
        boost::beast::flat_buffer buffer;
        boost::system::error_code result;
        bool done = false;
        ws_->async_read(buffer, [&](boost::system::error_code ec, std::size_t) {
            result = ec;
            done = true;
        });
        io_.restart();
        const auto now = Clock::now();
        io_.run_for(until > now ? until - now : Clock::duration::zero());
        if (!done) {
            // The wait ran out: the read is cancelled, and the connection is not used again.
            boost::beast::get_lowest_layer(*ws_).cancel();
            io_.restart();
            io_.run();
            broken_ = true;
            return false;
        }
        if (result) throw std::runtime_error("the DevTools connection failed: " + result.message());
        out = json::parse(boost::beast::buffers_to_string(buffer.data()), nullptr, false);
        return true;
    }

    json ReadMessage(Clock::time_point until, const std::string& waitingFor) {
        if (broken_) throw std::runtime_error("the DevTools connection is closed after a timeout");
        json m;
        if (!TryReadMessage(until, m)) throw std::runtime_error(waitingFor + ": no answer in time");
        return m;
    }

    void OnEvent(const json& m) {
        if (!m.is_object() || !m.contains("method")) return;
        if (m.value("sessionId", "") != session_) return;
        const std::string method = m["method"];
        const json& p = m["params"];
        if (method == "Page.loadEventFired") {
            loaded_ = true;
        } else if (method == "Runtime.consoleAPICalled") {
            std::string text;
            for (const auto& arg : p.value("args", json::array())) {
                if (!text.empty()) text += ' ';
                if (arg.contains("value"))
                    text += arg["value"].is_string() ? arg["value"].get<std::string>() : arg["value"].dump();
                else if (arg.contains("unserializableValue"))
                    text += arg["unserializableValue"].get<std::string>();
                else
                    text += arg.value("description", arg.value("type", ""));
            }
            console_.push_back({p.value("type", "log"), text});
        } else if (method == "Log.entryAdded") {
            console_.push_back({p["entry"].value("level", "info"), p["entry"].value("text", "")});
        } else if (method == "Runtime.exceptionThrown") {
            const json& d = p["exceptionDetails"];
            std::string text = d.contains("exception") ? d["exception"].value("description", "") : "";
            console_.push_back({"exception", text.empty() ? d.value("text", "") : text});
        }
    }

    void Shutdown() {
        if (pid_ > 0) {
            if (ws_ && !broken_) {
                try {
                    Call("Browser.close", json::object(), true, std::chrono::seconds(2));
                } catch (const std::exception&) {
                    // The connection may close before the answer; the process is waited for below.
                }
            }
            const auto until = Clock::now() + std::chrono::seconds(5);
            int status = 0;
            bool exited = false;
            while (Clock::now() < until && !(exited = waitpid(pid_, &status, WNOHANG) == pid_))
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            // The browser's helpers (renderer, GPU, zygote) share its group: none outlives the test.
            kill(-pid_, SIGKILL);
            if (!exited) waitpid(pid_, &status, 0);
            pid_ = -1;
        }
        if (ws_) {
            boost::system::error_code ignored;
            boost::beast::get_lowest_layer(*ws_).socket().close(ignored);
            ws_.reset();
        }
        if (!profile_.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(profile_, ec);
        }
    }

    pid_t pid_ = -1;
    std::filesystem::path profile_;
    boost::asio::io_context io_;
    std::optional<boost::beast::websocket::stream<boost::beast::tcp_stream>> ws_;
    std::string session_;
    int nextId_ = 0;
    bool loaded_ = false;
    bool broken_ = false;
    std::vector<ConsoleMessage> console_;
};

}  // namespace arbook::testing
