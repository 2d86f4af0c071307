// The kind line and the requirement lines of item tooltips: what the player may use in white,
// what not in red; names by quality, the brief form.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "quarnel_ui/script/spellbook/state.hpp"
#include "render_fixture.hpp"

namespace quarnel_ui::script {
namespace {

using item_stats::ItemTemplateView;
using item_stats::PlayerReqState;
using testing::RenderHost;
using testing::RenderLine;
namespace render = tooltip_item::render;

// The lines after the name line.
std::vector<RenderLine> render_after_name(RenderHost& host, const ItemTemplateView& view, const PlayerReqState& req) {
    // The requirement state is replaced whole and before the drawing, so whatever a case leaves
    // alone has its default value and nothing remains from earlier.
    host.model()->item_stats->player_req = req;
    // EXPECT rather than ASSERT, since the fatal form returns without a value and cannot be used
    // in a function that returns one.
    EXPECT_TRUE(host.render(view));
    std::vector<RenderLine> lines = host.lines();
    // The name line is not part of the tables. The guard is needed because erasing begin() of an
    // empty vector is undefined, and a failed drawing may leave no line.
    if (!lines.empty()) lines.erase(lines.begin());
    return lines;
}

// Each case lists all the lines expected after the name, so a line too many fails as well as a
// wrong colour. The slot text stands in the left cell and the sub-class in the right one, each
// with its own colour.
TEST(RenderKind, KindLineTable) {
    struct Case {
        const char* what;
        // Changes the view and the player's state together, starting from defaults, so a case
        // shows only the fields it depends on.
        std::function<void(ItemTemplateView&, PlayerReqState&)> setup;
        std::vector<RenderLine> lines;
    };
    const auto w = render::kWhite;
    const auto r = render::kRed;
    const Case cases[] = {
        {"cloak shows only its slot",
         [](ItemTemplateView& v, PlayerReqState&) {
             // The sub-class name is set and still not expected, so this case fails if the cloak's
             // right cell ever shows.
             v.klass = 4, v.subclass = 1, v.inventory_type = 16, v.subclass_display_name = "Cloth";
         },
         {{"Back", w}}},
        {"bag with its sub-class name",
         [](ItemTemplateView& v, PlayerReqState&) {
             // CONTAINER_SLOTS is "%d Slot %s": the 6 and the sub-class name fill one left cell,
             // and no right cell is used.
             v.klass = 1, v.inventory_type = 18, v.container_slots = 6, v.subclass_display_name = "Bag";
         },
         {{"6 Slot Bag", w}}},
        {"bag without a sub-class name", [](ItemTemplateView& v, PlayerReqState&) { v.inventory_type = 18; }, {}},
        {"hidden sub-class name",
         [](ItemTemplateView& v, PlayerReqState&) {
             v.klass = 4, v.inventory_type = 5, v.subclass_display_name = "Misc", v.hides_subclass_name = true;
         },
         {{"Chest", w}}},
        {"kind alone keeps its colour",
         [](ItemTemplateView& v, PlayerReqState& p) {
             // Inventory type 0 gives no slot text, so the kind moves into the left cell and
             // brings its red along. The mask 0b11 covers sub-classes 0 and 1; sub-class 3 would
             // need bit 3 (0b1000).
             v.klass = 4, v.subclass = 3, v.inventory_type = 0, v.subclass_display_name = "Mail";
             p.proficiencies = {{4, 0b11}};
         },
         {{"Mail", r}}},
        {"usable sub-class",
         [](ItemTemplateView& v, PlayerReqState& p) {
             // Proficiencies map an item class to a mask with one bit per sub-class: sub-class 1
             // needs bit 1, and 0b10 has it, so both cells are white.
             v.klass = 2, v.subclass = 1, v.inventory_type = 17, v.subclass_display_name = "Axe";
             p.proficiencies = {{2, 0b10}};
         },
         {{"Two-Hand", w, "Axe", w}}},
        {"two-hand axe with one-hand axes only",
         [](ItemTemplateView& v, PlayerReqState& p) {
             // Mask 0b01 lacks bit 1 for this sub-class but has bit 0, the one named by
             // alt_proficiency. The player can use the kind in its other form, so the slot turns
             // red and the kind stays white.
             v.klass = 2, v.subclass = 1, v.inventory_type = 17, v.subclass_display_name = "Axe",
             v.alt_proficiency = 0;
             p.proficiencies = {{2, 0b01}};
         },
         {{"Two-Hand", r, "Axe", w}}},
        {"weapon, neither proficiency",
         [](ItemTemplateView& v, PlayerReqState& p) {
             // Mask 0b100 has neither bit 1 nor the alternative bit 0. Now the kind itself is what
             // the player lacks: it turns red, and the slot stays white.
             v.klass = 2, v.subclass = 1, v.inventory_type = 17, v.subclass_display_name = "Axe",
             v.alt_proficiency = 0;
             p.proficiencies = {{2, 0b100}};
         },
         {{"Two-Hand", w, "Axe", r}}},
        {"off-hand weapon without dual wield",
         [](ItemTemplateView& v, PlayerReqState& p) {
             // Only dual_wield is changed, so the red belongs to the slot cell; the sub-class
             // stays white with the proficiencies at their default.
             v.klass = 2, v.subclass = 7, v.inventory_type = 22, v.subclass_display_name = "Sword";
             p.dual_wield = false;
         },
         {{"Off Hand", r, "Sword", w}}},
    };
    // A new host for each case, because drawings append to the tooltip and the player's state
    // lives in the host. EXPECT lets the remaining cases run after a failure, and `what` tells
    // which one broke.
    for (const Case& c : cases) {
        RenderHost host;
        ItemTemplateView view;
        view.name = "Thing";
        PlayerReqState req;
        c.setup(view, req);
        EXPECT_EQ(render_after_name(host, view, req), c.lines) << c.what;
    }
}

// An unmet requirement is still drawn, only in red; a line is left out when there is nothing to
// require. The cases pin both, with values on the boundary where there is one.
TEST(RenderKind, RequirementLinesRedWhenUnmet) {
    struct Case {
        const char* what;
        std::function<void(ItemTemplateView&, PlayerReqState&)> setup;
        std::vector<RenderLine> lines;
    };
    const auto w = render::kWhite;
    const auto r = render::kRed;
    // Class and race n are bit n - 1 of their masks. 0x1 | 0x100 is bits 0 and 8, so class 9 is
    // allowed; 0x4 is bit 2, which class 1 (bit 0) does not match; race 4 is bit 3, the 0x8 of 0x8
    // | 0x80. 0x20 is bit 5, which has no class name, so no line remains. 0xFFFFFFFF is -1 when
    // read as a signed number and counts as no restriction.
    const Case cases[] = {
        {"level 1 draws nothing", [](ItemTemplateView& v, PlayerReqState&) { v.required_level = 1; }, {}},
        {"unknown level is below",
         [](ItemTemplateView& v, PlayerReqState& p) { v.required_level = 10, p.level = 0; },
         {{"Requires Level 10", r}}},
        {"level met", [](ItemTemplateView& v, PlayerReqState& p) { v.required_level = 10, p.level = 10; },
         {{"Requires Level 10", w}}},
        {"classes listed, the player's among them",
         [](ItemTemplateView& v, PlayerReqState& p) { v.allowable_class = 0x1 | 0x100, p.klass = 9; },
         {{"Classes: Warrior, Warlock", w}}},
        {"classes listed, the player's not",
         [](ItemTemplateView& v, PlayerReqState& p) { v.allowable_class = 0x4, p.klass = 1; },
         {{"Classes: Hunter", r}}},
        {"every class, or a negative mask, draws nothing",
         [](ItemTemplateView& v, PlayerReqState&) { v.allowable_class = 0x5DF, v.allowable_race = 0xFFFFFFFF; },
         {}},
        {"only unknown class bits draw nothing",
         [](ItemTemplateView& v, PlayerReqState&) { v.allowable_class = 0x20; }, {}},
        {"races",
         [](ItemTemplateView& v, PlayerReqState& p) { v.allowable_race = 0x8 | 0x80, p.race = 4; },
         {{"Races: Night Elf, Troll", w}}},
        {"skill rank 0 needs the skill at 1",
         [](ItemTemplateView& v, PlayerReqState& p) {
             // The view asks for no rank, yet a player at rank 0 does not pass: having the skill
             // means at least 1. Without a rank the text comes from ITEM_REQ_SKILL, with no number
             // in brackets.
             v.required_skill = 164, v.required_skill_name = "Blacksmithing", p.skills = {{164, 0}};
         },
         {{"Requires Blacksmithing", r}}},
        {"skill rank met",
         [](ItemTemplateView& v, PlayerReqState& p) {
             // The bound is inclusive, 150 against 150 draws white. A rank in the view switches
             // the text to ITEM_MIN_SKILL, which adds the "(150)".
             v.required_skill = 164, v.required_skill_rank = 150, v.required_skill_name = "Blacksmithing",
             p.skills = {{164, 150}};
         },
         {{"Requires Blacksmithing (150)", w}}},
        {"spell not in the book",
         [](ItemTemplateView& v, PlayerReqState&) { v.required_spell = 9787, v.required_spell_name = "Weaponsmith"; },
         {{"Requires Weaponsmith", r}}},
        {"reputation below and met",
         [](ItemTemplateView& v, PlayerReqState& p) {
             // Rank 5 against 5 is met, so this bound is inclusive too. The text arrives finished
             // in the view; kRenderStrings has no template for it.
             v.required_rep_faction = 72, v.required_rep_rank = 5, v.required_reputation_text = "Requires Honored";
             p.reputations = {{72, 5}};
         },
         {{"Requires Honored", w}}},
        {"reputation of an unknown faction",
         [](ItemTemplateView& v, PlayerReqState&) {
             // The player has no entry for faction 72, and that counts as unmet even for the low
             // rank 1.
             v.required_rep_faction = 72, v.required_rep_rank = 1, v.required_reputation_text = "Requires Hostile";
         },
         {{"Requires Hostile", r}}},
    };
    // As in the kind table, each case gets its own host, so lines and player state of one case
    // cannot reach the next.
    for (const Case& c : cases) {
        RenderHost host;
        ItemTemplateView view;
        view.name = "Thing";
        PlayerReqState req;
        c.setup(view, req);
        EXPECT_EQ(render_after_name(host, view, req), c.lines) << c.what;
    }
}

// The required spell and a taught spell are looked up in the player's book.
TEST(RenderKind, SpellbookDecidesSpellAndKnownLines) {
    RenderHost host;
    // The two entries serve different lines: 9787 turns the requirement white, and 3000 is the
    // spell that the item teaches.
    host.model()->spellbook->slots = {{"Weaponsmith", 9787}, {"Recipe", 3000}};
    ItemTemplateView view;
    view.name = "Plans";
    view.required_spell = 9787;
    view.required_spell_name = "Weaponsmith";
    // The first number decides how a spell is drawn. The entry with 6 gives "Already known"
    // instead of its own text, the one with 0 gets the "Use:" prefix, and the one with 3 draws
    // nothing.
    view.spells = {{6, 3000, "Teaches you."}, {0, 42, "Heals."}, {3, 43, "Never."}};
    // The order is checked too: requirement, known line, then spell texts. Of the three only the
    // spell text wraps.
    const std::vector<RenderLine> expected{
        {"Requires Weaponsmith", render::kWhite},
        {"Already known", render::kRed},
        {"Use: Heals.", render::kGreen, std::nullopt, std::nullopt, true},
    };
    // The player state is left at its defaults on purpose: both answers have to come from the
    // spellbook and not from player_req.
    EXPECT_EQ(render_after_name(host, view, {}), expected);
}

// Draws three times without clearing, so the three results stand one below the other and are
// compared in one go at the end.
TEST(RenderKind, NameColourByQualityAndBriefForm) {
    RenderHost host;
    ItemTemplateView view;
    view.name = "Relic";
    // A quality outside the known range still draws a name, in white; this is the first "Relic".
    view.quality = 9;
    ASSERT_TRUE(host.render(view));
    view.quality = 4;
    // These fields are set before the brief drawing, so it has lines to leave out; the same view
    // is then drawn in full.
    view.bonding = 1;
    view.max_count = 1;
    view.lock_id = 3;
    view.armor = 40;
    view.description = "Old.";
    // The brief form gives the name alone, and in white although the quality is 4 by now: the
    // second "Relic".
    ASSERT_TRUE(host.render(view, false, true));
    ASSERT_TRUE(host.render(view));
    // Lines one and two come from the first two drawings, the rest from the full one. Without an
    // instance that could report an open lock, lock_id 3 draws "Locked" in red; the description
    // gets quotation marks and wraps.
    const std::vector<RenderLine> expected{
        {"Relic", render::kWhite},
        {"Relic", render::kWhite},
        {"Relic", render::quality_rgb(4)},
        {"Binds when picked up", render::kWhite},
        {"Unique", render::kWhite},
        {"Locked", render::kRed},
        {"40 Armor", render::kWhite},
        {"\"Old.\"", render::kGold, std::nullopt, std::nullopt, true},
    };
    EXPECT_EQ(host.lines(), expected);
    // Written out as numbers because other tests take quality_rgb(0) as their expected value and
    // would follow along if the colour changed.
    EXPECT_EQ(render::quality_rgb(0), (render::Rgba{0.616f, 0.616f, 0.616f, 1.0f}));
    // The other plain result next to the grey of quality 0: quality 7 gives the same white as the
    // out-of-range 9 above.
    EXPECT_EQ(render::quality_rgb(7), render::kWhite);
}

}  // namespace
}  // namespace quarnel_ui::script
