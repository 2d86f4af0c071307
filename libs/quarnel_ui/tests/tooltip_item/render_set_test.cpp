// The item-set block, the enchantment lines and the lines only a concrete item gives (charter,
// binding, durability, lifetime, creator and open/read hints).
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "quarnel_ui/script/char_stats/state.hpp"
#include "render_fixture.hpp"

namespace quarnel_ui::script {
namespace {

using item_stats::ItemSetView;
using item_stats::ItemTemplateView;
using testing::RenderHost;
using testing::RenderLine;
namespace render = tooltip_item::render;

// Has to be the same in two places: the key under which a test stores the set and the view's
// item_set.
constexpr uint32_t kRenderSetId = 81;

// Two traps are built in. Item 103 has no name yet, and the bonuses are not in order of their
// piece counts: 4, 2, 4. The drawing has to put "a" first and keep "b" before "c", as they stand
// in the list.
ItemSetView render_five_piece_set() {
    ItemSetView set;
    set.name = "Battlegear";
    set.items = {{101, "Helm"}, {102, "Boots"}, {103, std::nullopt}, {104, "Gloves"}, {105, "Belt"}};
    set.bonuses = {{4, "b"}, {2, "a"}, {4, "c"}};
    return set;
}

// Puts items into the given equipment slots and leaves the other slots alone. The model handle
// ends on return, so the drawing that follows can take its own.
void render_wear(RenderHost& host, std::initializer_list<std::pair<uint32_t, uint32_t>> slots) {
    auto m = host.model();
    for (const auto& [slot, item] : slots) {
        char_stats::InvSlotView view;
        view.item_id = item;
        m->char_stats->equipment.at(slot) = view;
    }
}

// Checks the whole block for a partly worn set. Items 101 and 103 are worn, which gives "(2/5)";
// 103 counts on both sides of that fraction but has no row, because its name is unknown.
TEST(RenderSet, TwoOfFiveWornGoldenBlock) {
    RenderHost host;
    host.model()->item_stats->sets[kRenderSetId] = render_five_piece_set();
    // Slot 23 counts as worn just like slot 1; without it the title would read 1/5 and the
    // two-piece bonus would be grey.
    render_wear(host, {{1, 101}, {23, 103}});
    // The slot is optional, so it needs a value before the next line can write into it.
    host.model()->char_stats->bank_bags[0] = char_stats::InvSlotView{};
    host.model()->char_stats->bank_bags[0]->item_id = 104;  // a bank bag slot is not worn
    ItemTemplateView view;
    view.name = "Helm";
    view.item_set = kRenderSetId;
    ASSERT_TRUE(host.render(view));
    // Two pieces reach the bonus at 2, which is green and drawn without its count. The two at 4
    // are not reached and use the grey template that puts "(4)" in front. Worn pieces are pale
    // yellow, the others grey.
    const std::vector<RenderLine> expected{
        {"Helm", render::quality_rgb(0)},
        {" \n", render::kGold, std::nullopt, std::nullopt, true},
        {"Battlegear (2/5)", render::kGold},
        {"  Helm", render::kPaleYellow},
        {"  Boots", render::kGrey},
        {"  Gloves", render::kGrey},
        {"  Belt", render::kGrey},
        {" \n", render::kGold, std::nullopt, std::nullopt, true},
        {"Set: a", render::kGreen, std::nullopt, std::nullopt, true},
        {"(4) Set: b", render::kGrey, std::nullopt, std::nullopt, true},
        {"(4) Set: c", render::kGrey, std::nullopt, std::nullopt, true},
    };
    EXPECT_EQ(host.lines(), expected);
}

// All five pieces are worn, so each bonus would be reached by count; the greys can only come from
// the skill.
TEST(RenderSet, MissingSkillGreysEveryBonus) {
    RenderHost host;
    ItemSetView set = render_five_piece_set();
    set.required_skill = 202;
    set.required_skill_rank = 200;
    set.required_skill_name = "Engineering";
    host.model()->item_stats->sets[kRenderSetId] = set;
    // Rank 199 against 200 misses by one, which pins the comparison at its edge.
    host.model()->item_stats->player_req.skills = {{202, 199}};
    render_wear(host, {{1, 101}, {2, 102}, {3, 103}, {4, 104}, {5, 105}});
    ItemTemplateView view;
    view.name = "Helm";
    view.item_set = kRenderSetId;
    ASSERT_TRUE(host.render(view));
    const std::vector<RenderLine> lines = host.lines();
    // Twelve is name, spacer, title, requirement, four named pieces, spacer and three bonuses.
    // ASSERT, because the fixed indices below read past the end of a shorter list.
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[2].left, "Battlegear (5/5)");
    EXPECT_EQ(lines[3], (RenderLine{"Requires Engineering (200)", render::kRed}));
    for (size_t i = 9; i < lines.size(); ++i) EXPECT_EQ(lines[i].color, render::kGrey) << lines[i].left;
}

// A set without a record is no error: the drawing succeeds, shows the item without the block and
// leaves the id in set_asks.
TEST(RenderSet, UnknownSetIsAskedForAndLeftOut) {
    RenderHost host;
    ItemTemplateView view;
    view.name = "Helm";
    view.item_set = 5;
    ASSERT_TRUE(host.render(view));
    EXPECT_EQ(host.texts(), std::vector<std::string>{"Helm"});
    EXPECT_TRUE(host.model()->item_stats->set_asks.contains(5));
}

TEST(RenderSet, EnchantmentLines) {
    RenderHost host;
    ItemTemplateView view;
    view.name = "Blade";
    view.random_property = 9;
    render::ItemInstance instance;
    instance.flags = 0x8;
    // The first number is the slot and picks the colour: slot 0 is green and slot 2 white here,
    // while the bool turns "Cursed" pure red. The fourth value is the charges: 0 adds nothing, 1
    // takes the singular string and 3 the plural one. The last is the time left in milliseconds,
    // where 61000 is just over a minute and rounds up to 2.
    instance.enchants = {
        {0, false, "Fiery", 3, std::nullopt},       {1, true, "Cursed", 0, std::nullopt},
        {2, false, "Socket", 1, std::nullopt},      {0, false, "Poison", 0, uint64_t{61000}},
        {0, false, "Oil", 0, uint64_t{59999}},  // no seconds template: left out
    };
    ASSERT_TRUE(host.render(view, false, false, instance));
    const std::vector<RenderLine> expected{
        {"Blade", render::quality_rgb(0)},
        {"<Random enchantment>", render::kGreen},
        {"Fiery (3 Charges)", render::kGreen},
        {"Cursed", render::kPureRed},
        {"Socket (1 Charge)", render::kWhite},
        {"Poison (2 min)", render::kGreen},
    };
    EXPECT_EQ(host.lines(), expected);
    // A signable item (a charter) draws no enchantment lines.
    host.clear();
    // Drawn again with the same instance, so the flag alone makes the difference. The random
    // enchantment line goes as well, though random_property is still set.
    view.flags = 0x2000;
    ASSERT_TRUE(host.render(view, false, false, instance));
    EXPECT_EQ(host.lines(), (std::vector<RenderLine>{{"Blade", render::quality_rgb(0)},
                                                     {"<Right Click for Details>", render::kGreen}}));
}

// Each field of the instance overrides or adds to the template: its name replaces "Box", and
// "Soulbound" stands where bonding 1 alone would give "Binds when picked up".
TEST(RenderSet, InstanceLines) {
    RenderHost host;
    ItemTemplateView view;
    view.name = "Box";
    view.bonding = 1;
    view.lock_id = 7;
    view.flags = 0x4;
    view.max_durability = 40;
    view.random_property = 3;
    render::ItemInstance instance;
    instance.name = "Box of Fire";
    // The bool selects the guild wording for both lines, title and owner; the petition templates
    // are the other choice.
    instance.petition = render::ItemPetition{"Friends", "Ann", true};
    instance.soulbound = true;
    instance.flags = 0x4;  // the lock is open
    instance.may_open = true;
    // Current value first, then the maximum. At 0 the line is red.
    instance.durability = std::pair<uint32_t, uint32_t>{0, 40};
    // 90000 ms is one and a half minutes and is shown as 2.
    instance.duration_ms = 90000;
    instance.creator = "Bob";
    // The second argument asks for the "Currently Equipped" header, which comes before the name.
    ASSERT_TRUE(host.render(view, true, false, instance));
    const std::vector<RenderLine> expected{
        {"Currently Equipped", render::kGrey},
        {"Box of Fire", render::quality_rgb(0)},
        {"Guild Charter: Friends", render::kWhite},
        {"Guild Master: Ann", render::kWhite},
        {"Soulbound", render::kWhite},
        {"Durability 0 / 40", render::kRed},
        {"Duration: 2 min", render::kWhite},
        {"<Made by Bob>", render::kWhite},
        {"<Right Click to Open>", render::kGreen},
    };
    EXPECT_EQ(host.lines(), expected);
}

// Without an instance: no creator, open or read line; the random enchantment is announced.
TEST(RenderSet, NoInstanceNoHints) {
    RenderHost host;
    ItemTemplateView view;
    view.name = "Letter";
    // A page text and the flag that goes with the open hint are both set, so the missing hints
    // below are due to the missing instance.
    view.page_text = 4;
    view.flags = 0x4;
    view.random_property = 2;
    ASSERT_TRUE(host.render(view));
    EXPECT_EQ(host.texts(), (std::vector<std::string>{"Letter", "<Random enchantment>"}));
    host.clear();
    // Marked as written, the item names its creator with "Written by" instead of "Made by" and
    // gets the read hint. The open hint stays away, since may_open is not set.
    render::ItemInstance written;
    written.written = true;
    written.creator = "Cid";
    ASSERT_TRUE(host.render(view, false, false, written));
    EXPECT_EQ(host.texts(), (std::vector<std::string>{"Letter", "Written by Cid", "<Right Click to Read>"}));
}

// An append that fails (the frame is no GameTooltip) ends the drawing with its error.
TEST(RenderSet, AppendErrorIsReturned) {
    RenderHost host;
    ASSERT_TRUE(host.run_ok("NotATip = CreateFrame('Frame', 'NotATip')"));
    ItemTemplateView view;
    view.name = "Thing";
    // Calls render_view directly because RenderHost::render is tied to RenderTip. The plain frame
    // is found as a global like the tooltip, so the error arises in the drawing itself.
    const Step drawn = host.with_tooltip("NotATip", [&](lua_State* L, int self) {
        return render::render_view(L, self, view, false, false, std::nullopt);
    });
    // ASSERT, since the next line reads error(), which only a failed result has.
    ASSERT_FALSE(drawn);
    EXPECT_EQ(drawn.error().message, "not a GameTooltip");
}

}  // namespace
}  // namespace quarnel_ui::script
