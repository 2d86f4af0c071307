/*
 * Drives the logger through its calls and reads the results back from the ring of recent lines, as
 * strings or through the signal-safe copy. Filter, ring and console setting outlive a single test,
 * so the fixture sets them before and after each one. A line's time stamp is not known beforehand,
 * except that the first line after a clear is expected to read 0.000; the other lines are compared
 * by their ending or through has_header_then.
 */
#include "engine/core/log.hpp"

#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace {

namespace log = engine::log;

// Counts how often it is formatted, to show that filtered events are never formatted.
struct Costly {
    // Not owned: it points to a counter in the test, which each formatting raises before printing
    // the new count.
    int* formats;
};

// "+" seconds in a field of 9 with 3 decimals, "s ", and then `rest`.
bool has_header_then(const std::string& line, std::string_view rest) {
    // In "+    0.000s INFO" the sign is at 0, the number at 1 to 9, the s at 10 and a blank at 11.
    // For a line of exactly 11 characters, line[11] is the string's closing nul, so the check
    // fails without reading past the end.
    if (line.size() < 11 || line[0] != '+' || line[10] != 's' || line[11] != ' ') return false;
    const std::string_view secs(line.data() + 1, 9);
    // The number is right-aligned, so blanks may lead. From the first other character on,
    // everything but the dot must be a digit; the dot at index 5 leaves three decimals.
    const auto first = secs.find_first_not_of(' ');
    if (first == std::string_view::npos || secs[5] != '.') return false;
    for (std::size_t i = first; i < 9; ++i)
        if (i != 5 && (secs[i] < '0' || secs[i] > '9')) return false;
    // The rest has to match to its end, not merely start the same.
    return std::string_view(line).substr(12) == rest;
}

class Log : public ::testing::Test {
protected:
    void SetUp() override {
        log::set_console(false);
        // An empty filter lets Info and above through; tests that set no filter rely on this, and
        // one of them expects its Debug event to be dropped.
        log::set_filter({});
        log::set_ring_capacity(log::DEFAULT_RING_CAPACITY);
        log::clear_recent();
    }
    // Tests may end with a narrowed filter or a ring of 3 lines, which must not reach whatever
    // runs next in the process.
    void TearDown() override {
        log::set_filter({});
        log::set_ring_capacity(log::DEFAULT_RING_CAPACITY);
        log::clear_recent();
        log::set_console(true);
    }
};

}  // namespace

// A specialisation of a template in fmt cannot stand inside the unnamed namespace, so that
// namespace is closed around it. It must also come before the first test that formats a Costly.
// The int base supplies the parsing of the format text.
template <>
struct fmt::formatter<Costly> : fmt::formatter<int> {
    auto format(const Costly& c, format_context& ctx) const {
        ++*c.formats;
        return fmt::formatter<int>::format(*c.formats, ctx);
    }
};

namespace {

TEST_F(Log, RingLinesCarryTimeLevelTargetAndText) {
    EXPECT_TRUE(log::recent().empty());
    log::info(log::Target{"quarnel_world::frame_pace"}, "frame_pace: pinned to {:.4f} ms/frame", 16.6667);
    log::warn("net: {} dropped", "packet");
    log::error(log::Target{"trade"}, "trade: closed");
    const auto lines = log::recent();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "+    0.000s INFO  quarnel_world::frame_pace: frame_pace: pinned to 16.6667 ms/frame");
    // No target given: the module of the file that logs.
    EXPECT_TRUE(has_header_then(lines[1], "WARN  engine::core::tests::log_test: net: packet dropped")) << lines[1];
    EXPECT_TRUE(has_header_then(lines[2], "ERROR trade: trade: closed")) << lines[2];
}

// Events logged without a target, by every kind of call, carry their file's module path; so do
// already formatted lines and events with fields whose target is left empty.
TEST_F(Log, UntargetedEventsCarryTheirFilesModule) {
    log::info("one");
    log::write(log::Level::Warn, {}, "two");
    log::event(log::Level::Error, log::Target{}, "three", {{"n", 3}});
    const auto lines = log::recent();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "+    0.000s INFO  engine::core::tests::log_test: one");
    EXPECT_TRUE(has_header_then(lines[1], "WARN  engine::core::tests::log_test: two")) << lines[1];
    EXPECT_TRUE(has_header_then(lines[2], "ERROR engine::core::tests::log_test: three n=3")) << lines[2];
}

TEST_F(Log, ModulePathOfASourceFile) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"libs/quarnel_world/terrain/plugin.cpp", "quarnel_world::terrain::plugin"},
        {"engine/core/log.hpp", "engine::core::log"},
        {"../libs/quarnel_app/net/io.cpp", "quarnel_app::net::io"},
        {"../../libs/quarnel_app/net/io.cpp", "quarnel_app::net::io"},
        {"./src/main.cpp", "src::main"},
        {"libs/quarnel_ui/frames/v1.2/tree", "quarnel_ui::frames::v1.2::tree"},
        {"", ""},
    };
    char buf[64];
    // Leading ./ and ../ steps and the libs folder are dropped, slashes become ::, and a .cpp or
    // .hpp ending is cut. The dot in the folder v1.2 stays.
    for (const auto& [file, module] : cases) EXPECT_EQ(log::module_path(file, buf), module) << file;
    char small[8];
    // The buffer's size is the limit: 8 bytes take the first 8 characters of quarnel_app::net::io,
    // with none kept for a closing nul.
    EXPECT_EQ(log::module_path("../libs/quarnel_app/net/io.cpp", small), "quarnel_");
}

// A directive reaches the events logged without a target through their module, and `enabled`
// without a target answers for that module too.
TEST_F(Log, DirectivesReachUntargetedEventsByTheirModule) {
    // The directive names a parent of this file's module, so Debug passes here although the
    // general level is Warn.
    log::set_filter({log::Level::Warn, {{"engine::core::tests", log::Level::Debug}}});
    EXPECT_TRUE(log::enabled(log::Level::Debug));
    log::debug("kept");
    log::set_filter({log::Level::Info, {{"engine::core::tests::log_test", log::Level::Error}}});
    EXPECT_FALSE(log::enabled(log::Level::Warn));
    // engine::core lies above the directive's module, not below it, so the general Info level
    // decides.
    EXPECT_TRUE(log::enabled(log::Level::Warn, "engine::core"));
    log::warn("refused");
    log::write(log::Level::Warn, {}, "refused too");
    log::info(log::Target{"engine::core"}, "kept too");
    const auto lines = log::recent();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].ends_with("DEBUG engine::core::tests::log_test: kept")) << lines[0];
    EXPECT_TRUE(lines[1].ends_with("INFO  engine::core: kept too")) << lines[1];
}

TEST_F(Log, FieldsFollowTheTextInTheirDebugForm) {
    // The blank before the fields is written even after an empty text, hence the two blanks before
    // count in the expected line.
    log::event(log::Level::Info, log::Target{"quarnel_world::census"}, "", {{"count", 3}, {"name", "x"}});
    log::event(log::Level::Warn, log::Target{"t"}, "msaa: lowered",
               {{"from", 8u}, {"ok", false}, {"scale", 0.5}, {"path", "a\"b\\c\n\x01"}});
    log::event(log::Level::Debug, log::Target{"t"}, "filtered", {{"n", 1}});
    const auto lines = log::recent();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "+    0.000s INFO  quarnel_world::census:  count=3 name=\"x\"");
    // Within the string field the quote, the backslash, the newline and the byte 0x01 each come
    // out as an escape, while numbers and booleans stay bare.
    EXPECT_TRUE(has_header_then(
        lines[1], "WARN  t: msaa: lowered from=8 ok=false scale=0.5 path=\"a\\\"b\\\\c\\n\\u{1}\""))
        << lines[1];
}

TEST_F(Log, RingKeepsTheNewestLinesOldestFirst) {
    for (int i = 0; i < 250; ++i) log::info("line {}", i);
    const auto lines = log::recent();
    ASSERT_EQ(lines.size(), 200u);
    EXPECT_TRUE(lines.front().ends_with("INFO  engine::core::tests::log_test: line 50")) << lines.front();
    EXPECT_TRUE(lines.back().ends_with("INFO  engine::core::tests::log_test: line 249")) << lines.back();

    log::set_ring_capacity(3);
    const auto kept = log::recent();
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_TRUE(kept.front().ends_with("line 247"));
}

TEST_F(Log, SignalSafeCopyMatchesTheRing) {
    // Room for a full ring: a line takes at most 400 bytes and a newline, so 402 for each is
    // enough.
    std::vector<char> buf(200 * 402);
    size_t bytes = 0;
    EXPECT_EQ(log::copy_recent_signal_safe(buf.data(), buf.size(), &bytes), 0u);
    for (int i = 0; i < 250; ++i) log::info("line {}", i);
    log::info("{}", std::string(1000, 'x'));  // cut at 400 bytes
    // Builds the expected copy from recent(). Cutting at 400 bytes here too makes the comparison
    // hold even if the ring returns the long line whole.
    auto join = [](const std::vector<std::string>& lines) {
        std::string out;
        for (const auto& l : lines) out += l.substr(0, 400) + "\n";
        return out;
    };
    EXPECT_EQ(log::copy_recent_signal_safe(buf.data(), buf.size(), &bytes), 200u);
    EXPECT_EQ(std::string(buf.data(), bytes), join(log::recent()));
    log::set_ring_capacity(3);
    EXPECT_EQ(log::copy_recent_signal_safe(buf.data(), buf.size(), &bytes), 3u);
    EXPECT_EQ(std::string(buf.data(), bytes), join(log::recent()));
    // Lines that do not fit are left out.
    EXPECT_EQ(log::copy_recent_signal_safe(buf.data(), 10, &bytes), 0u);
    log::clear_recent();
    EXPECT_EQ(log::copy_recent_signal_safe(buf.data(), buf.size(), &bytes), 0u);
}

TEST_F(Log, FilterByLevelAndTargetDirectives) {
    log::set_filter({log::Level::Info, {{"engine::gpu", log::Level::Error}, {"engine::gpu::shader", log::Level::Warn}}});
    struct Case {
        log::Level level;
        std::string_view target;
        bool passes;
    };
    const Case cases[] = {
        {log::Level::Info, "", true},
        {log::Level::Debug, "", false},
        {log::Level::Info, "quarnel_world::view", true},
        {log::Level::Warn, "engine::gpu", false},
        {log::Level::Error, "engine::gpu", true},
        {log::Level::Warn, "engine::gpu::device", false},  // below the gpu directive
        {log::Level::Warn, "engine::gpu::shader", true},   // the more specific directive wins
        {log::Level::Info, "engine::gpu::shader", false},
        {log::Level::Info, "engine::gpux", true},  // not a module below engine::gpu
        {log::Level::Off, "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(log::enabled(c.level, c.target), c.passes) << log::level_name(c.level) << " " << c.target;

    // A directive can also be looser than the general level: Debug passes for this one target
    // while others still need Warn.
    log::set_filter({log::Level::Warn, {{"quarnel_world::thread_qos", log::Level::Debug}}});
    EXPECT_TRUE(log::enabled(log::Level::Debug, "quarnel_world::thread_qos"));
    EXPECT_FALSE(log::enabled(log::Level::Info, "quarnel_world::view"));
}

TEST_F(Log, FilteredEventsAreNeitherFormattedNorKept) {
    int formats = 0;
    log::set_level(log::Level::Warn);
    log::info("never {}", Costly{&formats});
    log::debug(log::Target{"engine::gpu"}, "never {}", Costly{&formats});
    EXPECT_EQ(formats, 0);
    EXPECT_TRUE(log::recent().empty());
    // Costly prints its count after raising it, so "kept 1" also shows that the two refused events
    // never reached the formatter.
    log::warn("kept {}", Costly{&formats});
    EXPECT_EQ(formats, 1);
    ASSERT_EQ(log::recent().size(), 1u);
    EXPECT_TRUE(log::recent()[0].ends_with("WARN  engine::core::tests::log_test: kept 1"));
}

TEST_F(Log, ConcurrentWritersKeepWholeLines) {
    // 2000 events in all, ten times what the ring holds, so writers also compete while old lines
    // are being pushed out.
    constexpr int threads = 4, per_thread = 500;
    std::vector<std::jthread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([t] {
            for (int i = 0; i < per_thread; ++i) log::info(log::Target{"engine::test"}, "worker {} event {}", t, i);
        });
    pool.clear();  // joins
    const auto lines = log::recent();
    ASSERT_EQ(lines.size(), 200u);
    for (const auto& l : lines) {
        // Skips the time stamp; the min keeps substr from throwing on a line that is too short. As
        // text is cut from l itself, has_header_then checks only the stamp here.
        const auto text = l.substr(std::min<std::size_t>(l.size(), 12));
        EXPECT_TRUE(text.starts_with("INFO  engine::test: worker ") && has_header_then(l, text)) << l;
    }
    // Each thread's own events stay in order.
    for (int t = 0; t < threads; ++t) {
        // Starts below the first event number, 0. A worker with no line left in the ring passes
        // unchecked.
        int last = -1;
        for (const auto& l : lines) {
            const auto prefix = fmt::format("worker {} event ", t);
            auto at = l.find(prefix);
            if (at == std::string::npos) continue;
            const int n = std::stoi(l.substr(at + prefix.size()));
            EXPECT_GT(n, last);
            last = n;
        }
    }
}

}  // namespace
