// The plain message frame's store: colour and alpha bytes at add, the visible time and fade of
// each line over ticks, dropping faded lines in order, and trimming to the viewport's rows.
#include "quarnel_ui/widget/kinds/messageframe.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

namespace quarnel_ui::widget::kinds {
namespace {

constexpr float nan_value = std::numeric_limits<float>::quiet_NaN();

// Texts come out in store order, oldest first, so one comparison checks both which lines are left
// and their order.
std::vector<std::string> plain_texts(const MessageFrameState& s) {
    std::vector<std::string> out;
    for (const MessageLine& line : s.lines) out.push_back(line.text);
    return out;
}

TEST(MessageFrameState, AddStoresColourBytesSteppedAlphaAndTheStoreTimers) {
    struct Case {
        float c;
        uint8_t byte;
        float alpha;  // for the same value given as alpha
    };
    // Each value is clamped to 0..1, scaled by 255 and rounded to nearest: 0.5 gives 127.5 and so
    // 128, 0.001 gives 0.255 and so 0, 0.003 gives 0.765 and so 1. NaN has to end as 0.
    const Case cases[] = {
        {0.5f, 128, 128.0f / 255.0f}, {1.5f, 255, 1.0f},  {1.0f, 255, 1.0f},
        {-0.2f, 0, 0.0f},             {0.0f, 0, 0.0f},    {nan_value, 0, 0.0f},
        {0.001f, 0, 0.0f},            {0.003f, 1, 1.0f / 255.0f},
    };
    for (const Case& c : cases) {
        MessageFrameState s;
        s.time_visible = 4.0f;
        s.fade_duration = 2.0f;
        // Green stays at 0.25 (63.75, so byte 64) while the others vary, which would expose
        // swapped channels.
        s.add("|cffff0000hit|r", c.c, 0.25f, c.c, c.c);
        ASSERT_EQ(s.lines.size(), 1u);
        const MessageLine& line = s.lines.back();
        EXPECT_EQ(line.r, c.byte) << c.c;
        EXPECT_EQ(line.g, 64) << c.c;
        EXPECT_EQ(line.b, c.byte) << c.c;
        // Comparing bits demands the exact stepped float and also tells -0.0 from 0.0, which ==
        // does not.
        EXPECT_EQ(std::bit_cast<uint32_t>(line.alpha), std::bit_cast<uint32_t>(c.alpha)) << c.c;
        EXPECT_EQ(line.text, "|cffff0000hit|r");
        EXPECT_EQ(line.visible_remaining, 4.0f);
        EXPECT_EQ(line.fade_remaining, 2.0f);
        EXPECT_EQ(line.rows, 1);
        EXPECT_EQ(line.measure_key, 0u);
        EXPECT_EQ(line.id, 0u);
        EXPECT_EQ(s.version, 1u);
    }
}

TEST(MessageFrameState, LineStaysItsVisibleTimeThenFadesAndIsDropped) {
    MessageFrameState s;
    s.add("old", 1, 1, 1, 1);
    // This uses up exactly the 10 s of visible time. The fade has not begun, so alpha is still 1.
    s.tick(10.0f);
    EXPECT_EQ(s.lines.front().visible_remaining, 0.0f);
    EXPECT_EQ(s.lines.front().alpha, 1.0f);
    s.add("new", 1, 1, 1, 1);
    // The fade has 1.5 of 3 s left, and 0.5 * 255 = 127.5 is cut to 127 here, whereas add rounds
    // the same half up to 128.
    s.tick(1.5f);
    // 11.5 s in: half the fade is left, stepped down to a byte.
    EXPECT_EQ(std::bit_cast<uint32_t>(s.lines.front().alpha), std::bit_cast<uint32_t>(127.0f / 255.0f));
    EXPECT_EQ(s.lines.front().fade_remaining, 1.5f);
    EXPECT_EQ(s.lines.back().alpha, 1.0f);
    s.tick(1.5f);
    // 13 s in: the old line is gone, the newer one is untouched.
    EXPECT_EQ(plain_texts(s), (std::vector<std::string>{"new"}));
    EXPECT_EQ(s.lines.front().visible_remaining, 7.0f);
    EXPECT_EQ(s.version, 2u);  // removal by fading is not a change readers count
}

TEST(MessageFrameState, VisibleTimeOvershootsBelowZeroAndTheFadeStartsOnTheNextTick) {
    MessageFrameState s;
    s.add("a", 1, 1, 1, 1);
    // The 1.5 s beyond the visible time is not charged to the fade, which still holds its full 3
    // s.
    s.tick(11.5f);
    EXPECT_EQ(s.lines.front().visible_remaining, -1.5f);
    EXPECT_EQ(s.lines.front().fade_remaining, 3.0f);
    EXPECT_EQ(s.lines.front().alpha, 1.0f);
    // One second of fade leaves 2 of 3 s, so alpha is 2/3 * 255 = 170 steps.
    s.tick(1.0f);
    EXPECT_EQ(s.lines.front().fade_remaining, 2.0f);
    EXPECT_EQ(std::bit_cast<uint32_t>(s.lines.front().alpha), std::bit_cast<uint32_t>(170.0f / 255.0f));
}

TEST(MessageFrameState, WithoutFadeDurationALineVanishesInTheFirstTickAfterItsTime) {
    MessageFrameState s;
    // Set before the add, because a line takes its timers from the store when it is added.
    s.fade_duration = 0.0f;
    s.add("gone", 1, 1, 1, 1);
    s.tick(10.0f);
    EXPECT_EQ(s.lines.size(), 1u);
    s.tick(0.01f);
    EXPECT_TRUE(s.lines.empty());
}

TEST(MessageFrameState, TickLeavesLinesAloneWhenNotFadingOrGivenNoTime) {
    for (bool fading : {false, true}) {
        MessageFrameState s;
        s.fading = fading;
        s.add("a", 1, 1, 1, 1);
        // With fading off a large step must do nothing; with fading on a NaN step must do nothing.
        // Two ticks are needed, since the first could at most spend the visible time and alpha
        // would show a change only on the second.
        s.tick(fading ? nan_value : 100.0f);
        s.tick(fading ? nan_value : 100.0f);
        ASSERT_EQ(s.lines.size(), 1u) << fading;
        EXPECT_EQ(s.lines.front().visible_remaining, 10.0f) << fading;
        EXPECT_EQ(s.lines.front().alpha, 1.0f) << fading;
    }
}

TEST(MessageFrameState, TrimKeepsTheNewestLinesThatFillTheViewport) {
    struct Case {
        std::vector<uint16_t> rows;  // oldest first
        uint32_t viewport;
        std::vector<std::string> kept;
    };
    // Rows are summed from the newest line back until the viewport is filled. For {1, 1, 2, 1} and
    // 3 rows, line "3" gives 1 and line "2" brings it to 3, so "0" and "1" go. A viewport of 0
    // trims nothing.
    const Case cases[] = {
        {{1, 1, 1, 1, 1}, 3, {"2", "3", "4"}},
        {{1, 1, 1, 1, 4}, 3, {"4"}},  // a tall newest line stays alone
        {{1, 1, 2, 1}, 3, {"2", "3"}},
        {{0, 0, 0, 0}, 2, {"2", "3"}},  // unmeasured lines count one row
        {{1, 1, 1}, 0, {"0", "1", "2"}},
        {{1, 1}, 5, {"0", "1"}},
        {{}, 3, {}},
    };
    for (const Case& c : cases) {
        MessageFrameState s;
        for (size_t i = 0; i < c.rows.size(); ++i) {
            s.add(std::to_string(i), 1, 1, 1, 1);
            // Set after the add, which stores 1 row for a new line.
            s.lines.back().rows = c.rows[i];
        }
        const uint64_t version = s.version;
        s.trim_to_viewport(c.viewport);
        EXPECT_EQ(plain_texts(s), c.kept) << c.viewport << " rows over " << c.rows.size() << " lines";
        // Trimming, like fading out, leaves the version alone.
        EXPECT_EQ(s.version, version);
    }
}

TEST(MessageFrameState, ClearDropsEveryLineAndCountsAsAChange) {
    MessageFrameState s;
    s.add("a", 1, 1, 1, 1);
    s.add("b", 1, 1, 1, 1);
    s.clear();
    EXPECT_TRUE(s.lines.empty());
    // Two adds and one clear make 3.
    EXPECT_EQ(s.version, 3u);
}

}  // namespace
}  // namespace quarnel_ui::widget::kinds
