// The login queue's samples and the dialog text made from them: when an estimate exists, its
// rounding, the clock's wrap and the filling of the wording's markers.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "quarnel_app/screens/glue_strings.hpp"
#include "quarnel_app/screens/login/queue.hpp"

namespace quarnel_app::login::queue {
namespace {

// Fields stay in this order because the cases below fill them by position: {9, 100} is place 9
// reported at 100 ms on a 32-bit millisecond clock.
struct Report {
    uint32_t position, at_ms;
};

// Feeds the reports in the order given, oldest first. The estimate stores them the other way
// round, newest at index 0.
QueueEstimate sampled(const std::vector<Report>& reports) {
    QueueEstimate q;
    for (const Report& r : reports) q.sample(r.position, r.at_ms);
    return q;
}

// Eight reports: `first` place seven times from `start_ms` on, 5 s apart, then `last` 40 s after
// the start.
QueueEstimate over_40s(uint32_t first, uint32_t last, uint32_t start_ms) {
    // The seven equal places each take a slot only because fewer than eight samples are held, so
    // the last report lands in the eighth slot and the first one is still there as the oldest. The
    // span from oldest to newest is then exactly 40000 ms.
    std::vector<Report> reports;
    for (uint32_t i = 0; i < 7; ++i) reports.push_back({first, start_ms + i * 5000});
    reports.push_back({last, start_ms + 40000});
    return sampled(reports);
}

// The built-in wording for a missing realm name, which applies while no glue strings are passed.
std::string unnamed(uint32_t place, const std::string& estimate) {
    return "Realm is Full\nPosition in queue: " + std::to_string(place) + "\nEstimated time: " + estimate;
}

const std::optional<std::string> kNoRealm;

TEST(LoginQueueEstimate, SamplesShiftUntilEightThenARepeatOnlyMovesTheNewestTime) {
    // Newest first: the second report sits at index 0 and pushes the first, at 100 ms, to index 1.
    QueueEstimate q = sampled({{9, 100}, {9, 200}});
    EXPECT_EQ(q.positions[1], 9u);
    EXPECT_EQ(q.times_ms[1], 100u) << "fewer than eight: a repeat still takes a slot";

    // The ninth report repeats place 10 while all eight slots are taken, so only the newest time
    // changes, from 8 to 50. Nothing shifts, and place 17 at 1 ms stays the oldest.
    q = sampled({{17, 1}, {16, 2}, {15, 3}, {14, 4}, {13, 5}, {12, 6}, {11, 7}, {10, 8}, {10, 50}});
    EXPECT_EQ(q.times_ms, (std::array<uint32_t, 8>{50, 7, 6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(q.positions, (std::array<uint32_t, 8>{10, 11, 12, 13, 14, 15, 16, 17}));
    // Place 9 differs from the newest place 10, so this one does shift, and the pair of place 17
    // and 1 ms falls off the end.
    q.sample(9, 60);
    EXPECT_EQ(q.times_ms, (std::array<uint32_t, 8>{60, 50, 7, 6, 5, 4, 3, 2})) << "a new place drops the oldest";
    EXPECT_EQ(q.positions, (std::array<uint32_t, 8>{9, 10, 11, 12, 13, 14, 15, 16}));
}

// An estimate needs eight samples, a place that has gone down and at least 1 ms a place in whole
// numbers. With places 80 to 40 between 1 ms and 9 ms, 8 / 40 gives 0, so the text stays at
// "Calculating...". The wrapped case starts 4096 ms before the 32-bit clock returns to zero;
// unsigned subtraction still gives 40000 ms.
TEST(LoginQueueEstimate, TextFollowsTheEstimate) {
    struct Case {
        const char* name;
        QueueEstimate q;
        uint32_t now_ms;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"no samples show place 0", {}, 5000, unnamed(0, "Calculating...")},
        {"seven samples, however fast", sampled({{80, 1}, {70, 2}, {60, 3}, {55, 4}, {50, 5}, {45, 6}, {40, 7}}),
         8, unnamed(40, "Calculating...")},
        {"eight samples of one place", sampled(std::vector<Report>(8, Report{40, 1000})), 90000,
         unnamed(40, "Calculating...")},
        {"a growing queue", over_40s(40, 80, 1000), 41000, unnamed(80, "Calculating...")},
        {"under 1 ms a place", sampled({{80, 1}, {75, 2}, {70, 3}, {65, 4}, {60, 5}, {55, 6}, {50, 7}, {40, 8}}), 9,
         unnamed(40, "Calculating...")},
        // 40 places in 40 s: 1000 ms a place.
        {"40 places left: 40 s", over_40s(80, 40, 1000), 41000, unnamed(40, "< 1 minute")},
        {"100 places left: 100 s, rounded down", over_40s(140, 100, 1000), 41000, unnamed(100, "1 min")},
        {"60 places left: exactly a minute", over_40s(100, 60, 1000), 41000, unnamed(60, "1 min")},
        {"the clock wrapped between samples", over_40s(140, 100, 0xFFFFF000u), 0xFFFFF000u + 40000u,
         unnamed(100, "1 min")},
        // 3500 ms a place by now, 35 s for the 10 places, less the 100 s since the newest report.
        {"long past the estimate: negative", over_40s(50, 10, 1000), 141000, unnamed(10, "< 1 minute")},
    };
    for (const Case& c : cases) EXPECT_EQ(c.q.text(c.now_ms, kNoRealm, nullptr), c.expected) << c.name;
}

TEST(LoginQueueEstimate, WordingNamesTheRealmAndFillsEachMarkerOnce) {
    // All three are read at 41000 ms, the time of the newest report, so nothing is taken off for
    // waiting: 1000 ms a place gives 100 s and 40 s. The third has no samples and shows place 0.
    const QueueEstimate minutes = over_40s(140, 100, 1000), seconds = over_40s(80, 40, 1000), unknown;
    glue_strings::GlueStrings glue;
    // The first text has three number markers for two values, place and minutes, so the third must
    // survive. The last one puts the place before the realm, so each value has to find the marker
    // of its own kind. No key for a named realm with minutes is given, which forces the built-in
    // wording.
    glue.texts = {{"QUEUE_TIME_LEFT", "Wait %d, %d min (%d)"},
                  {"QUEUE_TIME_LEFT_SECONDS", "Nearly there"},
                  {"QUEUE_NAME_TIME_LEFT_UNKNOWN", "%d ahead on %s"}};
    struct Case {
        const char* name;
        // A reference, so the three estimates above must outlive the table.
        const QueueEstimate& q;
        std::optional<std::string> realm;
        const glue_strings::GlueStrings* glue;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"named, minutes", minutes, "Stormhold", nullptr,
         "Stormhold is Full\nPosition in queue: 100\nEstimated time: 1 min"},
        {"named, seconds", seconds, "Stormhold", nullptr,
         "Stormhold is Full\nPosition in queue: 40\nEstimated time: < 1 minute"},
        {"named, unknown", unknown, "Stormhold", nullptr,
         "Stormhold is Full\nPosition in queue: 0\nEstimated time: Calculating..."},
        {"an empty name is no name", seconds, "", nullptr, unnamed(40, "< 1 minute")},
        {"a name holding markers is not filled in", unknown, "%d%s", nullptr,
         "%d%s is Full\nPosition in queue: 0\nEstimated time: Calculating..."},
        {"glue string, a third marker stays", minutes, std::nullopt, &glue, "Wait 100, 1 min (%d)"},
        {"glue string without markers", seconds, std::nullopt, &glue, "Nearly there"},
        {"glue string, markers in its own order", unknown, "Stormhold", &glue, "0 ahead on Stormhold"},
        {"a key the glue lacks falls back", minutes, "Stormhold", &glue,
         "Stormhold is Full\nPosition in queue: 100\nEstimated time: 1 min"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.q.text(41000, c.realm, c.glue), c.expected) << c.name;
}

}  // namespace
}  // namespace quarnel_app::login::queue
