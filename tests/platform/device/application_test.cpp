// Opening web addresses, the folders, and the display settings.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "device_fixture.h"
#include "platform/device/application.h"
#include "platform/core/screen.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

using ApplicationTest = DeviceTest;

TEST_F(ApplicationTest, OnlyWebAndMailAddressesAreOpened) {
    struct Case {
        const char* url;
        bool opened;
    };
    // The scheme is matched without regard to case, and a space in a mail subject is accepted.
    // Refused are other schemes, text with no scheme (including "--help", which an opener could
    // take for an option), a web address with no host or without its "//", a mail address with
    // nothing after the colon, and a line break even after a valid beginning.
    const Case cases[] = {
        {"https://example.org/books?id=3", true},
        {"HTTP://example.org", true},
        {"mailto:parents@example.org?subject=Hello there", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"intent://scan/#Intent;end", false},
        {"--help", false},
        {"", false},
        {"https://", false},
        {"https:example.org", false},
        {"https://example.org/\nrm -rf /", false},
        {"mailto:", false},
    };
    for (const auto& c : cases) EXPECT_EQ(Application::OpenURL(c.url), c.opened) << c.url;
    // Accepted addresses are recorded in order and unchanged, so "HTTP" keeps its capitals.
    // Refused ones leave no trace here.
    EXPECT_EQ(Application::OpenedUrls(), (std::vector<std::string>{"https://example.org/books?id=3", "HTTP://example.org",
                                                                   "mailto:parents@example.org?subject=Hello there"}));
    EXPECT_EQ(Log::Count(LogLevel::Warning, "OpenURL refused \"javascript:alert(1)\": only http, https and mailto", true), 1);
}

TEST_F(ApplicationTest, TheSystemOpenerPassesTheAddressAsOneArgumentWithoutAShell) {
    // A stand-in for xdg-open that writes what it got.
    auto out = data.path() / "got.txt";
    auto program = data.path() / "fake-open";
    // The script writes its argument count, a bar and its first argument. An address passed whole
    // therefore gives "1|" followed by the address, while a split one would give a higher count.
    WriteFile(program, "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"$FAKE_OPEN_OUT\"\n");
    // The file is written without the right to execute, which the opener needs to start it.
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    ::setenv("FAKE_OPEN_OUT", out.c_str(), 1);
    Application::SetUrlOpener(std::make_unique<SystemUrlOpener>(program.string()));

    // A shell would run the `touch` inside `$(...)`, and would also split the text at the space,
    // the semicolon and the ampersand. The file "pwned" would then exist, or the recorded argument
    // would differ.
    const std::string url = "https://example.org/?q=$(touch " + (data.path() / "pwned").string() + ");a b&c";
    ASSERT_TRUE(Application::OpenURL(url));
    // The script runs as a separate process and may finish after `OpenURL` returns, so its output
    // is polled for up to 500 * 10 ms, or 5 seconds.
    for (int i = 0; i < 500 && ReadFile(out).empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(ReadFile(out), "1|" + url);
    EXPECT_FALSE(std::filesystem::exists(data.path() / "pwned"));

    // A program that cannot be started has to be reported by `OpenURL` itself, as false and a
    // warning, and not be lost in the started process.
    Application::SetUrlOpener(std::make_unique<SystemUrlOpener>((data.path() / "missing").string()));
    EXPECT_FALSE(Application::OpenURL("https://example.org"));
    EXPECT_EQ(Log::Count(LogLevel::Warning, "OpenURL could not open \"https://example.org\": cannot start", true), 1);
    ::unsetenv("FAKE_OPEN_OUT");
}

TEST_F(ApplicationTest, FoldersAndDisplaySettings) {
    EXPECT_EQ(Application::persistentDataPath(), data.path().string());
    EXPECT_EQ(Application::streamingAssetsPath(), (content.path() / "streaming").string());
    EXPECT_EQ(Screen::width(), Screen::kDefaultWidth);
    Screen::SetSize(1080, 2160);
    Screen::SetDpi(400);
    Screen::SetSleepTimeout(SleepTimeout::NeverSleep);
    // The default is 1 and that of the frame rate is -1, so 0 here and 60 below make the later
    // reset visible.
    QualitySettings::SetVSyncCount(0);
    Application::SetTargetFrameRate(60);
    EXPECT_EQ(Screen::height(), 2160);
    EXPECT_EQ(Screen::sleepTimeout(), SleepTimeout::NeverSleep);
    EXPECT_EQ(QualitySettings::vSyncCount(), 0);
    EXPECT_EQ(Application::targetFrameRate(), 60);
    // These settings are static and would otherwise carry over from one test to the next. The
    // checks after this call pin the defaults that it must restore.
    ResetDeviceStatics();
    EXPECT_EQ(Screen::height(), Screen::kDefaultHeight);
    EXPECT_EQ(Screen::dpi(), Screen::kDefaultDpi);
    EXPECT_EQ(Screen::sleepTimeout(), SleepTimeout::SystemSetting);
    EXPECT_EQ(QualitySettings::vSyncCount(), 1);
    EXPECT_EQ(Application::targetFrameRate(), -1);
}

}  // namespace
