#include <gtest/gtest.h>

#include "platform/core/log.h"

using namespace arbook;

TEST(Log, CountsExactAndPrefixTexts) {
    Log::Clear();
    Log::Info("Trackable add: Page1");
    Log::Warning("Trackable add: Page2");
    Log::Error("other");
    EXPECT_EQ(Log::Count(LogLevel::Info, "Trackable add: Page1"), 1);
    EXPECT_EQ(Log::Count(LogLevel::Info, "Trackable add: ", true), 1);
    EXPECT_EQ(Log::Count(LogLevel::Warning, "Trackable add: ", true), 1);
    EXPECT_EQ(Log::Entries().size(), 3u);
    Log::Clear();
    EXPECT_TRUE(Log::Entries().empty());
}
