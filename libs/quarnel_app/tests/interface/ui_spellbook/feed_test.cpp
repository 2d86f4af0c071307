// The spellbook feed over a real script host: the first push of a book and of an empty one, the
// quiet frames after it and the full push to a reloaded interface; cooldowns and form changes with
// their events; learned spells flashing their tabs; and what waits or is dropped without the
// script host or the spell catalog.
#include "quarnel_app/interface/ui_spellbook/feed.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/spell/cooldowns.hpp"
#include "quarnel_app/tests/interface/ui_spellbook/book_tables.hpp"
#include "quarnel_app/game/ui_action/player_actions.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/game/ui_script/resources.hpp"
#include "quarnel_app/game/ui_spellbook/learned_in_tab.hpp"
#include "quarnel_app/game/ui_spellbook/skill_lines.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_app::ui_spellbook {
namespace feed_test {
namespace {

namespace qnet = ::quarnel_app::net;
using namespace book_tables;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Events = std::vector<std::string>;

constexpr uint64_t kMe = 0x10;
// What a push that changes the number of slots fires.
const Events kFirstPush{"SPELLS_CHANGED", "CURRENT_SPELL_CAST_CHANGED"};

// A human warrior (class 1: the Arcane line is his) in no form.
std::vector<std::pair<uint16_t, uint32_t>> player_pairs(uint8_t form) {
    return {{0, uint32_t(kMe)}, {2, 0x19}, {36, uint32_t(kHuman) | uint32_t(kWarrior) << 8}, {138, uint32_t(form) << 16}};
}

struct BookWorld {
    engine::World w;
    engine::SystemId feed;
    engine::Entity me;
    Clock::time_point t0 = Clock::now();

    BookWorld() {
        w.init_resource<ui_action::PlayerActions>();
        w.insert_resource(spells());
        w.insert_resource(SkillLines{skill_lines()});
        w.init_resource<spell::cooldowns::Cooldowns>();
        w.init_resource<items::Items>();
        w.init_resource<LearnedInTab>();
        w.init_resource<qnet::GuidIndex>();
        w.insert_resource(qnet::SelfGuid{kMe});
        w.insert_resource(ui_script::UiClock{50.0, t0});
        me = w.spawn(qnet::SelfPlayer{}, qnet::Guid{kMe}, engine::Transform{},
                     qnet::ObjectStore{qnet::ObjectFields::from_pairs(player_pairs(0))});
        w.res_mut<qnet::GuidIndex>()->map[kMe] = me;
        reload();
        feed = w.register_system("feed_spellbook", &feed_spellbook);
    }
    // A new interpreter, as an interface reload installs one.
    void reload() {
        auto vm = quarnel_ui::script::UiScript::create();
        ASSERT_TRUE(vm.has_value());
        vm->set_event_tap(true);
        ui_script::install_vm(w, std::move(*vm));
    }
    quarnel_ui::script::UiScript& vm() { return *ui_script::installed_vm(w); }
    void know(std::initializer_list<uint32_t> spells) {
        auto* actions = w.res_mut<ui_action::PlayerActions>();
        actions->known_spells.insert(spells.begin(), spells.end());
    }
    void form(uint8_t id) { w.get_mut<qnet::ObjectStore>(me)->fields = qnet::ObjectFields::from_pairs(player_pairs(id)); }

    // One run; the events it fired, each with its argument when it has one.
    Events frame() {
        EXPECT_TRUE(w.run_system(feed));
        Events out;
        for (const auto& [name, args] : vm().take_tapped_events()) {
            std::string line = name;
            for (const auto& arg : args)
                if (const auto* n = std::get_if<int64_t>(&arg.value)) line += " " + std::to_string(*n);
            out.push_back(std::move(line));
        }
        return out;
    }
    std::vector<uint32_t> slot_spells() {
        std::vector<uint32_t> out;
        for (const auto& slot : vm().spellbook().second) out.push_back(slot.spell_id);
        return out;
    }
};

TEST(SpellbookFeed, AnEmptyBookOfANewInterfaceFiresNothing) {
    BookWorld t;
    EXPECT_EQ(t.frame(), Events{});
    EXPECT_TRUE(t.vm().spellbook().first.empty());
    EXPECT_TRUE(t.vm().spellbook().second.empty());
    t.reload();
    EXPECT_EQ(t.frame(), Events{});
}

TEST(SpellbookFeed, TheBookIsPushedOnceAndAgainToAReloadedInterface) {
    BookWorld t;
    t.know({kBoltR10, kBoltR9, kArcaneMind, kTrade});
    // Slots where there were none: the ring of current casts changed its size too.
    EXPECT_EQ(t.frame(), kFirstPush);
    EXPECT_EQ(t.slot_spells(), (std::vector<uint32_t>{kArcaneMind, kBoltR9, kBoltR10}));
    ASSERT_EQ(t.vm().spellbook().first.size(), 2u);
    EXPECT_EQ(t.vm().spellbook().first[0].name, "Arcane");
    EXPECT_EQ(t.frame(), Events{}) << "nothing changed";

    t.know({kBoltR1});
    EXPECT_EQ(t.frame(), kFirstPush) << "one slot more";
    EXPECT_EQ(t.slot_spells(), (std::vector<uint32_t>{kArcaneMind, kBoltR1, kBoltR9, kBoltR10}));

    t.reload();
    EXPECT_EQ(t.frame(), kFirstPush);
    EXPECT_EQ(t.slot_spells().size(), 4u);
}

TEST(SpellbookFeed, ACooldownAlonePushesSlotsWithoutEventsAndAFormFiresTheRingOnly) {
    BookWorld t;
    t.know({kBoltR9, kBear});
    EXPECT_EQ(t.frame(), kFirstPush);

    // A cooldown of the bolt started on the clock's own instant: its start is the clock's seconds.
    SpellDisplay bolt = *t.w.res<ui_action::Spells>()->get(kBoltR9);
    bolt.recovery_ms = 8000;
    t.w.res_mut<spell::cooldowns::Cooldowns>()->start_spell(kBoltR9, bolt, 0, t.t0, nullptr);
    EXPECT_EQ(t.frame(), Events{});
    const auto slots = t.vm().spellbook().second;
    ASSERT_EQ(slots.size(), 2u);
    ASSERT_EQ(slots[1].spell_id, kBoltR9);
    ASSERT_TRUE(slots[1].cooldown);
    EXPECT_EQ(slots[1].cooldown->start_ms, 50000);
    EXPECT_EQ(slots[1].cooldown->duration_ms, 8000u);
    EXPECT_FALSE(slots[0].cooldown);

    t.form(kBearForm);
    EXPECT_EQ(t.frame(), Events{"CURRENT_SPELL_CAST_CHANGED"});
    EXPECT_TRUE(t.vm().spellbook().second[0].current);
    t.form(0);
    EXPECT_EQ(t.frame(), Events{"CURRENT_SPELL_CAST_CHANGED"});
    EXPECT_FALSE(t.vm().spellbook().second[0].current);
}

TEST(SpellbookFeed, LearnedSpellsFlashTheirTabsOnceAndHiddenOnesNothing) {
    BookWorld t;
    t.know({kAttack, kBoltR9});
    EXPECT_EQ(t.frame(), kFirstPush);

    t.know({kArcaneMind, kTrade});
    t.w.res_mut<LearnedInTab>()->spells = {kArcaneMind, kTrade, kBoltR9};
    // General, Arcane, Frost: the passive class spell lands in the second tab.
    EXPECT_EQ(t.frame(), (Events{"SPELLS_CHANGED", "CURRENT_SPELL_CAST_CHANGED", "LEARNED_SPELL_IN_TAB 2",
                                 "LEARNED_SPELL_IN_TAB 3"}));
    EXPECT_TRUE(t.w.res<LearnedInTab>()->spells.empty());
    EXPECT_EQ(t.frame(), Events{});

    // A notice for a spell already in the book flashes without a push.
    t.w.res_mut<LearnedInTab>()->spells = {kAttack};
    EXPECT_EQ(t.frame(), Events{"LEARNED_SPELL_IN_TAB 1"});
}

TEST(SpellbookFeed, LearnedSpellsWaitForTheScriptHostAndAreDroppedWithoutTheSpellTable) {
    BookWorld t;
    t.know({kBoltR9});
    ui_script::drop_installed(t.w);
    t.w.res_mut<LearnedInTab>()->spells = {kBoltR9};
    EXPECT_TRUE(t.w.run_system(t.feed));
    EXPECT_EQ(t.w.res<LearnedInTab>()->spells, std::vector<uint32_t>{kBoltR9}) << "no interface: the notice waits";

    t.reload();
    t.w.remove_resource<ui_action::Spells>();
    EXPECT_EQ(t.frame(), Events{});
    EXPECT_TRUE(t.w.res<LearnedInTab>()->spells.empty()) << "taken and dropped";
    EXPECT_TRUE(t.vm().spellbook().second.empty());
}

}  // namespace
}  // namespace feed_test
}  // namespace quarnel_app::ui_spellbook
