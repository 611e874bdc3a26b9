// The progress records: the single-precision percentages, the JSON text form, the experiment list.
#include <gtest/gtest.h>

#include "accounts/progress_data.h"
#include "platform/core/log.h"

using namespace arbook;

// Fixes the exact rounding of the percentage, because stored progress is compared and shown as a
// whole number. The fraction is cut off, not rounded.
TEST(Percentage, IsComputedInSinglePrecisionAndTruncated) {
    struct Case {
        int count, total, percent;
    };
    // 1 of 8 is 12.5 and gives 12, 2 of 3 is 66.67 and gives 66. A count above its total goes past
    // 100: 3 of 2 gives 150.
    const Case cases[] = {
        {1, 2, 50},  {1, 8, 12}, {2, 2, 100}, {2, 8, 25},  // a two-step experiment in an app of 8 steps
        {29, 100, 29},                                    // double precision would give 28
        {1, 3, 33},  {2, 3, 66}, {5, 6, 83},
        {0, 5, 0},   {3, 2, 150},  // not clamped
    };
    for (const auto& c : cases) EXPECT_EQ(Percentage(c.count, c.total), c.percent) << c.count << " of " << c.total;
    // The case that tells the two precisions apart really does differ in double precision.
    EXPECT_EQ(static_cast<int>(29.0 / 100.0 * 100.0), 28);
    // The true result is a hundred times the largest int. Converting such a float to int is
    // undefined in C++, so the value has to be limited before the conversion.
    EXPECT_EQ(Percentage(2147483647, 1), 2147483647);  // saturates instead of overflowing
}

// The text is compared as a whole, so member order, escaping and the lack of spaces are all part
// of the stored form.
TEST(ProgressText, IsCompactJsonWithItsMembersInOrder) {
    ExperimentProgressData d;
    d.Experiments.Set("E", {50, {"1"}});
    d.TotalProgress = 12;
    d.CurrentTotalCount = 1;
    EXPECT_EQ(ToJsonText(d),
              R"({"Experiments":{"E":{"TotalExperiments":50,"ExperimentViewedList":["1"]}},"TotalProgress":12,"CurrentTotalCount":1})");

    // Experiments keep the order they were added in, also through a read and a write.
    d.Experiments.Set("B", {33, {"x \"quoted\"", "é"}});
    // E, B, A is deliberately not alphabetical: a sorted map would write A first and fail the
    // comparison below.
    d.Experiments.Set("A", {0, {}});
    const std::string text = ToJsonText(d);
    EXPECT_EQ(text,
              R"({"Experiments":{"E":{"TotalExperiments":50,"ExperimentViewedList":["1"]},)"
              R"("B":{"TotalExperiments":33,"ExperimentViewedList":["x \"quoted\"","é"]},)"
              R"("A":{"TotalExperiments":0,"ExperimentViewedList":[]}},"TotalProgress":12,"CurrentTotalCount":1})");
    auto back = ProgressFromJsonText(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, d);
    // Equal data is not enough; writing it again must also give the same text, which shows that
    // the order survived the read.
    EXPECT_EQ(ToJsonText(*back), text);

    EXPECT_EQ(ToJsonText({}), R"({"Experiments":{},"TotalProgress":0,"CurrentTotalCount":0})");
}

// Missing, null and unknown members are accepted, but a known member of the wrong type refuses the
// whole text. Damaged progress is thus never taken for an empty record.
TEST(ProgressText, ReadsLenientlyButRefusesWrongShapes) {
    struct Case {
        const char* text;
        bool valid;
    };
    // Numbers must be JSON integers that fit the field: "12" is a string, 12.5 has a fraction, and
    // 4294967296 is 2 to the power of 32, too large for 32 bits.
    const Case cases[] = {
        {R"({})", true},                                            // every member missing: fresh data
        {R"({"Experiments":null,"TotalProgress":3,"Other":[1]})", true},  // null and unknown members
        {R"( {"Experiments":{"E":{"ExperimentViewedList":["1"]}}} )", true},
        {"", false},
        {"{broken", false},
        {"[1,2]", false},
        {R"({"TotalProgress":"12"})", false},
        {R"({"TotalProgress":12.5})", false},
        {R"({"CurrentTotalCount":4294967296})", false},
        {R"({"Experiments":[]})", false},
        {R"({"Experiments":{"E":3}})", false},
        {R"({"Experiments":{"E":{"ExperimentViewedList":[1]}}})", false},
    };
    for (const auto& c : cases) {
        std::string why;
        auto d = ProgressFromJsonText(c.text, &why);
        EXPECT_EQ(d.has_value(), c.valid) << c.text;
        // The reason is only checked for refused texts. The pointer to it may be left out, as the
        // call below the loop does.
        if (!c.valid) {
            EXPECT_FALSE(why.empty()) << c.text;
        }
    }
    auto d = ProgressFromJsonText(R"({"Experiments":null,"TotalProgress":3})");
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->Experiments.empty());
    EXPECT_EQ(d->TotalProgress, 3);
    EXPECT_EQ(d->CurrentTotalCount, 0);
}

TEST(ExperimentListText, ReadsTotalsAndRefusesWrongShapes) {
    auto list = ExperimentListFromJsonText(R"({"ExperimentTotals":{"E":2,"F":6},"TotalExperiments":8})");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->ExperimentTotals, (std::map<std::string, std::int32_t>{{"E", 2}, {"F", 6}}));
    EXPECT_EQ(list->TotalExperiments, 8);
    // The bare 8 is valid JSON but not an object, so it is refused as well.
    for (const char* bad : {"", R"({"ExperimentTotals":{"E":"2"}})", R"({"TotalExperiments":[8]})", "8"})
        EXPECT_FALSE(ExperimentListFromJsonText(bad)) << bad;
}

// A doubtful list is still usable: each fault costs at most its own entry and gives one warning
// that names it.
TEST(ExperimentListText, WarnsOfDoubtfulEntriesNamingThemAndLoadsTheRest) {
    struct Case {
        const char* text;
        const char* warning;
        std::map<std::string, std::int32_t> totals;
    };
    // Each text has a single fault, and its total suits what remains, so no second warning
    // follows. In the third, the last total 2 counts and the sum is 2. In the fourth, 2 + 3 = 5 is
    // more than 4. The first shows that a total above the sum passes without a warning.
    const Case cases[] = {
        {R"({"ExperimentTotal": {"E": 2}, "TotalExperiments": 2})",
         "Experiment list: unknown member \"ExperimentTotal\" (known: \"ExperimentTotals\", \"TotalExperiments\")", {}},
        {R"({"ExperimentTotals": {"E": -2, "F": 3}, "TotalExperiments": 3})",
         "Experiment list: experiment \"E\" has a negative total -2; left out", {{"F", 3}}},
        {R"({"ExperimentTotals": {"E": 1, "E": 2}, "TotalExperiments": 2})",
         "Experiment list: experiment \"E\" is listed twice; the last total is used", {{"E", 2}}},
        {R"({"ExperimentTotals": {"E": 2, "F": 3}, "TotalExperiments": 4})",
         "Experiment list: \"TotalExperiments\" 4 is below the sum of the experiments' totals, 5", {{"E", 2}, {"F", 3}}},
    };
    for (const auto& c : cases) {
        Log::Clear();
        auto list = ExperimentListFromJsonText(c.text);
        ASSERT_TRUE(list) << c.text;
        EXPECT_EQ(list->ExperimentTotals, c.totals) << c.text;
        EXPECT_EQ(Log::Count(LogLevel::Warning, c.warning), 1) << c.text;
        // Exactly one log entry in all, so a further warning about the same text would be noticed.
        EXPECT_EQ(Log::Entries().size(), 1u) << c.text;
    }
    // Keeps the warnings of the last case out of the log that the next test starts with.
    Log::Clear();
}
