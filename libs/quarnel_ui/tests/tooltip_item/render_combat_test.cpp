// The combat lines of item tooltips: damage, speed and DPS, projectiles, attributes and
// resistances, with whole golden line lists for a weapon.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "quarnel_ui/script/tooltip_item/render_lines.hpp"
#include "render_fixture.hpp"

namespace quarnel_ui::script {
namespace {

using item_stats::ItemDamage;
using item_stats::ItemTemplateView;
using testing::RenderHost;
using testing::RenderLine;
namespace render = tooltip_item::render;

// A weapon with deliberately awkward data: a zero damage entry comes first, and the stats are out
// of order and include ids 2 and 8, for which no line is drawn. Tests copy it and change single
// fields, so a new value here also moves their expected lines and indexes.
ItemTemplateView render_sword() {
    ItemTemplateView view;
    view.name = "Fine Sword";
    view.quality = 2;
    view.klass = 2;
    view.subclass = 7;
    view.inventory_type = 13;
    view.subclass_display_name = "Sword";
    view.bonding = 2;
    view.damages = {{0, 0, 0}, {10.2f, 19.6f, 0}, {5, 5, 2}};
    view.delay_ms = 2600;
    view.stats = {{7, -3}, {2, 9}, {4, 5}, {8, 4}};
    view.max_durability = 75;
    return view;
}

TEST(RenderCombat, WeaponGoldenLines) {
    RenderHost host;
    ASSERT_TRUE(host.render(render_sword()));
    const std::vector<RenderLine> expected{
        {"Fine Sword", render::quality_rgb(2)},
        {"Binds when equipped", render::kWhite},
        {"One-Hand", render::kWhite, "Sword", render::kWhite},
        {"10 - 20 Damage", render::kWhite, "Speed 2.60", render::kWhite},
        {"+ 5 - 5 Fire Damage", render::kWhite},
        {"(7.65 damage per second)", render::kWhite},
        {"+5 Strength", render::kWhite},
        {"-3 Stamina", render::kWhite},
        {"Durability 75 / 75", render::kWhite},
    };
    EXPECT_EQ(host.lines(), expected);
}

// The DPS argument is the single-precision sum of the mean damages over the double speed.
TEST(RenderCombat, DpsArgumentIsTheFloatSumOverTheDoubleSpeed) {
    RenderHost host;
    // Seventeen significant digits let a double survive the trip through text, which the exact
    // comparison below depends on.
    ASSERT_TRUE(host.run_ok("DPS_TEMPLATE = '%.17g'"));
    ASSERT_TRUE(host.render(render_sword()));
    const float sum = (10.2f + 19.6f) * 0.5f + (5.0f + 5.0f) * 0.5f;
    // The float 0.001f widened to double is not quite 0.001. Writing the double constant here
    // could change the last digits and break the equality.
    const double speed = 2600.0 * double(0.001f);
    const std::vector<std::string> texts = host.texts();
    ASSERT_GE(texts.size(), 6u);
    EXPECT_EQ(std::stod(texts[5]), double(sum) / speed);
    // The exact check repeats the formula; this one ties it to the value in the golden lines, in
    // case both were wrong in the same way.
    EXPECT_NEAR(std::stod(texts[5]), 7.65, 0.01);
}

// A delay of 0 would mean dividing by zero, so the DPS line is left out while the speed is still
// drawn as 0.00.
TEST(RenderCombat, WeaponWithoutDelayDrawsNoDpsLine) {
    RenderHost host;
    ItemTemplateView view = render_sword();
    view.delay_ms = 0;
    ASSERT_TRUE(host.render(view));
    const std::vector<RenderLine> lines = host.lines();
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[3].right, "Speed 0.00");
    for (const RenderLine& line : lines) EXPECT_EQ(line.left.find("per second"), std::string::npos) << line.left;
}

// The minimum rounds down and the maximum up, so -1.5 gives -2 and -1. A tiny excess is dropped:
// 2.000001 stays 2 as a maximum and does not become 3. NaN gives 0 and huge values stop at the
// int32 limits, since converting them directly to an integer is undefined in C++.
TEST(RenderCombat, WholeDamageConversions) {
    struct Case {
        float value;
        int32_t min;
        int32_t max;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {2.000001f, 2, 2},  {-1.5f, -2, -1}, {0.0f, 0, 0},         {0.5f, 0, 1},
        {nan, 0, 0},        {1e20f, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max()},
        {-1e20f, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(render::detail::damage_min_whole(c.value), c.min) << c.value;
        EXPECT_EQ(render::detail::damage_max_whole(c.value), c.max) << c.value;
    }
}

// At most five entries are looked at; zero entries use up places but draw nothing.
TEST(RenderCombat, SixthDamageEntryIsNeverDrawn) {
    RenderHost host;
    ItemTemplateView view = render_sword();
    // The entry 4 - 6 is in the fifth place and still drawn; 7 - 7 is sixth and is also left out
    // of the DPS: (3 + 5) / 2.6 is 3.08, where counting it would give 5.77.
    view.damages = {{0, 0, 0}, {3, 3, 0}, {0, 0, 0}, {0, 0, 0}, {4, 6, 0}, {7, 7, 0}};
    view.stats.clear();
    view.max_durability = 0;
    view.bonding = 0;
    ASSERT_TRUE(host.render(view));
    const std::vector<std::string> expected{"Fine Sword", "One-Hand", "3 Damage", "+ 4 - 6 Damage",
                                            "(3.08 damage per second)"};
    EXPECT_EQ(host.texts(), expected);
}

TEST(RenderCombat, ProjectileShowsItsAverageWithoutSpeedOrDps) {
    RenderHost host;
    ItemTemplateView view;
    view.name = "Arrow";
    view.quality = 1;
    view.klass = 6;
    view.subclass = 2;
    view.inventory_type = 24;
    view.class_name = "Projectile";
    view.subclass_display_name = "Arrow";
    view.delay_ms = 3000;
    // The first entry averages to 2.5 and the second, of school 4, to 1. The delay of 3000 is set
    // to show that projectiles ignore it.
    view.damages = {{2, 3, 0}, {1, 1, 4}};
    ASSERT_TRUE(host.render(view));
    const std::vector<RenderLine> expected{
        {"Arrow", render::kWhite},
        {"Projectile", render::kWhite, "Arrow", render::kWhite},
        {"Adds 2.5 damage per second", render::kWhite},
        {"+ Adds 1 Frost damage per second", render::kWhite},
    };
    ASSERT_TRUE(host.run_ok("PLUS_AMMO_SCHOOL_DAMAGE_TEMPLATE = '+ Adds %g %s damage per second'"));
    // Removes the lines of the first render, so that only those drawn with the new template are
    // compared.
    host.clear();
    ASSERT_TRUE(host.render(view));
    EXPECT_EQ(host.lines(), expected);
}

TEST(RenderCombat, ResistanceLines) {
    struct Case {
        std::array<int32_t, 6> resist;
        std::vector<std::string> lines;
    };
    // Six equal values other than zero merge into one line. The mixed case shows the drawing
    // order: the last value, 6, comes first as Arcane, then the second to fifth. The first value
    // has no line of its own, so 9 there draws nothing.
    const Case cases[] = {
        {{7, 7, 7, 7, 7, 7}, {"+7 to All Resistances"}},
        {{-2, -2, -2, -2, -2, -2}, {"-2 to All Resistances"}},
        {{9, 0, 0, 0, 0, 0}, {}},
        {{1, 2, 3, 4, 5, 6}, {"+6 Arcane Resistance", "+2 Fire Resistance", "+3 Nature Resistance",
                              "+4 Frost Resistance", "+5 Shadow Resistance"}},
        {{0, -4, 0, 0, 0, 0}, {"-4 Fire Resistance"}},
    };
    for (const Case& c : cases) {
        RenderHost host;
        ItemTemplateView view;
        view.name = "Ring";
        view.resistances = c.resist;
        ASSERT_TRUE(host.render(view));
        // The name line is always drawn, so a case with no resistance lines still expects one
        // text.
        std::vector<std::string> expected{"Ring"};
        expected.insert(expected.end(), c.lines.begin(), c.lines.end());
        EXPECT_EQ(host.texts(), expected) << c.resist[0] << "," << c.resist[1];
    }
}

}  // namespace
}  // namespace quarnel_ui::script
