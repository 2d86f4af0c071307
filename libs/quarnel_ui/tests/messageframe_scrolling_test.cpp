// The scrolling message frame's store: the bounded history and a reader's offset as lines arrive,
// the lines a viewport shows, line and page scrolling with its fade restart, fading only at the
// bottom, and colour updates by line id.
#include "quarnel_ui/widget/kinds/messageframe.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace quarnel_ui::widget::kinds {
namespace {

// A store of `count` lines named "0" (oldest) upwards, each `rows` rows tall.
ScrollingMessageState scrolling_store(size_t count, size_t max_lines = 64, uint16_t rows = 1) {
    ScrollingMessageState s;
    s.max_lines = max_lines;
    for (size_t i = 0; i < count; ++i) {
        s.add(std::to_string(i), 1, 1, 1);
        s.lines.back().rows = rows;
    }
    return s;
}

std::vector<std::string> shown_texts(const ScrollingMessageState& s, uint32_t rows) {
    const auto [first, end] = s.displayed_range(rows);
    std::vector<std::string> out;
    for (size_t i = first; i < end; ++i) out.push_back(s.lines[i].text);
    return out;
}

TEST(ScrollingMessageState, FullStoreDropsItsOldestLine) {
    ScrollingMessageState s = scrolling_store(9, 8);
    ASSERT_EQ(s.lines.size(), 8u);
    EXPECT_EQ(s.lines.front().text, "1");
    EXPECT_EQ(s.lines.back().text, "8");
    EXPECT_EQ(s.version, 9u);
}

TEST(ScrollingMessageState, ReaderScrolledBackKeepsHisPlaceAsNewLinesArrive) {
    struct Case {
        size_t lines_before;
        size_t offset_after;
        std::vector<std::string> shown_after;
    };
    // Below the limit the offset follows the new line and the view holds still; in a full store
    // the dropped oldest line takes the rise back, so the view moves one line on.
    const Case cases[] = {
        {5, 3, {"0", "1", "2"}},
        {8, 2, {"4", "5", "6"}},
    };
    for (const Case& c : cases) {
        ScrollingMessageState s = scrolling_store(c.lines_before, 8);
        s.scroll_up(3);
        s.scroll_up(3);
        s.add("new", 1, 1, 1);
        EXPECT_EQ(s.offset, c.offset_after) << c.lines_before;
        EXPECT_EQ(shown_texts(s, 3), c.shown_after) << c.lines_before;
    }
}

TEST(ScrollingMessageState, OffsetNeverPointsPastTheOldestLine) {
    ScrollingMessageState s = scrolling_store(3, 3);
    s.scroll_to_top(2);
    EXPECT_EQ(s.offset, 2u);
    s.max_lines = 1;  // a shrink outside set_max_lines leaves the offset to the next add
    s.add("x", 1, 1, 1);
    EXPECT_EQ(s.lines.size(), 1u);
    EXPECT_EQ(s.offset, 0u);
}

TEST(ScrollingMessageState, SetMaxLinesEmptiesTheStoreAndKeepsAtLeastOneLine) {
    ScrollingMessageState s = scrolling_store(5, 8);
    s.scroll_up(2);
    const uint64_t version = s.version;
    s.set_max_lines(0);
    EXPECT_TRUE(s.lines.empty());
    EXPECT_EQ(s.offset, 0u);
    EXPECT_EQ(s.max_lines, 1u);
    EXPECT_EQ(s.version, version + 1);
    s.add("a", 1, 1, 1);
    s.add("b", 1, 1, 1);
    ASSERT_EQ(s.lines.size(), 1u);
    EXPECT_EQ(s.lines.front().text, "b");
}

TEST(ScrollingMessageState, ViewportShowsLinesUpwardsFromTheBottomLineShown) {
    struct Case {
        std::vector<uint16_t> rows;  // oldest first
        size_t offset;
        uint32_t viewport;
        std::pair<size_t, size_t> range;
    };
    const Case cases[] = {
        {{1, 1, 1, 1, 1}, 0, 3, {2, 5}},
        {{1, 1, 1, 1, 1}, 2, 3, {0, 3}},
        {{1, 1, 1, 1, 1}, 3, 3, {0, 2}},      // stops at the oldest line
        {{1, 1, 1, 1, 1}, 9, 3, {0, 1}},      // an offset past the oldest shows the oldest
        {{1, 1, 1, 1, 1}, 0, 0, {0, 0}},
        {{1, 2, 1}, 0, 2, {1, 3}},            // the last line counted may overflow the view
        {{1, 1, 12}, 0, 10, {2, 3}},          // a tall line is shown alone
        {{0, 0, 0}, 0, 2, {1, 3}},            // unmeasured lines count one row
        {{}, 0, 4, {0, 0}},
    };
    for (const Case& c : cases) {
        ScrollingMessageState s;
        s.max_lines = 64;
        for (uint16_t r : c.rows) {
            s.add("l", 1, 1, 1);
            s.lines.back().rows = r;
        }
        s.offset = c.offset;
        EXPECT_EQ(s.displayed_range(c.viewport), c.range) << c.offset << "/" << c.viewport;
        EXPECT_EQ(s.displayed_count(c.viewport), c.range.second - c.range.first) << c.offset << "/" << c.viewport;
    }
}

TEST(ScrollingMessageState, ScrollMovesStayBetweenTheBottomAndTheOldestLine) {
    enum Move { up, down, top, bottom, page_up, page_down };
    struct Case {
        size_t lines;
        uint16_t rows;
        size_t start;
        Move move;
        uint32_t viewport;
        size_t offset;
    };
    const Case cases[] = {
        {5, 1, 0, up, 3, 1},          {5, 1, 4, up, 3, 4},          {5, 1, 2, down, 3, 1},
        {5, 1, 0, down, 3, 0},        {5, 1, 1, top, 3, 4},         {5, 1, 3, bottom, 3, 0},
        {30, 1, 0, page_up, 10, 9},   {30, 1, 9, page_up, 10, 18},  {30, 1, 25, page_up, 10, 29},
        {30, 1, 18, page_down, 10, 9}, {30, 1, 5, page_down, 10, 0}, {3, 12, 0, page_up, 10, 1},
        {30, 1, 0, page_up, 0, 1},    {30, 1, 4, page_down, 0, 3},  {0, 1, 0, up, 3, 0},
        {0, 1, 0, top, 3, 0},         {0, 1, 0, page_up, 3, 0},     {0, 1, 0, page_down, 3, 0},
    };
    for (const Case& c : cases) {
        ScrollingMessageState s = scrolling_store(c.lines, 64, c.rows);
        s.offset = c.start;
        switch (c.move) {
            case up: s.scroll_up(c.viewport); break;
            case down: s.scroll_down(c.viewport); break;
            case top: s.scroll_to_top(c.viewport); break;
            case bottom: s.scroll_to_bottom(c.viewport); break;
            case page_up: s.page_up(c.viewport); break;
            case page_down: s.page_down(c.viewport); break;
        }
        EXPECT_EQ(s.offset, c.offset) << "move " << int(c.move) << " from " << c.start << " over " << c.lines;
    }
}

TEST(ScrollingMessageState, VisibleTimeStopsAtZeroAndFadedLinesStay) {
    ScrollingMessageState s = scrolling_store(1);
    s.tick(11.5f);
    EXPECT_EQ(s.lines.front().visible_remaining, 0.0f);  // clamped, unlike the plain store
    EXPECT_EQ(s.lines.front().alpha, 1.0f);
    s.tick(1.5f);
    EXPECT_EQ(std::bit_cast<uint32_t>(s.lines.front().alpha), std::bit_cast<uint32_t>(127.0f / 255.0f));
    s.tick(5.0f);
    ASSERT_EQ(s.lines.size(), 1u);
    EXPECT_EQ(s.lines.front().alpha, 0.0f);
    EXPECT_EQ(s.lines.front().fade_remaining, 0.0f);

    ScrollingMessageState sudden = scrolling_store(1);
    sudden.fade_duration = 0.0f;
    sudden.tick(10.0f);
    sudden.tick(0.01f);
    EXPECT_EQ(sudden.lines.front().alpha, 0.0f);
}

TEST(ScrollingMessageState, NothingFadesWhileScrolledBackAndScrollingRestoresTheShownLines) {
    ScrollingMessageState s = scrolling_store(6);
    s.tick(12.0f);
    s.tick(2.0f);  // every line part faded
    s.scroll_up(2);  // shows lines 3 and 4, restarting them
    for (size_t i : {3u, 4u}) {
        EXPECT_EQ(s.lines[i].alpha, 1.0f) << i;
        EXPECT_EQ(s.lines[i].visible_remaining, 10.0f) << i;
        EXPECT_EQ(s.lines[i].fade_remaining, 3.0f) << i;
    }
    const float faded = s.lines[5].alpha;
    EXPECT_LT(faded, 1.0f);
    s.tick(100.0f);
    EXPECT_EQ(s.lines[3].visible_remaining, 10.0f);
    EXPECT_EQ(s.lines[5].alpha, faded);
    s.scroll_to_bottom(2);
    for (size_t i : {4u, 5u}) {
        EXPECT_EQ(s.lines[i].alpha, 1.0f) << i;
        EXPECT_EQ(s.lines[i].visible_remaining, 10.0f) << i;
        EXPECT_EQ(s.lines[i].fade_remaining, 3.0f) << i;
    }
    EXPECT_LT(s.lines[0].alpha, 1.0f);  // out of view, left as it was

    ScrollingMessageState still = scrolling_store(2);
    still.fading = false;
    still.tick(20.0f);
    EXPECT_EQ(still.lines.front().visible_remaining, 10.0f);
}

TEST(ScrollingMessageState, ColourUpdateByIdChangesOnlyDifferingLinesOfThatId) {
    ScrollingMessageState s;
    s.add_with_id("a", 1, 0, 0, 7);
    s.add_with_id("b", 0, 0, 1, 7);
    s.add_with_id("c", 1, 0, 0, 3);
    s.add("d", 1, 0, 0);
    s.lines[0].alpha = 0.5f;
    const uint64_t version = s.version;

    EXPECT_EQ(s.update_color_by_id(0, 0, 0, 1), 0u);
    EXPECT_EQ(s.update_color_by_id(42, 0, 0, 1), 0u);
    EXPECT_EQ(s.version, version);

    EXPECT_EQ(s.update_color_by_id(7, -1.0f, 0.0f, 2.0f), 1u);  // "b" already has it
    EXPECT_EQ(s.version, version + 1);
    EXPECT_EQ(s.lines[0].r, 0);
    EXPECT_EQ(s.lines[0].b, 255);
    EXPECT_EQ(s.lines[0].alpha, 0.5f);
    EXPECT_EQ(s.lines[2].r, 255);
    EXPECT_EQ(s.lines[3].id, 0u);
    EXPECT_EQ(s.update_color_by_id(7, 0, 0, 1), 0u);
    EXPECT_EQ(s.version, version + 1);
}

TEST(ScrollingMessageState, ClearDropsEveryLineAndReturnsToTheBottom) {
    ScrollingMessageState s = scrolling_store(4);
    s.scroll_up(1);
    s.clear();
    EXPECT_TRUE(s.lines.empty());
    EXPECT_EQ(s.offset, 0u);
    EXPECT_EQ(s.version, 5u);
}

}  // namespace
}  // namespace quarnel_ui::widget::kinds
