// Overlap-free placement: where a rectangle lands among the ones placed before it, the bands and
// edges that steer the search, its budget, the fallback, and inputs without a usable size.
#include "quarnel_app/render2d/smart_rect.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace quarnel_app::smart_rect {

// Found by the test framework's printer through the rectangle's namespace.
void PrintTo(const Rect& r, std::ostream* os) { *os << "{" << r.min_x << ", " << r.min_y << ", " << r.max_x << ", " << r.max_y << "}"; }

namespace {

// 1600 × 1200 has a diagonal of 2000: the top band ends at 75, the bottom band starts at 1162.5.
constexpr float W = 1600, H = 1200;

TEST(SmartBucket, PlacesRectanglesAroundEarlierOnes) {
    struct Case {
        const char* name;
        std::vector<Rect> placed;
        Rect ask;
        Rect want;
        float w = W, h = H;
    };
    const Case cases[] = {
        {"empty bucket, inside the bands: unchanged", {}, {100, 200, 150, 220}, {100, 200, 150, 220}},
        {"reaching into the top band: its top on the band line", {}, {100, 10, 150, 30}, {100, 75, 150, 95}},
        {"reaching into the bottom band: its bottom on the band line", {}, {100, 1150, 150, 1170}, {100, 1142.5f, 150, 1162.5f}},
        {"below the screen: clamped, then lifted out of the band", {}, {100, 1250, 150, 1270}, {100, 1142.5f, 150, 1162.5f}},
        {"touching the top band line exactly is allowed", {}, {100, 75, 150, 95}, {100, 75, 150, 95}},
        {"touching the bottom band line exactly is allowed", {}, {100, 1142.5f, 150, 1162.5f}, {100, 1142.5f, 150, 1162.5f}},
        // 1087.5 high: allowed between the bands, but its top is then held half its height down
        // and the screen clamp lifts it back.
        {"as tall as the space between the bands", {}, {100, 75, 150, 1162.5f}, {100, 112.5f, 150, 1200}},
        {"touching an earlier rectangle is no overlap", {{700, 500, 800, 540}}, {800, 500, 900, 540}, {800, 500, 900, 540}},
        {"on an earlier rectangle: moved up onto its top", {{700, 500, 800, 540}}, {700, 500, 800, 540}, {700, 460, 800, 500}},
        {"up would enter the top band: moved right", {{700, 80, 800, 120}}, {700, 80, 800, 120}, {800, 80, 900, 120}},
        {"breadth first: down beats moving up twice",
         {{700, 500, 800, 540}, {700, 460, 800, 500}, {800, 500, 900, 540}},
         {700, 500, 800, 540},
         {700, 540, 800, 580}},
        {"the first overlap in claim order is the one moved past",
         {{650, 490, 750, 530}, {700, 500, 800, 540}},
         {700, 500, 800, 540},
         {700, 450, 800, 490}},
        {"the same rectangles claimed the other way round",
         {{700, 500, 800, 540}, {650, 490, 750, 530}},
         {700, 500, 800, 540},
         {800, 500, 900, 540}},
        {"in the bottom band: left first, never down", {{700, 1122.5f, 800, 1162.5f}}, {700, 1130, 800, 1170}, {600, 1122.5f, 700, 1162.5f}},
        {"bottom band, left blocked by the edge: up", {{0, 1122.5f, 100, 1162.5f}}, {0, 1130, 100, 1170}, {0, 1082.5f, 100, 1122.5f}},
        {"in the top band: left first, never up", {{700, 75, 800, 115}}, {700, 10, 800, 50}, {600, 75, 700, 115}},
        {"top band, left blocked by the edge: down", {{0, 75, 100, 115}}, {0, 10, 100, 50}, {0, 115, 100, 155}},
        // On a 160 × 120 screen covered by one rectangle every move leaves the screen; the top is
        // then held half the height down.
        {"every candidate blocked: the clamped input, top at half its height",
         {{0, 0, 160, 120}},
         {60, 2, 100, 22},
         {60, 10, 100, 30},
         160,
         120},
        {"taller than the space between the bands: fallback, then clamped to the screen", {}, {100, 50, 150, 1150}, {100, 100, 150, 1200}},
        {"wider than the screen: flush with the right edge", {}, {-100, 500, 1700, 540}, {-200, 500, 1600, 540}},
        {"larger than the screen: flush with the top and the right edge", {}, {-50, -50, 1700, 1300}, {-150, 0, 1600, 1350}},
        // 160 × 70 on 319 × 120: (1 + 1) × (1 + 1) = 4 steps, and the free place on the left is the
        // fifth candidate (after the start, up, right and down).
        {"the budget ends before the free place: fallback", {{160, 30, 319, 100}}, {150, 30, 310, 100}, {150, 35, 310, 105}, 319, 120},
        // On 319 × 150 the budget is six: the left place is found, and the final clamp still keeps
        // its top half its height (35) down, since that exceeds the top band.
        {"a budget of six reaches it", {{160, 30, 319, 100}}, {150, 30, 310, 100}, {0, 35, 160, 105}, 319, 150},
    };
    for (const Case& c : cases) {
        SmartBucket bucket;
        for (const Rect& p : c.placed) bucket.claim(p);
        EXPECT_EQ(bucket.resolve(c.ask, c.w, c.h), c.want) << c.name;
        EXPECT_EQ(bucket.placed().size(), c.placed.size()) << c.name << ": resolve claims nothing";
    }
}

TEST(SmartBucket, LaterItemsMoveAroundEarlierOnesFrameByFrame) {
    SmartBucket bucket;
    const Rect ask{700, 500, 800, 540};
    const std::vector<Rect> want = {{700, 500, 800, 540}, {700, 460, 800, 500}, {800, 500, 900, 540}, {700, 540, 800, 580}};
    for (int frame = 0; frame < 2; ++frame) {
        bucket.clear();
        for (size_t i = 0; i < want.size(); ++i) {
            Rect got = bucket.resolve(ask, W, H);
            EXPECT_EQ(got, want[i]) << "frame " << frame << ", item " << i;
            bucket.claim(got);
        }
        EXPECT_EQ(bucket.placed(), want);
    }
}

TEST(SmartBucket, InputsWithoutAUsableSize) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    SmartBucket bucket;
    bucket.claim({50, 190, 150, 230});
    // A coordinate or screen size that is not a number comes back as given, bit for bit.
    struct Odd {
        Rect ask;
        float w, h;
    };
    for (const Odd& o : {Odd{{nan, 200, 100, 220}, W, H}, Odd{{100, 200, inf, 220}, W, H}, Odd{{100, -inf, 150, 220}, W, H},
                         Odd{{100, 200, 150, 220}, nan, H}, Odd{{100, 200, 150, 220}, W, inf}}) {
        Rect got = bucket.resolve(o.ask, o.w, o.h);
        EXPECT_EQ(std::memcmp(&got, &o.ask, sizeof got), 0) << ::testing::PrintToString(o.ask);
    }
    // A rectangle whose coordinates are not numbers never blocks another one.
    SmartBucket odd;
    odd.claim({nan, nan, nan, nan});
    EXPECT_EQ(odd.resolve({100, 200, 150, 220}, W, H), (Rect{100, 200, 150, 220}));
    // Without a positive width or height there is no search: only the clamps apply, even on top of
    // an earlier rectangle.
    EXPECT_EQ(bucket.resolve({100, 200, 100, 220}, W, H), (Rect{100, 200, 100, 220}));
    EXPECT_EQ(bucket.resolve({100, 200, 150, 200}, W, H), (Rect{100, 200, 150, 200}));
    EXPECT_EQ(bucket.resolve({100, 1300, 100, 1300}, W, H), (Rect{100, 1200, 100, 1200}));
    // Extreme magnitudes and an empty screen give finite rectangles.
    for (const Odd& o : {Odd{{-1e38f, -1e38f, 1e38f, 1e38f}, W, H}, Odd{{100, 200, 150, 220}, 1e38f, 1e38f}, Odd{{100, 200, 150, 220}, 0, 0}}) {
        Rect got = bucket.resolve(o.ask, o.w, o.h);
        EXPECT_TRUE(std::isfinite(got.min_x) && std::isfinite(got.min_y) && std::isfinite(got.max_x) && std::isfinite(got.max_y))
            << ::testing::PrintToString(got);
    }
    // Inverted: the size is negative, nothing is searched and the result keeps it.
    Rect inverted = bucket.resolve({150, 220, 100, 200}, W, H);
    EXPECT_FLOAT_EQ(inverted.max_x - inverted.min_x, -50);
    EXPECT_FLOAT_EQ(inverted.max_y - inverted.min_y, -20);
}

TEST(SmartBucket, TinyRectangleAmongManyObstaclesEndsItsSearch) {
    // Its budget (the screen in rectangle-sized cells) passes the 64-bit limit, and on a screen
    // tiled with obstacles every candidate lands on the next tile's edge.
    SmartBucket bucket;
    for (float y = 0; y < H; y += 400)
        for (float x = 0; x < W; x += 400) bucket.claim({x, y, x + 400, y + 400});
    const Rect ask{500.5f, 500.5f, 500.501f, 500.501f};
    Rect got = bucket.resolve(ask, W, H);
    EXPECT_EQ(got.min_y, ask.min_y);
    EXPECT_NEAR(got.min_x, ask.min_x, 1e-4);
}

}  // namespace
}  // namespace quarnel_app::smart_rect
