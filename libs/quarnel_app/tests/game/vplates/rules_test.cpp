// The health plates' pure rules: the plate sizes for a screen, the level and bar colours, the skull,
// the switch writes of a frame and the placement order.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "quarnel_app/game/vplates/drive.hpp"

namespace quarnel_app::vplates {
namespace {

TEST(PlateRules, TheBasisCompressesLongDiagonalsAndTheMetricsFollowIt) {
    struct Case {
        float w, h, basis;
    };
    const Case cases[] = {
        {1008, 1344, 1480},  // a diagonal of 1680
        {768, 1024, 1280},   // exactly 1280: not compressed
        {480, 640, 800},
        {0, 0, 0},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(plate_basis(c.w, c.h), c.basis) << c.w << " × " << c.h;

    // d' = 1480 at interface scale 2: r(148)/2, r(37)/2, … in the pool's order.
    const PlateMetrics m = plate_metrics(1480, 2);
    const float want[13] = {148, 37, 5, 5, 119, 10, 14, 11, 15, 30, 15, 13, 1};
    const float got[13] = {m.plate_width,    m.plate_height, m.bar_x,          m.bar_y,      m.bar_width,
                           m.bar_height,     m.corner_inset_x, m.corner_offset_y, m.skull_size, m.raid_icon_size,
                           m.name_height,    m.level_height, m.shadow_offset};
    for (int i = 0; i < 13; ++i) EXPECT_FLOAT_EQ(got[i], want[i] / 2) << "metric " << i + 1;
    // The two font heights stop at 32 pixels.
    EXPECT_FLOAT_EQ(plate_metrics(5000, 1).name_height, 32);
    EXPECT_FLOAT_EQ(plate_metrics(5000, 1).level_height, 32);
}

TEST(PlateRules, LevelColoursAndTheSkullSeenByALevelSixtyPlayer) {
    constexpr Rgb kRed{1.0f, 0.0980392f, 0.0980392f}, kOrange{1.0f, 0.4980392f, 0.2470588f}, kYellow{1, 1, 0},
        kGreen{0.2470588f, 0.6980392f, 0.2470588f}, kGrey{0.4980392f, 0.4980392f, 0.4980392f}, kWhite{1, 1, 1};
    struct Case {
        std::optional<uint32_t> level;
        Rgb colour;
        bool skull;  // for a hostile unit without a boss record
    };
    const Case cases[] = {
        {47, kGrey, false},   {48, kGreen, false},  {57, kGreen, false}, {58, kYellow, false},
        {62, kYellow, false}, {63, kOrange, false}, {64, kOrange, false}, {65, kRed, false},
        {69, kRed, false},    {70, kRed, true},     {std::nullopt, kWhite, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(level_colour(c.level, 60), c.colour) << c.level.value_or(0);
        if (c.level) {
            EXPECT_EQ(shows_skull(false, 1, *c.level, 60), c.skull) << *c.level;
        }
    }
    EXPECT_FALSE(shows_skull(false, 2, 70, 60)) << "an unfriendly unit far above shows its level";
    EXPECT_TRUE(shows_skull(true, 4, 1, 60)) << "a boss record shows the skull whatever its level";
}

TEST(PlateRules, GreyLevelsByPlayerLevel) {
    struct Case {
        uint32_t player, grey;
    };
    const Case cases[] = {{0, 4}, {9, 4}, {10, 5}, {20, 6}, {44, 8}, {45, 9}, {50, 10}, {60, 12}, {99, 12}, {100, 12}, {5000, 12}};
    for (const Case& c : cases) EXPECT_EQ(grey_level(c.player), c.grey) << c.player;
    // Just inside the grey value a unit below the player stays green.
    EXPECT_EQ(level_colour(5, 10), (Rgb{0.2470588f, 0.6980392f, 0.2470588f}));
    EXPECT_EQ(level_colour(4, 10), (Rgb{0.4980392f, 0.4980392f, 0.4980392f}));
}

TEST(PlateRules, BarColoursByRungAndKind) {
    struct Case {
        uint8_t rung;
        bool player;
        Rgb colour;
    };
    const Case cases[] = {
        {0, false, {1, 0, 0}}, {1, true, {1, 0, 0}},  {2, true, {0, 0, 1}},  {2, false, {1, 1, 0}},
        {3, false, {1, 1, 0}}, {4, false, {0, 1, 0}}, {6, true, {0, 0, 1}}, {6, false, {0, 1, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(bar_colour(c.rung, c.player), c.colour) << int(c.rung) << " " << c.player;
}

TEST(PlateRules, AFramesSwitchWritesApplyOverTheOldSwitches) {
    struct Case {
        VPlateMode old;
        uint8_t set, clear;
        VPlateMode now;
    };
    const Case cases[] = {
        {{false, false}, 0x01, 0x00, {true, false}},
        {{false, false}, 0x09, 0x00, {true, true}},
        {{true, true}, 0x00, 0x08, {true, false}},
        // Shown and then hidden in the same frame: the take reports the hide only.
        {{false, false}, 0x00, 0x01, {false, false}},
        {{true, false}, 0x08, 0x01, {false, true}},
        {{true, true}, 0xf6, 0x00, {true, true}},  // other bits mean nothing
    };
    for (const Case& c : cases) {
        const VPlateMode got = mode_after_writes(c.old, c.set, c.clear);
        EXPECT_EQ(got, c.now) << int(c.set) << "/" << int(c.clear);
    }
}

TEST(PlateRules, PlatesNearTheCrowdPointComeFirstAndTiesKeepTheirOrder) {
    // A 300 × 400 screen: D = 500, the crowd point (200, 250).
    EXPECT_FLOAT_EQ(crowd_key(200, 250, 300, 400), 0);
    EXPECT_FLOAT_EQ(crowd_key(203, 254, 300, 400), 25);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<Keyed<size_t>> items{{25, 0}, {9, 1}, {nan, 2}, {25, 3}, {0, 4}, {-0.0f, 5}, {9, 6}};
    order_by_key(items);
    std::vector<size_t> order;
    for (const auto& k : items) order.push_back(k.item);
    EXPECT_EQ(order, (std::vector<size_t>{5, 4, 1, 6, 0, 3, 2}));
}

}  // namespace
}  // namespace quarnel_app::vplates
