/*
 * Checks a key-to-text store kept as one JSON file in the data folder: when it writes, what
 * survives a restart, and how it behaves when the file cannot be written or understood. The
 * fixture gives each test its own temporary folder, points Paths at it and clears the state that
 * Prefs and Log share across tests. Prefs::Reset() plays the part of an app restart, so a value
 * read after it must have come from the file. Most failure tests weigh the returned values, the
 * state on disk and the number of log entries together.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/core/prefs.h"

using namespace arbook;
namespace fs = std::filesystem;

namespace {

class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "arbook-prefs-XXXXXX").string();
        // mkdtemp writes the final name over the six X's in the buffer it is given, so tmpl must
        // be writable and is copied to dir_ only after the call.
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        Paths::SetData(dir_);
        // Reset follows the change of folder, so no value held in memory from an earlier test can
        // answer for the new one.
        Prefs::Reset();
        Log::Clear();
    }
    void TearDown() override {
        Prefs::Reset();
        std::error_code ec;
        // A test that stops between breaking and repairing the folder leaves it read-only, and
        // entries cannot be removed from such a folder. The error_code forms keep a failed cleanup
        // from throwing.
        fs::permissions(dir_, fs::perms::owner_all, ec);
        fs::remove_all(dir_, ec);
    }

    fs::path File() const { return dir_ / "prefs.json"; }

    std::string ReadFile() const {
        // A missing file gives an empty string, which json::parse rejects by throwing, so a test
        // expecting content cannot pass by accident.
        std::ifstream in(File(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // The temporary stream is closed at the end of the statement, so the text is on disk when this
    // returns.
    void WriteFile(const std::string& text) const { std::ofstream(File(), std::ios::binary) << text; }

    // Everything in the data folder other than prefs.json (left-over temporary files).
    std::vector<std::string> Strays() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir_))
            if (e.path().filename() != "prefs.json") out.push_back(e.path().filename().string());
        return out;
    }

    // With true the text need not be the whole entry: the messages counted here also hold a path
    // and a reason.
    int Errors() const { return Log::Count(LogLevel::Error, "Prefs: ", true); }
    int Warnings() const { return Log::Count(LogLevel::Warning, "Prefs: ", true); }

    fs::path dir_;
};

TEST_F(PrefsTest, ValuesSurviveRestartAndEveryChangeIsWrittenAtOnce) {
    // Mixes characters JSON has to escape (quote, backslash, line break) with UTF-8 sequences of
    // two and four bytes.
    const std::string tricky = "Zo\u00eb \"quoted\" back\\slash\nnew line \U0001F680";
    EXPECT_FALSE(Prefs::HasKey("LastSelectedChild"));
    EXPECT_EQ(Prefs::GetString("LastSelectedChild"), "");
    EXPECT_EQ(Prefs::GetString("LastSelectedChild", "none"), "none");

    Prefs::SetString("LastSelectedChild", "child-42");
    Prefs::SetString("Nick", tricky);
    Prefs::SetString("Empty", "");
    Prefs::SetString("Gone", "x");
    Prefs::DeleteKey("Gone");

    // Already on disk without Save(), as a JSON object of texts.
    auto doc = nlohmann::json::parse(ReadFile());
    // The braced pairs become a JSON object with three keys. Comparing parsed values ignores key
    // order and spacing, and the absence of "Gone" shows that the deletion was written too.
    EXPECT_EQ(doc, nlohmann::json({{"LastSelectedChild", "child-42"}, {"Nick", tricky}, {"Empty", ""}}));

    Prefs::Reset();  // app restart
    EXPECT_EQ(Prefs::GetString("LastSelectedChild"), "child-42");
    EXPECT_EQ(Prefs::GetString("Nick"), tricky);
    EXPECT_TRUE(Prefs::HasKey("Empty"));
    // An empty text is a stored value, so the default must not take its place.
    EXPECT_EQ(Prefs::GetString("Empty", "default"), "");
    EXPECT_FALSE(Prefs::HasKey("Gone"));

    Prefs::SetString("LastSelectedChild", "child-7");  // overwrite
    Prefs::Reset();
    EXPECT_EQ(Prefs::GetString("LastSelectedChild"), "child-7");

    Prefs::DeleteAll();
    Prefs::Reset();
    EXPECT_FALSE(Prefs::HasKey("LastSelectedChild"));
    EXPECT_FALSE(Prefs::HasKey("Nick"));
    // DeleteAll leaves a file holding an empty object rather than no file.
    EXPECT_EQ(nlohmann::json::parse(ReadFile()), nlohmann::json::object());

    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(Strays().empty()) << Strays().front();
    EXPECT_EQ(Errors(), 0);
    EXPECT_EQ(Warnings(), 0);
}

TEST_F(PrefsTest, InvalidUtf8IsRefusedNotStored) {
    Prefs::SetString("ok", "yes");
    // The bytes 0xFF and 0xFE occur nowhere in UTF-8. The next call has the fault in the key
    // instead: 0xC3 opens a two-byte sequence that ends there. Each refusal logs one error, hence
    // 2.
    Prefs::SetString("bad", std::string("\xff\xfe", 2));
    Prefs::SetString(std::string("\xc3", 1), "value");
    EXPECT_EQ(Errors(), 2);
    EXPECT_FALSE(Prefs::HasKey("bad"));
    Prefs::Reset();
    EXPECT_EQ(Prefs::GetString("ok"), "yes");
    EXPECT_FALSE(Prefs::HasKey("bad"));
    // Still 2: the file written before the refusals loads without a further error.
    EXPECT_EQ(Errors(), 2);
}

// A write that fails part-way must leave the previous file whole and no temporary file behind; the
// value stays usable for this run, and the next successful write stores everything.
TEST_F(PrefsTest, FailedWriteKeepsOldFileIntact) {
    struct Failure {
        const char* name;
        bool needsNonRoot;
        std::function<void()> breakIt;
        std::function<void()> fixIt;
    };
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    const std::vector<Failure> failures = {
        // The disk fills up mid-write: file size limit below the new content.
        {"file size limit", false,
         [&] {
             // By default SIGXFSZ ends the process; ignored, a write past the limit fails with an
             // ordinary error that Prefs can handle.
             std::signal(SIGXFSZ, SIG_IGN);
             rlimit small = limit;
             // Only the soft limit drops, so an ordinary process may raise it again. At 64 bytes
             // it is far below the 4096 characters of "Big".
             small.rlim_cur = 64;
             ::setrlimit(RLIMIT_FSIZE, &small);
         },
         [&] {
             ::setrlimit(RLIMIT_FSIZE, &limit);
             std::signal(SIGXFSZ, SIG_DFL);
         }},
        {"read-only folder", true, [&] { fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec); },
         [&] { fs::permissions(dir_, fs::perms::owner_all); }},
    };
    // Permission bits do not hold root back, so the read-only case could not fail as intended.
    const bool root = ::geteuid() == 0;
    for (const auto& f : failures) {
        SCOPED_TRACE(f.name);
        if (f.needsNonRoot && root) {
            std::cout << "note: case \"" << f.name << "\" skipped: root may write anywhere\n";
            continue;
        }
        // This must succeed to give a good file to compare with. In the second case it also ends
        // the previous run of failures, so a new failure is reported again.
        Prefs::DeleteAll();
        Prefs::SetString("LastSelectedChild", "child-1");
        const std::string before = ReadFile();
        Log::Clear();

        const std::string big(4096, 'x');
        f.breakIt();
        Prefs::SetString("Big", big);
        Prefs::SetString("LastSelectedChild", "child-2");
        // The third failed attempt after two SetString calls; together they may log only one
        // error.
        const bool ok = Prefs::Save();
        // The size limit covers the whole process, so it is lifted before an expectation might
        // print to a file.
        f.fixIt();

        EXPECT_FALSE(ok);
        EXPECT_EQ(ReadFile(), before);
        EXPECT_TRUE(Strays().empty()) << Strays().front();
        EXPECT_EQ(Errors(), 1);  // one report for the run of failures, not one per change
        EXPECT_TRUE(Log::Contains(File().string()));
        EXPECT_EQ(Prefs::GetString("LastSelectedChild"), "child-2");
        EXPECT_EQ(Prefs::GetString("Big"), big);

        // Save() alone stores both pending values, without setting them again.
        EXPECT_TRUE(Prefs::Save());
        Prefs::Reset();
        EXPECT_EQ(Prefs::GetString("LastSelectedChild"), "child-2");
        EXPECT_EQ(Prefs::GetString("Big"), big);
        EXPECT_EQ(Errors(), 1);
    }
}

TEST_F(PrefsTest, DamagedFileIsReportedOnceReadAsEmptyAndReplacedByNextWrite) {
    struct Damage {
        const char* name;
        // A std::string with its own length, because the binary case starts with a zero byte and
        // would be empty as a C string.
        std::string content;
        const char* says;  // part of the reported reason
    };
    const Damage cases[] = {
        {"empty", "", "empty"},
        {"blank", " \n", "empty"},
        {"not json", "LastSelectedChild=child-1", "parse error"},
        {"truncated", "{\"LastSelectedChild\": \"chi", "parse error"},
        {"array", "[\"LastSelectedChild\", \"child-1\"]", "found array"},
        {"text", "\"child-1\"", "found string"},
        {"binary", std::string("\x00\xff\x13\x37", 4), "parse error"},
        {"broken utf-8", "{\"LastSelectedChild\": \"\xff\"}", "parse error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is written after Reset and must still be seen, so loading waits for the first
        // access.
        Prefs::Reset();
        WriteFile(c.content);
        Log::Clear();

        EXPECT_FALSE(Prefs::HasKey("LastSelectedChild"));
        EXPECT_EQ(Prefs::GetString("LastSelectedChild", "none"), "none");
        EXPECT_EQ(Prefs::GetString("other"), "");
        // Three lookups, one report: the failed load is not repeated for each key.
        ASSERT_EQ(Errors(), 1);
        const std::string text = Log::Entries().back().text;
        EXPECT_NE(text.find(File().string()), std::string::npos) << text;
        EXPECT_NE(text.find(c.says), std::string::npos) << text;
        // The report must stay ASCII even when the file's bytes are not. With a signed char, bytes
        // from 0x80 up would be negative and pass the check.
        for (unsigned char ch : text) EXPECT_LT(ch, 0x80) << text;

        Prefs::SetString("LastSelectedChild", "child-9");
        EXPECT_EQ(nlohmann::json::parse(ReadFile()), nlohmann::json({{"LastSelectedChild", "child-9"}}));
        Prefs::Reset();
        EXPECT_EQ(Prefs::GetString("LastSelectedChild"), "child-9");
        EXPECT_EQ(Errors(), 1);
        EXPECT_TRUE(Strays().empty());
    }
}

TEST_F(PrefsTest, UnreadableFileIsReportedAndReadAsEmpty) {
    fs::create_directory(File());  // a folder where the file should be
    EXPECT_EQ(Prefs::GetString("LastSelectedChild", "none"), "none");
    EXPECT_FALSE(Prefs::HasKey("LastSelectedChild"));
    EXPECT_EQ(Errors(), 1);
    EXPECT_TRUE(Log::Contains(File().string()));
    // It cannot be replaced either; that is reported too, and nothing crashes.
    Prefs::SetString("LastSelectedChild", "child-1");
    // One error for the failed read and one for the failed write; the value lives on in memory.
    EXPECT_EQ(Errors(), 2);
    EXPECT_EQ(Prefs::GetString("LastSelectedChild"), "child-1");
    EXPECT_TRUE(fs::is_directory(File()));
}

TEST_F(PrefsTest, NonTextValuesAreIgnoredWithOneWarning) {
    WriteFile(R"({"LastSelectedChild": "child-3", "count": 5, "flag": true, "nested": {"a": "b"},
                 "list": ["x"], "nothing": null, "Nick": "Ann"})");
    EXPECT_EQ(Prefs::GetString("LastSelectedChild"), "child-3");
    EXPECT_EQ(Prefs::GetString("Nick"), "Ann");
    EXPECT_FALSE(Prefs::HasKey("count"));
    EXPECT_EQ(Prefs::GetString("nested", "d"), "d");
    EXPECT_FALSE(Prefs::HasKey("nothing"));
    // Five of the seven entries are not text (count, flag, nested, list, nothing), yet they share
    // one warning.
    ASSERT_EQ(Warnings(), 1);
    const std::string text = Log::Entries().back().text;
    EXPECT_NE(text.find(File().string()), std::string::npos) << text;
    EXPECT_NE(text.find("\"count\""), std::string::npos) << text;
    EXPECT_EQ(Errors(), 0);

    // Deleting a key that is not there still brings the file in line with what was read.
    Prefs::DeleteKey("count");
    // Only the two texts that were read are written back, so the next load has nothing left to
    // warn about.
    EXPECT_EQ(nlohmann::json::parse(ReadFile()), nlohmann::json({{"LastSelectedChild", "child-3"}, {"Nick", "Ann"}}));
    Prefs::Reset();
    EXPECT_EQ(Prefs::GetString("Nick"), "Ann");
    EXPECT_EQ(Warnings(), 1);
}

}  // namespace
