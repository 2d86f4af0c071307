// The trace file: off without QUARNEL_MOVE_TRACE, the header and line layout, the tag filter, and the
// one message for a file that cannot be created.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "engine/core/env.hpp"
#include "quarnel_assets/trace.hpp"

namespace {

namespace trace = quarnel_assets::trace;

// The trace keeps its state for the whole process, so it is reset before and after each test;
// otherwise one test's file and tags would carry over into the next.
class TraceTest : public ::testing::Test {
protected:
    void SetUp() override { trace::reset_for_tests(); }
    void TearDown() override {
        trace::reset_for_tests();
        // Removing a file that was never created is not an error, so tests that write nothing can
        // share this step.
        std::filesystem::remove(path_);
    }
    std::string read() const {
        std::ifstream f(path_);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    // The process id keeps test programs running at the same time off each other's file.
    std::filesystem::path path_ = std::filesystem::temp_directory_path() / ("quarnel-trace-" + std::to_string(::getpid()));
};

TEST_F(TraceTest, OffWithoutTheVariable) {
    engine::env::ScopedEnv env({});
    EXPECT_FALSE(trace::enabled());
    EXPECT_FALSE(trace::enabled_for("move"));
    trace::line("move", "x");
    EXPECT_FALSE(std::filesystem::exists(path_));
}

TEST_F(TraceTest, HeaderAndLines) {
    engine::env::ScopedEnv env({{"QUARNEL_MOVE_TRACE", path_.string()}});
    ASSERT_TRUE(trace::enabled());
    trace::line("summon", "whole tag");
    trace::line("in", "padded");
    // Read while the trace is still on, so both lines must have reached the file by now.
    const std::string text = read();
    std::istringstream lines(text);
    std::string header, first, second;
    std::getline(lines, header);
    std::getline(lines, first);
    std::getline(lines, second);
    EXPECT_TRUE(header.starts_with("# t0=")) << header;
    EXPECT_TRUE(header.ends_with(" (unix epoch seconds at t=0)")) << header;
    // The stamp runs from after the five characters of "# t0=" to the next space.
    const std::string stamp = header.substr(5, header.find(' ', 5) - 5);
    ASSERT_NE(stamp.find('.'), std::string::npos) << header;
    EXPECT_EQ(stamp.size() - stamp.find('.'), 4u) << header;  // three decimals
    EXPECT_GT(std::stod(stamp), 1.6e9);
    ASSERT_EQ(first.size(), std::string("t=    0.000 summon whole tag").size()) << first;
    // The last digit is left open, which allows up to 9 ms between the start of the trace and this
    // line.
    EXPECT_TRUE(first.starts_with("t=    0.00")) << first;
    EXPECT_EQ(first.substr(11), " summon whole tag");
    // The time field takes 11 characters. A tag is padded to four and followed by a space, so "in"
    // gets three spaces; the longer "summon" is not cut.
    EXPECT_EQ(second.substr(11), " in   padded");
}

TEST_F(TraceTest, TagFilter) {
    struct Case {
        const char* tags;
        std::vector<std::pair<const char*, bool>> expect;
    };
    // Tags are split at commas, trimmed and matched whole, with letter case counting. Empty
    // entries are dropped, and a list with nothing left lets every tag through.
    const Case cases[] = {
        {" move , ,ride ,,", {{"move", true}, {"ride", true}, {"Move", false}, {"spl", false}}},
        {",,", {{"move", true}, {"anything", true}}},
        {"aur", {{"aur", true}, {"au", false}}},
    };
    for (const Case& c : cases) {
        // The reset makes the next call read this case's variables instead of keeping the previous
        // tag list.
        trace::reset_for_tests();
        engine::env::ScopedEnv env({{"QUARNEL_MOVE_TRACE", path_.string()}, {"QUARNEL_MOVE_TRACE_TAGS", c.tags}});
        for (auto [tag, on] : c.expect) EXPECT_EQ(trace::enabled_for(tag), on) << c.tags << " / " << tag;
    }
}

TEST_F(TraceTest, UncreatableFileGivesOneMessage) {
    engine::env::ScopedEnv env({{"QUARNEL_MOVE_TRACE", "/nonexistent-folder/trace.txt"}});
    ::testing::internal::CaptureStderr();
    // The first call fails and reports; the later calls must remember the failure rather than try
    // again, or the count below would exceed one.
    EXPECT_FALSE(trace::enabled());
    EXPECT_FALSE(trace::enabled_for("move"));
    trace::line("move", "x");
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(err.starts_with("dbg-trace: cannot create /nonexistent-folder/trace.txt: ")) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
}

}  // namespace
