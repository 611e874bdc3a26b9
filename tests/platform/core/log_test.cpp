/*
 * Checks the log kept in memory: counting entries by level and text, the ring that holds only the
 * latest entries, and the escaping of bytes that are not valid UTF-8. The log is shared by the
 * whole process, so each test clears it before and after use.
 */
#include <gtest/gtest.h>

#include "platform/core/log.h"

using namespace arbook;

TEST(Log, CountsExactAndPrefixTexts) {
    Log::Clear();
    Log::Info("Trackable add: Page1");
    Log::Warning("Trackable add: Page2");
    Log::Error("other");
    EXPECT_EQ(Log::Count(LogLevel::Info, "Trackable add: Page1"), 1);
    // The level has to match as well as the prefix, so the Page2 warning is not counted here.
    EXPECT_EQ(Log::Count(LogLevel::Info, "Trackable add: ", true), 1);
    EXPECT_EQ(Log::Count(LogLevel::Warning, "Trackable add: ", true), 1);
    EXPECT_EQ(Log::Entries().size(), 3u);
    Log::Clear();
    EXPECT_TRUE(Log::Entries().empty());
}

TEST(Log, KeepsTheLatestEntriesInARingAndEscapesBrokenText) {
    Log::Clear();
    for (int i = 0; i < kLogRingEntries + 5; ++i) Log::Info("line " + std::to_string(i));
    auto entries = Log::Entries();
    ASSERT_EQ(entries.size(), static_cast<std::size_t>(kLogRingEntries));
    EXPECT_EQ(entries.front().text, "line 5");
    EXPECT_EQ(entries.back().text, "line " + std::to_string(kLogRingEntries + 4));
    Log::Clear();
    // \xe2\x82 begins a three-byte character that is cut short, so it is escaped, while the
    // complete \xc3\xa9 stays as it is.
    Log::Warning("bad \xff\xfe key, good \xc3\xa9, cut \xe2\x82");
    EXPECT_EQ(Log::Entries().at(0).text, "bad \\xff\\xfe key, good \xc3\xa9, cut \\xe2\\x82");
    Log::Clear();
}
