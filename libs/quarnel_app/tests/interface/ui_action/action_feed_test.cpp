// The action bar feed's slot views and bonus bar: what a rebuild sends, what the live pass sends,
// and what a reloaded interface is told again.
#include "quarnel_app/interface/ui_action/feed.hpp"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "quarnel_app/tests/interface/ui_action/action_world.hpp"
#include "quarnel_app/game/ui_action/player_actions.hpp"
#include "quarnel_ui/script/macros/state.hpp"
#include "quarnel_ui/script/model.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace quarnel_app::ui_action {
namespace {

namespace t = testing;
namespace qnet = ::quarnel_app::net;
using quarnel_fixtures::DebugLines;
using quarnel_fixtures::log_lines_with;
using quarnel_ui::script::macros::MacroState;
using quarnel_ui::script::macros::MacroView;
using Events = std::vector<std::string>;

// Runs the action bar feed over a prepared world and compares the slots in the interface's model
// with the events fired on the way. A test changes buttons, items, auras, macros or the form, runs
// the feed and looks at both results. One registered system serves all runs of a world, so
// whatever it keeps between runs carries over. Buttons count from 0 in PlayerActions but from 1 in
// the slots and events. Reading the events empties the tap, so tests interested in a later change
// read and discard the earlier ones first.
struct FeedWorld : t::ActionWorld {
    engine::SystemId feed;

    FeedWorld() {
        w.insert_resource(CastErrors{});
        w.insert_resource(MountErrors{});
        w.insert_resource(PetTameFailures{});
        w.insert_resource(UiErrorKeys{});
        w.insert_resource(UiErrorTexts{});
        w.insert_resource(PlayerActions{});
        feed = w.register_system("feed_actions", &feed_actions);
    }
    // Raises `changed` along with the edit, which asks the next run for a rebuild. The index is
    // written both as the key and into the button, and the two must agree.
    void button(uint8_t index, uint32_t action, uint8_t type) {
        auto& bar = *w.res_mut<PlayerActions>();
        bar.buttons[index] = ActionButton{action, index, type};
        bar.changed = true;
    }
    void run() { ASSERT_TRUE(w.run_system(feed).has_value()); }
    // The events fired since the last look, with an integer argument as " n".
    Events events() {
        Events out;
        for (auto& [name, args] : host().take_tapped_events()) {
            std::string line = name;
            // Looks at the first argument alone, and one that is not an int64_t leaves the bare
            // name. Slot 3 gives "ACTIONBAR_SLOT_CHANGED 3", and the bonus bar event gives its
            // name alone.
            if (!args.empty())
                if (const auto* n = std::get_if<int64_t>(&args[0].value)) line += " " + std::to_string(*n);
            out.push_back(std::move(line));
        }
        return out;
    }
    // Returns a copy, so a later run does not alter what a test already holds.
    std::map<uint32_t, ActionSlot> slots() { return host().model_mut()->action_slots; }
    // A new interpreter in place of the old one, as a reload of the interface makes.
    void reload() {
        auto fresh = quarnel_ui::script::UiScript::create();
        ASSERT_TRUE(fresh.has_value());
        // The tap belongs to the interpreter, so the new one needs its own before the feed runs,
        // or the resent events would go unseen.
        fresh->set_event_tap(true);
        w.insert_non_send_resource(std::move(*fresh));
    }
};

// Takes the count and the consumable flag last so that most calls can omit them; in ActionSlot
// itself they stand before the kind.
ActionSlot view(std::optional<std::string_view> icon, uint32_t id, uint8_t kind, uint32_t count = 0,
                bool consumable = false) {
    return ActionSlot{icon ? std::optional<std::string>(*icon) : std::nullopt, id, count, consumable, kind};
}

TEST(ActionBarFeed, AReloadSendsEverySlotAgainWithTheFormsBonusBar) {
    FeedWorld f;
    f.host().set_macros(MacroState{{MacroView{"Hi", "/wave", "Interface\\Icons\\Wave"}}, {}});
    f.button(0, t::kBolt, kActionSpell);
    f.button(2, 1, kActionMacro);
    f.button(5, t::kPotion, kActionItem);
    f.button(6, 77, kActionMacro);  // no such macro
    f.carry(0, t::kPotion, 4);
    f.shapeshift(t::kCat);
    // Button n shows up as slot n + 1: buttons 0, 2, 5 and 6 fill slots 1, 3, 6 and 7. The button
    // of the missing macro 77 still gets its slot, only without an icon.
    const std::map<uint32_t, ActionSlot> expected{
        {1, view("Interface\\Icons\\Spell_133", t::kBolt, kActionSpell)},
        {3, view("Interface\\Icons\\Wave", 1, kActionMacro)},
        {6, view(t::kPotionIcon, t::kPotion, kActionItem, 4, true)},
        {7, view(std::nullopt, 77, kActionMacro)},
    };
    // The bonus bar comes first and the filled slots follow in rising order; the empty slots 2, 4
    // and 5 fire nothing.
    const Events everything{"UPDATE_BONUS_ACTIONBAR", "ACTIONBAR_SLOT_CHANGED 1", "ACTIONBAR_SLOT_CHANGED 3",
                            "ACTIONBAR_SLOT_CHANGED 6", "ACTIONBAR_SLOT_CHANGED 7"};
    f.run();
    EXPECT_EQ(f.slots(), expected);
    EXPECT_EQ(f.host().model_mut()->bonus_bar_offset, 1u);
    EXPECT_EQ(f.events(), everything);
    EXPECT_FALSE(f.w.res<PlayerActions>()->changed) << "the feed consumed the change";
    f.run();
    EXPECT_TRUE(f.events().empty()) << "nothing changed";

    f.reload();
    // The macros went with the old interpreter and must be back before the run, since slot 3 takes
    // its icon from them.
    f.host().set_macros(MacroState{{MacroView{"Hi", "/wave", "Interface\\Icons\\Wave"}}, {}});
    // No button was touched and `changed` is still false, so the new interpreter alone has to make
    // the feed send everything again.
    f.run();
    EXPECT_EQ(f.slots(), expected);
    EXPECT_EQ(f.events(), everything);
}

TEST(ActionBarFeed, ARemovedButtonClearsItsSlotAlone) {
    FeedWorld f;
    f.button(0, t::kBolt, kActionSpell);
    f.button(1, t::kShoot, kActionSpell);
    f.run();
    (void)f.events();
    f.w.res_mut<PlayerActions>()->buttons.erase(0);
    // Erasing from the map goes past button(), so the flag has to be raised by hand.
    f.w.res_mut<PlayerActions>()->changed = true;
    f.run();
    EXPECT_FALSE(f.slots().contains(1));
    EXPECT_TRUE(f.slots().contains(2));
    // Slot 2 is still filled but did not change, so the rebuild fires nothing for it.
    EXPECT_EQ(f.events(), (Events{"ACTIONBAR_SLOT_CHANGED 1"}));
}

TEST(ActionBarFeed, AnUnknownItemShowsTheQuestionMarkUntilItsTemplateArrives) {
    constexpr uint32_t kStone = 6948;
    FeedWorld f;
    f.button(3, kStone, kActionItem);
    f.run();
    EXPECT_EQ(f.slots().at(4), view(kUnknownItemIcon, kStone, kActionItem));
    EXPECT_EQ(f.sent_kinds(), (std::vector<qnet::ClientCommandKind>{qnet::ClientCommandKind::ItemQuery}));
    f.run();
    EXPECT_TRUE(f.sent_kinds().empty()) << "asked once";
    (void)f.events();

    // The bar is not flagged here; the feed has to notice by itself that the template has come.
    // The stone gets the potion's display and class values, hence the potion icon and the
    // consumable mark below, with count 0 because none is carried.
    f.known(kStone, t::kPotionDisplay, 0, 0, 24);
    f.run();
    EXPECT_EQ(f.slots().at(4), view(t::kPotionIcon, kStone, kActionItem, 0, true));
    EXPECT_EQ(f.events(), (Events{"ACTIONBAR_SLOT_CHANGED 4"}));
}

TEST(ActionBarFeed, UsingUpAStackSendsOnlyTheNewCountInTheLivePass) {
    FeedWorld f;
    f.button(0, t::kPotion, kActionItem);
    const uint64_t stack = f.carry(2, t::kPotion, 5);
    f.carry(3, t::kPotion, 1);
    f.run();
    // The count adds up all stacks of the item: 5 + 1 = 6.
    EXPECT_EQ(f.slots().at(1).count, 6u);
    (void)f.events();
    DebugLines lines;
    // Shrinks one stack from 5 to 3, so the slot must show 3 + 1 = 4. PlayerActions is left alone,
    // which leaves the change to the live pass.
    f.stack(stack, 3);
    f.run();
    EXPECT_EQ(f.slots().at(1), view(t::kPotionIcon, t::kPotion, kActionItem, 4, true));
    EXPECT_EQ(f.events(), (Events{"ACTIONBAR_SLOT_CHANGED 1"}));
    // A rebuild would log such a line, so a count of zero shows that the live pass did the work.
    EXPECT_EQ(log_lines_with("ui_action: fed "), 0u) << "no rebuild";
}

TEST(ActionBarFeed, WeaponsAndAurasSwapTheLiveIconsWithoutABarChange) {
    FeedWorld f;
    f.button(0, t::kAttack, kActionSpell);
    f.button(1, t::kProwl, kActionSpell);
    f.button(2, t::kBolt, kActionSpell);
    f.equip(items::kMainHandSlot, t::kSword);
    f.run();
    // The attack button shows the icon of the weapon in the main hand, not its own spell icon.
    EXPECT_EQ(f.slots().at(1).texture, std::string(t::kSwordIcon));
    EXPECT_EQ(f.slots().at(2).texture, "Interface\\Icons\\Spell_5215");
    (void)f.events();

    // Starts after the first run, so the count below covers only the weapon and aura changes.
    DebugLines lines;
    f.equip(items::kMainHandSlot, t::kAxe);
    // With its aura on the player the spell switches from its normal icon to its active one.
    f.aura(t::kProwl, 0x9);
    f.run();
    EXPECT_EQ(f.slots().at(1).texture, std::string(t::kAxeIcon));
    EXPECT_EQ(f.slots().at(2).texture, "Interface\\Icons\\Prowl_Active");
    EXPECT_EQ(f.events(), (Events{"ACTIONBAR_SLOT_CHANGED 1", "ACTIONBAR_SLOT_CHANGED 2"}));
    EXPECT_EQ(log_lines_with("ui_action: live icon swap slot 1 (6603) -> Interface\\Icons\\INV_Axe_02"), 1u);
    EXPECT_FALSE(f.w.res<PlayerActions>()->changed);
}

TEST(ActionBarFeed, AMacroEditResendsEveryMacroSlotEvenWithTheSameIcon) {
    FeedWorld f;
    f.host().set_macros(MacroState{{MacroView{"A", "/a", "Interface\\Icons\\A"}, MacroView{"B", "/b", std::nullopt}}, {}});
    f.button(0, 1, kActionMacro);
    f.button(1, 2, kActionMacro);
    f.button(2, t::kBolt, kActionSpell);
    f.run();
    (void)f.events();
    // Only the text of macro A differs, "/a" against "/a2". Slot 2 is resent although macro B is
    // the same in both sets, while the spell in slot 3 stays silent.
    f.host().set_macros(MacroState{{MacroView{"A", "/a2", "Interface\\Icons\\A"}, MacroView{"B", "/b", std::nullopt}}, {}});
    f.run();
    EXPECT_EQ(f.events(), (Events{"ACTIONBAR_SLOT_CHANGED 1", "ACTIONBAR_SLOT_CHANGED 2"}));
    EXPECT_EQ(f.slots().at(1), view("Interface\\Icons\\A", 1, kActionMacro));
}

TEST(ActionBarFeed, TheBonusBarFiresOnlyWhenTheFormsOffsetMoves) {
    struct Step {
        uint8_t form;
        bool fires;
        uint8_t offset;
    };
    // Cat and bear share offset 1; the tree has none, nor has an unknown form.
    const Step steps[] = {{0, false, 0}, {t::kCat, true, 1}, {t::kBear, false, 1}, {t::kTree, true, 0},
                          {42, false, 0}, {t::kBear, true, 1}, {0, true, 0}};
    // One world goes through all the steps, because each expectation depends on the offset the
    // step before left behind. Going from cat to bear changes the form but keeps offset 1, so no
    // event fires.
    FeedWorld f;
    for (const Step& s : steps) {
        f.shapeshift(s.form);
        f.run();
        const Events events = f.events();
        EXPECT_EQ(events, s.fires ? Events{"UPDATE_BONUS_ACTIONBAR"} : Events{}) << "form " << int(s.form);
        EXPECT_EQ(f.host().model_mut()->bonus_bar_offset, s.offset) << "form " << int(s.form);
    }
}

}  // namespace
}  // namespace quarnel_app::ui_action
