// The game side's feeds added to the host: model frames re-sized with the screen, the minimap
// ping, the trade-skill window and its view fields, FrameXML template names and the chat input
// queue.
#include "quarnel_ui/script/feeds.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/tradeskill/state.hpp"
#include "quarnel_ui/script/tradeskill/view.hpp"
#include "quarnel_ui/widget.hpp"
#include "quarnel_ui/widget/kinds.hpp"

#include "object_fixture.hpp"

namespace {

using quarnel_ui::script::testing::ObjectHost;
using quarnel_ui::widget::FrameHandle;
using quarnel_ui::widget::FrameKind;
namespace feeds = quarnel_ui::script::feeds;
namespace kinds = quarnel_ui::widget::kinds;
namespace model = quarnel_ui::script::model;
namespace tradeskill = quarnel_ui::script::tradeskill;

// A model frame showing `file`; the facts of `file`, when given, have a box of 0.5 x 0.25.
FrameHandle feeds_model_frame(model::Model& m, const std::string& file, bool with_facts) {
    const FrameHandle frame = m.arena.create(FrameKind::Model, std::nullopt, std::nullopt);
    std::get<kinds::ModelState>(m.arena.frame_mut(frame)->state).file = file;
    if (with_facts) {
        auto facts = std::make_shared<kinds::ModelFileFacts>();
        facts->bounds_min = {-0.25f, 0.5f, 0};
        facts->bounds_max = {0.25f, 0.75f, 1};
        m.model_facts[kinds::model_key(file)] = std::move(facts);
    }
    return frame;
}

TEST(FeedsHost, ScreenSizeResizesOnlyModelFramesThatFollowTheScreen) {
    ObjectHost h;
    FrameHandle follows, authored, unknown, gone;
    {
        auto m = h.model();
        follows = feeds_model_frame(*m, "Creature\\A.mdx", true);
        authored = feeds_model_frame(*m, "Creature\\B.mdx", true);
        std::get<kinds::ModelState>(m->arena.frame_mut(authored)->state).size_not_authored = false;
        m->layout_inputs[authored].width = 40;
        unknown = feeds_model_frame(*m, "Creature\\C.mdx", false);
        gone = feeds_model_frame(*m, "Creature\\D.mdx", true);
        m->arena.destroy(gone);
    }
    // A screen without area counts as 4:3, whose diagonal is 1280 of 768 height units.
    ASSERT_TRUE(h.host.set_screen_size(0, 768));
    {
        auto m = h.model();
        EXPECT_EQ(m->layout_inputs.at(follows).width, 640.0f);
        EXPECT_EQ(m->layout_inputs.at(follows).height, 320.0f);
        EXPECT_EQ(m->layout_inputs.at(authored).width, 40.0f);
        EXPECT_EQ(m->layout_inputs.at(authored).height, 0.0f);
        EXPECT_FALSE(m->layout_inputs.contains(unknown));
        EXPECT_FALSE(m->layout_inputs.contains(gone));
    }
    ASSERT_TRUE(h.host.set_screen_size(1280, 720));
    const float diagonal = float(768 * std::sqrt((16.0 / 9.0) * (16.0 / 9.0) + 1));
    EXPECT_FLOAT_EQ(h.model()->layout_inputs.at(follows).width, diagonal * 0.5f);
    EXPECT_FLOAT_EQ(h.model()->layout_inputs.at(follows).height, diagonal * 0.25f);
}

TEST(FeedsHost, ImplicitRectTouchesTheLedgerOnlyWhenTheSizeChanged) {
    ObjectHost h;
    auto m = h.model();
    const FrameHandle frame = feeds_model_frame(*m, "Creature\\A.mdx", true);
    m->apply_implicit_rect(frame);
    const uint64_t epoch = m->layout_epoch;
    m->apply_implicit_rect(frame);
    EXPECT_EQ(m->layout_epoch, epoch);
    // An inverted or undefined box has no extent.
    auto facts = std::make_shared<kinds::ModelFileFacts>();
    facts->bounds_min = {1, NAN, 0};
    facts->bounds_max = {0, 1, 0};
    m->model_facts[kinds::model_key("Creature\\A.mdx")] = std::move(facts);
    m->apply_implicit_rect(frame);
    EXPECT_NE(m->layout_epoch, epoch);
    EXPECT_EQ(m->layout_inputs.at(frame).width, 0.0f);
    EXPECT_EQ(m->layout_inputs.at(frame).height, 0.0f);
    // Frames of other kinds are left alone.
    const FrameHandle plain = m->arena.create(FrameKind::Frame, std::nullopt, std::nullopt);
    m->apply_implicit_rect(plain);
    EXPECT_FALSE(m->layout_inputs.contains(plain));
}

TEST(FeedsHost, MinimapPingIsStoredAndItsRequestTakenOnce) {
    ObjectHost h;
    h.host.set_minimap_ping(0.25f, -0.5f);
    EXPECT_EQ(h.model()->minimap_ping, (std::array<float, 2>{0.25f, -0.5f}));
    EXPECT_EQ(h.host.take_minimap_ping_request(), std::nullopt);
    h.model()->minimap_ping_request = std::pair{0.1f, 0.2f};
    EXPECT_EQ(h.host.take_minimap_ping_request(), (std::pair{0.1f, 0.2f}));
    EXPECT_EQ(h.host.take_minimap_ping_request(), std::nullopt);
}

tradeskill::TradeSkillRecipe feeds_recipe(uint32_t spell, std::optional<tradeskill::GroupKey> key,
                                          std::string group = {}) {
    tradeskill::TradeSkillRecipe recipe;
    recipe.name = "Recipe " + std::to_string(spell);
    recipe.spell_id = spell;
    if (key) recipe.subclass = tradeskill::TradeSkillSubclass{key->first, key->second, std::move(group)};
    return recipe;
}

TEST(FeedsHost, RecipesAreGroupedByTheClassOfWhatTheyMake) {
    const std::vector<tradeskill::TradeSkillRecipe> recipes{
        feeds_recipe(1, tradeskill::GroupKey{4, 2}, "Leather"), feeds_recipe(2, std::nullopt),
        feeds_recipe(3, tradeskill::GroupKey{0, 5}, "Potion"), feeds_recipe(4, tradeskill::GroupKey{4, 2}, "Other"),
        feeds_recipe(5, std::nullopt)};
    const std::vector<tradeskill::view::TradeSkillGroup> expected{
        {"Leather", {0, 3}, 4, 2}, {"", {1, 4}, 0xFFFF'FFFFu, 0xFFFF'FFFFu}, {"Potion", {2}, 0, 5}};
    EXPECT_EQ(tradeskill::view::build_groups(recipes), expected);
    EXPECT_TRUE(tradeskill::view::build_groups({}).empty());
}

TEST(FeedsHost, TradeSkillViewFollowsTheSkillLine) {
    ObjectHost h;
    const tradeskill::GroupKey leather{4, 2}, potion{0, 5}, cloth{4, 1};
    tradeskill::TradeSkillState first;
    first.skill_line_id = 165;
    first.recipes = {feeds_recipe(10, leather), feeds_recipe(11, potion), feeds_recipe(12, cloth)};
    h.host.set_trade_skill(first);
    {
        auto m = h.model();
        EXPECT_EQ(m->trade_skill_line, 165u);
        // A script selected the second recipe, collapsed two headers and hid a sub-class.
        m->trade_skill_selection = 2;
        m->trade_skill_selected_spell = 11;
        m->trade_skill_collapsed = {leather, cloth};
        m->trade_skill_hidden_subclasses = {potion};
        m->trade_skill_slot_filter = 0x4;
    }
    // The same profession again: the selection follows the spell to its new place; keys of groups
    // that are gone are dropped, the filter stays.
    tradeskill::TradeSkillState again = first;
    again.recipes = {feeds_recipe(12, cloth), feeds_recipe(13, potion), feeds_recipe(11, potion)};
    h.host.set_trade_skill(again);
    {
        auto m = h.model();
        EXPECT_EQ(m->trade_skill_selection, 3u);
        EXPECT_EQ(m->trade_skill_collapsed, (std::set<tradeskill::GroupKey>{cloth}));
        EXPECT_EQ(m->trade_skill_hidden_subclasses, (std::set<tradeskill::GroupKey>{potion}));
        EXPECT_EQ(m->trade_skill_slot_filter, 0x4u);
        EXPECT_EQ(m->trade_skill, again);
    }
    // The selected spell left the list: nothing is selected, but the spell is remembered.
    again.recipes.pop_back();
    h.host.set_trade_skill(again);
    EXPECT_EQ(h.model()->trade_skill_selection, 0u);
    EXPECT_EQ(h.model()->trade_skill_selected_spell, 11u);
    // Closing keeps the view fields for the same profession's next window.
    h.host.set_trade_skill(std::nullopt);
    {
        auto m = h.model();
        EXPECT_FALSE(m->trade_skill);
        EXPECT_EQ(m->trade_skill_line, 165u);
        EXPECT_EQ(m->trade_skill_collapsed.size(), 1u);
        m->trade_skill_selection = 1;
    }
    // Another profession resets them all.
    tradeskill::TradeSkillState other;
    other.skill_line_id = 171;
    other.recipes = {feeds_recipe(11, potion), feeds_recipe(20, cloth)};
    h.host.set_trade_skill(other);
    auto m = h.model();
    EXPECT_EQ(m->trade_skill_line, 171u);
    EXPECT_EQ(m->trade_skill_selection, 0u);
    EXPECT_EQ(m->trade_skill_selected_spell, 0u);
    EXPECT_TRUE(m->trade_skill_collapsed.empty());
    EXPECT_TRUE(m->trade_skill_hidden_subclasses.empty());
    EXPECT_EQ(m->trade_skill_slot_filter, 0xFFFF'FFFFu);
}

TEST(FeedsHost, TradeSkillRequestsAreTakenOnce) {
    ObjectHost h;
    {
        auto m = h.model();
        m->trade_skill_dos = {{3, 1}, {1, 5}};
        m->trade_skill_close = true;
        m->trade_skill_touched = true;
    }
    // Feeding a snapshot leaves the requests alone.
    h.host.set_trade_skill(tradeskill::TradeSkillState{});
    EXPECT_EQ(h.host.take_trade_skill_dos(), (std::vector<tradeskill::TradeSkillDo>{{3, 1}, {1, 5}}));
    EXPECT_TRUE(h.host.take_trade_skill_dos().empty());
    EXPECT_TRUE(h.host.take_trade_skill_close());
    EXPECT_FALSE(h.host.take_trade_skill_close());
    EXPECT_TRUE(h.host.take_trade_skill_touched());
    EXPECT_FALSE(h.host.take_trade_skill_touched());
}

TEST(FeedsHost, TemplatesAreFoundExactlyOrIgnoringAsciiCase) {
    ObjectHost h;
    h.model()->templates = {"UIPanelButtonTemplate", "Caf\xC3\xA9Template"};
    struct Case {
        const char* name;
        bool found;
    };
    for (const Case& c : {Case{"UIPanelButtonTemplate", true}, Case{"uipanelbuttontemplate", true},
                          Case{"UIPANELBUTTONTEMPLATE", true}, Case{"UIPanelButton", false},
                          Case{"UIPanelButtonTemplateX", false}, Case{"caf\xC3\xA9template", true},
                          Case{"CAF\xC3\x89TEMPLATE", false}, Case{"", false}})
        EXPECT_EQ(h.host.has_framexml_template(c.name), c.found) << c.name;
}

TEST(FeedsHost, ChatInputIsTakenInOrderAndOnce) {
    ObjectHost h;
    h.host.push_chat_input("/say one");
    h.host.push_chat_input("two");
    EXPECT_EQ(h.host.take_chat_input(), (std::vector<std::string>{"/say one", "two"}));
    EXPECT_TRUE(h.host.take_chat_input().empty());
}

}  // namespace
