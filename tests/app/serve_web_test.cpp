// `arbook serve --web`: the app's files beside the API on one origin. The headers through a plain HTTP
// client (types, cross-origin isolation, caching by content, ranges, gzip, paths that try to leave the
// folder), then a page in headless Chromium: its console, a video clip, a tap, a click and what WebGL 2 drew.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <thread>

#include "platform/cloud/cloud_fixture.h"
#include "support/chromium.h"
#include "support/run_arbook.h"

using namespace arbook;
using namespace arbook::cloud;
using namespace arbook::cloud::testing;
namespace asio = boost::asio;
namespace bhttp = boost::beast::http;
namespace fs = std::filesystem;
using tcp = asio::ip::tcp;

namespace {

// The pixel checks lean on this layout: with no margin the 200 x 200 canvas fills the top-left
// corner, so (100, 100) is on it and (300, 100) is on the black background. The title "ready" is
// what the tap test waits to see replaced.
constexpr const char* kPage = R"(<!doctype html>
<html><head><meta charset="utf-8"><title>ready</title>
<meta name="viewport" content="width=device-width, initial-scale=1">
<style>html, body { margin: 0; background: #000; } canvas { display: block; width: 200px; height: 200px; }</style>
</head><body><canvas id="view" width="200" height="200"></canvas>
<script type="module" src="app.3f2a9c1b.mjs"></script></body></html>
)";

// A module script: served as JavaScript or the browser refuses to run it.
constexpr const char* kScript = R"(
const gl = document.getElementById('view').getContext('webgl2', { preserveDrawingBuffer: true });
const paint = (r, g, b) => { gl.clearColor(r, g, b, 1); gl.clear(gl.COLOR_BUFFER_BIT); };
paint(0.2, 0.6, 0.8);
console.log('page: ' + (gl ? gl.getParameter(gl.VERSION) : 'no WebGL 2') + '; isolated ' + self.crossOriginIsolated);
let taps = 0, clicks = 0;
addEventListener('touchstart', () => { paint(0.9, 0.3, 0.1); document.title = 'taps ' + ++taps; });
addEventListener('click', () => { window.clicks = ++clicks; });
fetch('/health').then(r => console.log('health ' + r.status));
const video = document.createElement('video');
video.muted = true;
video.addEventListener('loadeddata', () => console.log('video ' + video.videoWidth + 'x' + video.videoHeight));
video.addEventListener('error', () => console.log('video error ' + video.error.code));
video.src = 'sample.mp4';
)";

// A status of 0 means that no complete reply could be read. Header names are matched exactly as
// the server spelled them, and of a repeated header the last value stays.
struct Reply {
    int status = 0;
    std::string body;
    std::map<std::string, std::string> headers;
    // An absent header reads as an empty string, so a test can compare with "" to say that a
    // header must not be there.
    std::string operator[](const std::string& name) const {
        auto it = headers.find(name);
        return it == headers.end() ? "" : it->second;
    }
};

// SetUp only fills the folder; each test calls Start() itself before its first request. Some tests
// add or rewrite files while the server runs, so they also rely on changes being seen without a
// restart.
class ServeWeb : public CloudTest {
protected:
    void SetUp() override {
        CloudTest::SetUp();
        web_ = root_ / "web";
        fs::create_directories(web_ / "sub");
        WriteFile(web_ / "index.html", kPage);
        WriteFile(web_ / "app.3f2a9c1b.mjs", kScript);
        // The length is given because the bytes contain NULs, at which a plain C string would end.
        WriteFile(web_ / "app.wasm", std::string("\0asm\1\0\0\0", 8));
        WriteFile(web_ / "sub" / "index.html", "<p>sub</p>");
        WriteFile(web_ / ".hidden", "hidden");
        // Has the same path as an API route, so a reply from this file instead of the API would
        // show in its content type.
        WriteFile(web_ / "health", "a file in the API's place");
        // The two copies hold different plain text, and the second is not real gzip: the client
        // here never unpacks, so the body alone tells which file was sent.
        WriteFile(web_ / "big.js", "console.log('plain');");
        WriteFile(web_ / "big.js.gz", "pretend-gzip");
        std::string clip(1000, '\0');
        // The alphabet over and over: byte 0 is 'a', byte 10 is 'k', byte 26 is 'a' again. A range
        // that starts one byte off therefore gives a different body.
        for (std::size_t i = 0; i < clip.size(); ++i) clip[i] = static_cast<char>('a' + i % 26);
        WriteFile(web_ / "clip.mp4", clip);
        fs::copy_file(fs::path(ARBOOK_CONTENT_DIR) / "video" / "Sample.mp4", web_ / "sample.mp4");
        // Lies one level above the served folder. NoPathLeavesTheFolder searches each reply for
        // this text, so the wording must stay the same in both places.
        WriteFile(root_ / "secret.txt", "outside the web folder");
        // A link to the parent of the served folder, which makes secret.txt reachable by a path
        // without any dots in it.
        fs::create_directory_symlink(root_, web_ / "outside");
    }
    void TearDown() override {
        // The server is stopped before the base class takes its turn, so it no longer runs over
        // the folders it was started on.
        arbook::testing::StopSpawned(pid_);
        CloudTest::TearDown();
    }

    // `arbook serve --web` on a free loopback port; the port is read from its first line.
    void Start() {
        log_ = (root_ / "serve.log").string();
        pid_ = arbook::testing::SpawnLogged({ARBOOK_BIN, "serve", "--listen", "127.0.0.1:0", "--web", web_.string(),
                                             "--content", (root_ / "content").string(), "--data", DataDir().string(),
                                             "--threads", "2"},
                                            log_);
        const std::string listening = "listening on http://127.0.0.1:";
        // At most 1000 tries with 10 ms between them, so about ten seconds before the start counts
        // as failed.
        for (int i = 0; i < 1000 && port_ == 0; ++i) {
            const std::string log = ReadFile(log_);
            // The line must be complete, newline included: the log may be read in the middle of a
            // write, and a port of 45123 could otherwise be taken as 451. stoi then stops at the
            // first character that is no digit.
            if (std::size_t at = log.find(listening); at != std::string::npos && log.find('\n', at) != std::string::npos)
                port_ = static_cast<unsigned short>(std::stoi(log.substr(at + listening.size())));
            else std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_NE(port_, 0) << ReadFile(log_);
    }

    std::string Url(const std::string& path = "/") const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

    // Opens a new connection for each call and sends the target exactly as given, neither
    // normalised nor escaped, which the tests of odd paths depend on. A failed connect or write
    // throws; a failed read comes back as a Reply with status 0.
    Reply Get(const std::string& target, const std::vector<std::pair<std::string, std::string>>& headers = {},
              bhttp::verb method = bhttp::verb::get) {
        tcp::socket s(io_);
        s.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port_));
        bhttp::request<bhttp::string_body> req{method, target, 11};
        req.set(bhttp::field::host, "127.0.0.1");
        for (const auto& [name, value] : headers) req.set(name, value);
        req.prepare_payload();
        bhttp::write(s, req);
        boost::beast::flat_buffer buffer;
        bhttp::response_parser<bhttp::string_body> parser;
        parser.body_limit(16 << 20);
        // The answer to a HEAD announces a Content-Length but has no body; without this the parser
        // would wait for bytes that never come.
        parser.skip(method == bhttp::verb::head);
        boost::system::error_code ec;
        bhttp::read(s, buffer, parser, ec);
        Reply r;
        if (ec) return r;
        auto res = parser.release();
        r.status = static_cast<int>(res.result_int());
        r.body = res.body();
        for (const auto& field : res) r.headers[std::string(field.name_string())] = std::string(field.value());
        return r;
    }

    fs::path web_;
    std::string log_;
    pid_t pid_ = -1;
    // 0 until Start() has read the real port from the log; the polling loop uses it as its end
    // condition.
    unsigned short port_ = 0;
    asio::io_context io_;
};

TEST_F(ServeWeb, FilesCarryTheirTypeIsolationAndCachingBesideTheApi) {
    Start();
    struct Case {
        const char* path;
        const char* type;
        const char* cache;
    };
    // Only the script with the hash in its name may be kept for a year (31536000 s is 365 days)
    // without asking. The others are "no-cache": a browser may store them but must check with the
    // server before using them again.
    for (const Case& c : {Case{"/", "text/html; charset=utf-8", "no-cache"},
                          Case{"/app.3f2a9c1b.mjs", "text/javascript; charset=utf-8",
                               "public, max-age=31536000, immutable"},
                          Case{"/app.wasm", "application/wasm", "no-cache"},
                          Case{"/clip.mp4", "video/mp4", "no-cache"},
                          Case{"/sub/", "text/html; charset=utf-8", "no-cache"}}) {
        SCOPED_TRACE(c.path);
        Reply r = Get(c.path);
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r["Content-Type"], c.type);
        EXPECT_EQ(r["Cache-Control"], c.cache);
        EXPECT_EQ(r["Cross-Origin-Opener-Policy"], "same-origin");
        EXPECT_EQ(r["Cross-Origin-Embedder-Policy"], "require-corp");
        EXPECT_EQ(r["Cross-Origin-Resource-Policy"], "same-origin");
        EXPECT_EQ(r["Accept-Ranges"], "bytes");
        // The length includes the quotes, which are part of an entity tag.
        EXPECT_EQ(r["ETag"].size(), 34u) << r["ETag"];
    }
    EXPECT_EQ(Get("/").body, kPage);
    EXPECT_EQ(Get("/sub/").body, "<p>sub</p>");
    // Without its slash a folder is redirected, since a browser would resolve the relative links
    // of the page against "/" instead of "/sub/".
    Reply folder = Get("/sub");
    EXPECT_EQ(folder.status, 301);
    EXPECT_EQ(folder["Location"], "/sub/");

    // The API keeps its paths, whatever the folder holds.
    Reply health = Get("/health");
    EXPECT_EQ(health.status, 200);
    EXPECT_EQ(health["Content-Type"], "application/json");
    EXPECT_EQ(nlohmann::json::parse(Get("/v1/project").body).value("projectId", ""), kProject);

    // The ETag is the content's: the same on every request, another when the bytes change; a client that
    // has it gets 304 without the body.
    const std::string tag = Get("/app.wasm")["ETag"];
    EXPECT_EQ(Get("/app.wasm")["ETag"], tag);
    // The header may list several tags; the matching one is put second, so comparing the whole
    // value, or the first tag only, would fail here.
    Reply cached = Get("/app.wasm", {{"If-None-Match", "\"other\", " + tag}});
    EXPECT_EQ(cached.status, 304);
    EXPECT_EQ(cached.body, "");
    EXPECT_EQ(cached["ETag"], tag);
    // Only the last byte differs and the length stays 8, so a tag made from the size alone would
    // not change.
    WriteFile(web_ / "app.wasm", std::string("\0asm\1\0\0\1", 8));
    EXPECT_NE(Get("/app.wasm")["ETag"], tag);
    EXPECT_EQ(Get("/app.wasm", {{"If-None-Match", tag}}).status, 200);

    // A precompressed copy for a client that takes gzip.
    Reply gz = Get("/big.js", {{"Accept-Encoding", "br, gzip"}});
    EXPECT_EQ(gz.body, "pretend-gzip");
    EXPECT_EQ(gz["Content-Encoding"], "gzip");
    EXPECT_EQ(gz["Content-Type"], "text/javascript; charset=utf-8");
    // Tells caches that the reply depends on this request header, so that a gzip copy is not
    // handed to a client that cannot take it.
    EXPECT_EQ(gz["Vary"], "Accept-Encoding");
    // A weight of 0 means "not acceptable", so finding the word gzip in the header is not enough
    // to choose the compressed copy.
    EXPECT_EQ(Get("/big.js", {{"Accept-Encoding", "gzip;q=0"}}).body, "console.log('plain');");

    EXPECT_EQ(Get("/", {}, bhttp::verb::post).status, 405);
    Reply head = Get("/clip.mp4", {}, bhttp::verb::head);
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head["Content-Length"], "1000");
}

TEST_F(ServeWeb, MediaComesInRanges) {
    Start();
    const std::string clip = ReadFile((web_ / "clip.mp4").string());
    // `first` and `length` cut the expected body out of the clip. An empty `contentRange` means
    // the header must be absent, and a length of 0 an empty body.
    struct Case {
        const char* range;
        int status;
        const char* contentRange;
        std::size_t first, length;
    };
    // The clip's last byte is number 999. So "-5" means the last five, 995 to 999; an end of 5000
    // is cut back to 999, giving 100 bytes from 900; and a start at 1000 is past the end, answered
    // with 416 and the size alone.
    for (const Case& c : {Case{"bytes=10-19", 206, "bytes 10-19/1000", 10, 10},
                          Case{"bytes=990-", 206, "bytes 990-999/1000", 990, 10},
                          Case{"bytes=-5", 206, "bytes 995-999/1000", 995, 5},
                          Case{"bytes=900-5000", 206, "bytes 900-999/1000", 900, 100},
                          Case{"bytes=1000-", 416, "bytes */1000", 0, 0},
                          Case{"bytes=0-1,5-6", 200, "", 0, 1000},  // several ranges: the whole file
                          Case{"lines=1-2", 200, "", 0, 1000}}) {
        SCOPED_TRACE(c.range);
        Reply r = Get("/clip.mp4", {{"Range", c.range}});
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r["Content-Range"], c.contentRange);
        EXPECT_EQ(r.body, clip.substr(c.first, c.length));
    }
    // A file larger than what is read at a time, whole and in a range across the reads, and two requests on
    // one kept-alive connection, the first a HEAD.
    std::string video(300'000, '\0');
    // The pattern repeats every 251 bytes, a prime, so a block dropped, repeated or shifted by a
    // power of two cannot line up with the right bytes by chance.
    for (std::size_t i = 0; i < video.size(); ++i) video[i] = static_cast<char>(i * 7919 % 251);
    WriteFile(web_ / "long.webm", video);
    EXPECT_EQ(Get("/long.webm").body, video);
    // Both ends of a range are included: 200000 - 60000 + 1 = 140001 bytes.
    Reply middle = Get("/long.webm", {{"Range", "bytes=60000-200000"}});
    EXPECT_EQ(middle["Content-Type"], "video/webm");
    EXPECT_EQ(middle.body, video.substr(60000, 140001));
    {
        tcp::socket s(io_);
        s.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port_));
        // Shared by both reads because one read may take in bytes beyond its own message, and
        // those belong to the next reply on the connection.
        boost::beast::flat_buffer buffer;
        // HEAD comes first on purpose: if the server sent a body after it, those bytes would be
        // read as the start of the GET's reply and the second read would fail.
        for (bhttp::verb method : {bhttp::verb::head, bhttp::verb::get}) {
            bhttp::request<bhttp::empty_body> req{method, "/long.webm", 11};
            req.set(bhttp::field::host, "127.0.0.1");
            bhttp::write(s, req);
            bhttp::response_parser<bhttp::string_body> parser;
            parser.body_limit(1 << 20);
            parser.skip(method == bhttp::verb::head);
            bhttp::read(s, buffer, parser);
            EXPECT_EQ(parser.get().result_int(), 200u);
            EXPECT_EQ(parser.get().body(), method == bhttp::verb::get ? video : "");
        }
    }

    // A range of a version the client no longer has gets the whole new file.
    Reply changed = Get("/clip.mp4", {{"Range", "bytes=0-9"}, {"If-Range", "\"old\""}});
    EXPECT_EQ(changed.status, 200);
    EXPECT_EQ(changed.body.size(), 1000u);
    const std::string tag = Get("/clip.mp4")["ETag"];
    EXPECT_EQ(Get("/clip.mp4", {{"Range", "bytes=0-9"}, {"If-Range", tag}}).status, 206);
}

TEST_F(ServeWeb, NoPathLeavesTheFolder) {
    Start();
    struct Case {
        const char* target;
        int status;
    };
    // 400 is for targets refused by their form: a climb with "..", plain, percent-encoded or with
    // backslashes, an encoded NUL, a broken escape, a full URL. 404 is for well-formed paths that
    // lead to nothing the server will give. "/sub/." is redirected as "/sub" is.
    for (const Case& c : {Case{"/../secret.txt", 400}, Case{"/%2e%2e/secret.txt", 400},
                          Case{"/sub/..%2f..%2fsecret.txt", 400}, Case{"/sub/%2E%2E/%2e%2e/secret.txt", 400},
                          Case{"/sub/..\\..\\secret.txt", 400}, Case{"/index.html%00.png", 400},
                          Case{"/%zz", 400}, Case{"http://127.0.0.1/etc/passwd", 400},
                          Case{"//etc/passwd", 404}, Case{"/outside/secret.txt", 404}, Case{"/outside/", 404},
                          Case{"/.hidden", 404}, Case{"/sub/.", 301}, Case{"/nothing.html", 404}}) {
        SCOPED_TRACE(c.target);
        Reply r = Get(c.target);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.body.find("outside the web folder"), std::string::npos);
    }
    // A link inside the folder is followed, unless it leads to a hidden name.
    fs::create_symlink(web_ / "clip.mp4", web_ / "linked.mp4");
    EXPECT_EQ(Get("/linked.mp4").status, 200);
    fs::create_symlink(web_ / ".hidden", web_ / "shown.txt");
    // The link's own name is visible; it is the name it leads to that makes the server refuse.
    EXPECT_EQ(Get("/shown.txt").status, 404);
    EXPECT_EQ(Get("/health").status, 200) << "the server is still well";

    // A folder that does not exist must end the command with an error; this run has no SpawnLogged
    // or StopSpawned around it, so it has to end by itself.
    auto missing = arbook::testing::RunArbook({"serve", "--listen", "127.0.0.1:0", "--web", (root_ / "none").string(),
                                               "--content", (root_ / "content").string(), "--data", DataDir().string()});
    EXPECT_EQ(missing.exitCode, 1) << missing.output;
    EXPECT_TRUE(missing.Has("is not a folder")) << missing.output;
}

TEST_F(ServeWeb, APageInHeadlessChromiumDrawsWithWebGl2PlaysAClipAndTakesTapsAndClicks) {
    Start();
    std::string why;
    auto browser = arbook::testing::Chromium::Start(why, 320, 240);
    if (!browser) GTEST_SKIP() << why;
    browser->Navigate(Url("/"));
    // This line is logged as the script runs, while the health and video lines come from later
    // callbacks. Waiting for it first separates a script that never ran from a request that
    // failed.
    ASSERT_TRUE(browser->WaitForConsole("page: ")) << "the module script did not run";
    ASSERT_TRUE(browser->WaitForConsole("health 200")) << "the API answers the page on its own origin";
    // The browser's video element asks for the clip in ranges and shows its first frame.
    ASSERT_TRUE(browser->WaitForConsole("video ")) << "the clip neither loaded nor failed";
    EXPECT_TRUE(browser->WaitForConsole("video 640x360"));
    EXPECT_NE(ReadFile(log_).find(R"("path":"/sample.mp4","status":206)"), std::string::npos) << ReadFile(log_);
    std::string line;
    for (const auto& m : browser->Console())
        if (m.text.rfind("page: ", 0) == 0) line = m.text;
    EXPECT_NE(line.find("WebGL 2.0"), std::string::npos) << line;
    EXPECT_NE(line.find("isolated true"), std::string::npos) << "COOP and COEP make the page cross-origin isolated: "
                                                             << line;

    // Allows each channel to be off by 3, for rounding on the way from WebGL to the screenshot.
    auto near = [](Color32 got, int r, int g, int b) {
        return std::abs(got.r - r) <= 3 && std::abs(got.g - g) <= 3 && std::abs(got.b - b) <= 3;
    };
    auto shot = browser->Screenshot();
    ASSERT_EQ(shot.width, 320);
    ASSERT_EQ(shot.height, 240);
    Color32 c = shot.At(100, 100);
    // The script's first colour in bytes: 0.2, 0.6 and 0.8 times 255 are 51, 153 and 204.
    EXPECT_TRUE(near(c, 51, 153, 204)) << int(c.r) << "," << int(c.g) << "," << int(c.b);
    c = shot.At(300, 100);
    EXPECT_TRUE(near(c, 0, 0, 0)) << "outside the canvas: " << int(c.r) << "," << int(c.g) << "," << int(c.b);

    browser->Tap(100, 100);
    // The touch reaches the page in its own time, so the promise looks at the title every 10 ms
    // and resolves once it is no longer "ready".
    EXPECT_EQ(browser->Evaluate("new Promise(done => { const check = () => document.title !== 'ready' ? "
                                "done(document.title) : setTimeout(check, 10); check(); })"),
              "taps 1");
    // The handler paints before it sets the title, so the new colour is already drawn when the
    // wait above ends. 0.9, 0.3 and 0.1 times 255 are 229.5, 76.5 and 25.5, rounded up here.
    c = browser->Screenshot().At(100, 100);
    EXPECT_TRUE(near(c, 230, 77, 26)) << int(c.r) << "," << int(c.g) << "," << int(c.b);

    // The tap made a click of its own, as on a phone; a mouse click makes one more.
    const int clicks = browser->Evaluate("window.clicks || 0").get<int>();
    browser->Click(50, 50);
    EXPECT_EQ(browser->Evaluate("new Promise(done => { const check = () => window.clicks > " + std::to_string(clicks) +
                                " ? done(window.clicks) : setTimeout(check, 10); check(); })"),
              clicks + 1);
    // Checked last, so that it covers exceptions from the handlers of the tap and the click as
    // well as from loading.
    for (const auto& m : browser->Console()) EXPECT_NE(m.type, "exception") << m.text;
}

}  // namespace
