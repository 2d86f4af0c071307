// The point, strata and draw-layer words, and the anchor list rules SetPoint and SetAllPoints
// share: one anchor per point, the last set at the end, unchanged calls left alone.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

#include "quarnel_ui/script/object/anchor_args.hpp"
#include "quarnel_ui/script/object/anchor_methods.hpp"

namespace quarnel_ui::script::object {
namespace {

using layout::Anchor;
namespace point = layout::point;

// Each text goes through all three parsers, and nullopt means that parser refuses it. The same
// word can carry different codes: BACKGROUND is strata 1 but draw layer 0. FULLSCREEN_DIALOGS, one
// letter too long, shows that a matching prefix is not enough.
TEST(AnchorVocabulary, WordsParseByTheirOwnTrimmingRules) {
    struct Case {
        std::string_view text;
        std::optional<uint8_t> point, strata, layer;
    };
    const Case cases[] = {
        {"TOPLEFT", 0, std::nullopt, std::nullopt},
        {"bottomRight", 8, std::nullopt, std::nullopt},
        {"center", 4, std::nullopt, std::nullopt},
        {"CENTRE", std::nullopt, std::nullopt, std::nullopt},  // the length of CENTER and BOTTOM, neither
        {" CENTER", std::nullopt, std::nullopt, std::nullopt},  // points are not trimmed
        {"CENTER ", std::nullopt, std::nullopt, std::nullopt},
        {"BACKGROUND", std::nullopt, 1, 0},
        {"  background\t", std::nullopt, 1, 0},  // strata and layers are
        {"fullscreen_dialog", std::nullopt, 7, std::nullopt},
        {"TOOLTIP", std::nullopt, 8, std::nullopt},
        {"WORLD", std::nullopt, std::nullopt, std::nullopt},  // reported, never set by name
        {"PARENT", std::nullopt, std::nullopt, std::nullopt},
        {" Highlight ", std::nullopt, std::nullopt, 4},
        {"BORDER", std::nullopt, std::nullopt, 1},
        {"", std::nullopt, std::nullopt, std::nullopt},
        {"   ", std::nullopt, std::nullopt, std::nullopt},
        {"FULLSCREEN_DIALOGS", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(point_from_str(c.text), c.point);
        EXPECT_EQ(strata_from_str(c.text), c.strata);
        EXPECT_EQ(draw_layer_from_str(c.text), c.layer);
    }
}

TEST(AnchorVocabulary, EveryCodeNamesAWordThatParsesBack) {
    // Points have codes 0 to 8, strata 0 to 8 and draw layers 0 to 4. The strata loop starts at 1
    // because code 0, WORLD, has a name that does not parse back.
    for (uint8_t code = 0; code < 9; ++code) EXPECT_EQ(point_from_str(point_name(code)), code);
    EXPECT_EQ(strata_name(0), "WORLD");
    for (uint8_t code = 1; code < 9; ++code) EXPECT_EQ(strata_from_str(strata_name(code)), code);
    for (uint8_t code = 0; code < 5; ++code) EXPECT_EQ(draw_layer_from_str(draw_layer_name(code)), code);
    // The first code past each range gives an empty name.
    EXPECT_EQ(point_name(9), "");
    EXPECT_EQ(strata_name(9), "");
    EXPECT_EQ(draw_layer_name(5), "");
}

TEST(AnchorVocabulary, AsF32TakesNumbersOnly) {
    // A bare Lua state is enough here. The five pushes fill stack slots 1 to 5, which leaves index
    // 6 absent.
    lua_State* L = luaL_newstate();
    lua_pushnumber(L, 2.5);
    lua_pushstring(L, "5");
    lua_pushboolean(L, 1);
    lua_pushnumber(L, 0.1);
    lua_pushnumber(L, 1e300);
    EXPECT_EQ(as_f32(L, 1), 2.5f);
    EXPECT_EQ(as_f32(L, 2), 0.0f);  // numeric strings are not numbers here
    EXPECT_EQ(as_f32(L, 3), 0.0f);
    EXPECT_EQ(as_f32(L, 4), 0.1f);  // the nearest float
    // 1e300 is far above the largest float, about 3.4e38, so it becomes infinity.
    EXPECT_TRUE(std::isinf(as_f32(L, 5)));
    EXPECT_EQ(as_f32(L, 6), 0.0f);  // absent
    // The three-argument form reads 3 slots starting at 1: the number 2.5, then the string and the
    // boolean, which both give 0.
    EXPECT_EQ(as_f32(L, 1, 3), (std::vector<float>{2.5f, 0.0f, 0.0f}));
    lua_close(L);
}

TEST(AnchorList, SettingAPointAgainMovesItToTheEnd) {
    std::vector<Anchor> anchors;
    // place_anchor returns whether the list changed. An anchor here is its target id, the two
    // offsets, its point and the relative point.
    EXPECT_TRUE(anchor_methods::place_anchor(anchors, {7, 0, 0, point::TopLeft, point::TopLeft}));
    EXPECT_TRUE(anchor_methods::place_anchor(anchors, {8, 0, 0, point::Center, point::Center}));
    EXPECT_TRUE(anchor_methods::place_anchor(anchors, {7, 5, 5, point::TopLeft, point::TopLeft}));
    EXPECT_EQ(anchors, (std::vector<Anchor>{{8, 0, 0, point::Center, point::Center},
                                            {7, 5, 5, point::TopLeft, point::TopLeft}}));
    // The same call again is unchanged; the same anchor not at the end is not.
    EXPECT_FALSE(anchor_methods::place_anchor(anchors, {7, 5, 5, point::TopLeft, point::TopLeft}));
    EXPECT_TRUE(anchor_methods::place_anchor(anchors, {8, 0, 0, point::Center, point::Center}));
    EXPECT_EQ(anchors.back().point, point::Center);

    // The list already holds CENTER and TOPLEFT. Setting all nine points replaces those two, so
    // the size is 9 and not 11, and one more TOP leaves it there.
    for (uint8_t p = 0; p < 9; ++p) anchor_methods::place_anchor(anchors, {1, 0, 0, p, p});
    EXPECT_EQ(anchors.size(), 9u);
    anchor_methods::place_anchor(anchors, {2, 0, 0, point::Top, point::Top});
    EXPECT_EQ(anchors.size(), 9u);
}

TEST(AnchorList, UnchangedMeansBitForBit) {
    std::vector<Anchor> anchors{{1, 0.0f, 0, point::Top, point::Top}};
    // 0.0f and -0.0f compare equal as numbers but differ in the sign bit, so this counts as a
    // change. The NaN below is the reverse: unequal to itself as a number, yet the same bits,
    // hence unchanged.
    EXPECT_TRUE(anchor_methods::place_anchor(anchors, {1, -0.0f, 0, point::Top, point::Top}));
    const float nan = std::nanf("");
    anchors = {{1, nan, 0, point::Top, point::Top}};
    EXPECT_FALSE(anchor_methods::place_anchor(anchors, {1, nan, 0, point::Top, point::Top}));
    // A point held twice (written by another hand) is never an unchanged call; both go.
    anchors = {{1, 0, 0, point::Top, point::Top}, {1, 0, 0, point::Top, point::Top}};
    EXPECT_TRUE(anchor_methods::place_anchor(anchors, {1, 0, 0, point::Top, point::Top}));
    EXPECT_EQ(anchors.size(), 1u);
}

TEST(AnchorList, RetargetIsStructuralUnlessOneAnchorKeepsItsTarget) {
    struct Case {
        std::vector<Anchor> anchors;
        Anchor added;
        bool structural;
    };
    // A retarget is structural when the list of targets would change. Moving TOP from 3 to 4 does
    // that, and so does adding TOP beside LEFT on the same target, since [3] becomes [3, 3]. In
    // the last row two TOP anchors on 3 shrink to one. New offsets or a new relative point alone
    // leave the targets as they were.
    const Case cases[] = {
        {{}, {3, 0, 0, point::Top, point::Top}, true},
        {{{3, 0, 0, point::Top, point::Top}}, {3, 1, 2, point::Top, point::Bottom}, false},
        {{{3, 0, 0, point::Top, point::Top}}, {4, 0, 0, point::Top, point::Top}, true},
        {{{3, 0, 0, point::Left, point::Left}}, {3, 0, 0, point::Top, point::Top}, true},
        {{{3, 0, 0, point::Top, point::Top}, {3, 0, 0, point::Top, point::Top}}, {3, 0, 0, point::Top, point::Top}, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(anchor_methods::anchor_retarget_is_structural(c.anchors, c.added), c.structural);
    }
    // target_ids gives one entry per anchor, in list order, and keeps duplicates.
    const std::vector<Anchor> two{{5, 0, 0, 0, 0}, {5, 0, 0, 1, 1}};
    EXPECT_EQ(anchor_methods::target_ids(two), (std::vector<ids::ScriptId>{5, 5}));
}

TEST(AnchorList, CoveringIsTwoCornersAndUnchangedWhenSo) {
    // Starting with a CENTER anchor shows that covering discards the old list instead of adding to
    // it.
    std::vector<Anchor> anchors{{9, 1, 1, point::Center, point::Center}};
    EXPECT_TRUE(anchor_methods::cover_target(anchors, 4));
    EXPECT_EQ(anchors, (std::vector<Anchor>{{4, 0, 0, point::TopLeft, point::TopLeft},
                                            {4, 0, 0, point::BottomRight, point::BottomRight}}));
    EXPECT_FALSE(anchor_methods::cover_target(anchors, 4));
    // Target 0 is accepted like another id, and a new target alone makes the call a change.
    EXPECT_TRUE(anchor_methods::cover_target(anchors, 0));
    EXPECT_EQ(anchors[0].target, 0u);
}

}  // namespace
}  // namespace quarnel_ui::script::object
