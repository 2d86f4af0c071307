// The stance bar feed over a real script host: the first bar and a learned spell announce a new
// list, a change of form only re-pushes, a button running short of power announces usability, a
// reload tells the new interface again, a player without bar spells is never told anything, and a
// cooldown reaches the interface on its clock.
#include "quarnel_app/interface/ui_shapeshift/feed.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "engine/ecs/observer.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_formats/spells/display.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/model.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace quarnel_app::ui_shapeshift {
namespace feed_test {
namespace {

namespace qnet = ::quarnel_app::net;
using namespace std::chrono_literals;
using quarnel_fixtures::DebugLines;
using quarnel_fixtures::log_lines_with;
using quarnel_formats::spells::SpellDisplay;
using quarnel_ui::script::shapeshift::ShapeshiftFormView;
using Events = std::vector<std::string>;
using Clock = std::chrono::steady_clock;

// Only kBear and kCat have a named form byte, because the tests put the player in no other form
// than the bear's.
constexpr uint32_t kBear = 5487, kCat = 768, kBolt = 5176, kTravel = 783;
constexpr uint8_t kBearForm = 5, kCatForm = 1;
constexpr uint64_t kMe = 0x1;

// The numbers here are what the tests count on: a cost of 50 lies between the two mana amounts
// used, 100 and 10, and a recovery of 10000 ms is the cooldown length expected at the end.
ui_action::Spells spell_table() {
    quarnel_formats::spells::Displays d;
    const auto add = [&](uint32_t id, const char* name, int32_t order, std::optional<uint32_t> form) {
        SpellDisplay s;
        s.id = id;
        s.name = name;
        // The bar order is stored as an unsigned word and has to come back as the same signed
        // number when the bar is sorted.
        s.raw_f166 = uint32_t(order);
        s.shapeshift_form = form;
        s.icon = std::string("icon-") + name;
        s.mana_cost = 50;
        s.recovery_ms = 10000;
        d.insert(id, std::move(s));
    };
    add(kBear, "Bear", 1, kBearForm);
    add(kCat, "Cat", 2, kCatForm);
    add(kTravel, "Travel", 3, 3);
    add(kBolt, "Wrath", 0, std::nullopt);  // known, never on the bar
    // The form rows stay empty: the feed is expected to build the bar from the spell rows and the
    // player's form byte alone.
    return ui_action::Spells{quarnel_formats::spells::SpellCatalog::from_displays(std::move(d)), {}};
}

// A level-10 player with the given mana in the given form.
qnet::ObjectFields player_fields(uint32_t mana, uint8_t form) {
    // Field 23 is the mana the costs are compared with, and the form byte is shifted into bits 16
    // to 23 of field 138. player_fields(10, 5) is thus a player in bear form who cannot pay 50.
    return qnet::ObjectFields::from_pairs(
        {{0, uint32_t(kMe)}, {2, 0x19}, {22, 100}, {23, mana}, {28, 100}, {34, 10}, {138, uint32_t(form) << 16}});
}

struct StanceWorld {
    engine::World w;
    engine::SystemId feed;
    engine::Entity me;
    // One instant shared by the interface clock and the cooldown test. It is set before the
    // constructor body runs, which needs it for UiClock.
    Clock::time_point clock_at = Clock::now();

    StanceWorld() {
        w.init_resource<ui_action::PlayerActions>();
        w.insert_resource(spell_table());
        w.init_resource<spell::cooldowns::Cooldowns>();
        w.init_resource<spell::mods::SpellModifiers>();
        w.init_resource<items::Items>();
        w.init_resource<qnet::GuidIndex>();
        w.init_resource<target::Selection>();
        // Ties the two clocks together: clock_at on the steady clock is 100.0 s on the interface
        // clock. Cooldown starts are converted through this pair.
        w.insert_resource(ui_script::UiClock{100.0, clock_at});
        me = w.spawn(qnet::Guid{kMe}, qnet::SelfPlayer{}, qnet::ObjectStore{player_fields(100, 0)});
        w.res_mut<qnet::GuidIndex>()->map[kMe] = me;
        // An interface has to be installed before the first frame, since vm() dereferences the
        // installed one without checking.
        reload();
        feed = w.register_system("feed_shapeshift_bar", &feed_shapeshift_bar);
    }
    // A separate void function because ASSERT_TRUE returns from the function it stands in, which a
    // constructor does not allow. Later calls put a fresh interface in place of the old one, as a
    // reload does.
    void reload() {
        auto vm = quarnel_ui::script::UiScript::create();
        ASSERT_TRUE(vm.has_value());
        // The tap must be on before the interpreter is moved into the world; frame() reads the
        // recorded events and would otherwise see none.
        vm->set_event_tap(true);
        ui_script::install_vm(w, std::move(*vm));
    }
    // Looked up on each use, because reload() installs another interpreter and a kept reference
    // would point to the old one.
    quarnel_ui::script::UiScript& vm() { return *ui_script::installed_vm(w); }
    // Adds to the known spells and forgets none, so a later call makes the list longer.
    void learn(std::initializer_list<uint32_t> spells) {
        for (uint32_t s : spells) w.res_mut<ui_action::PlayerActions>()->known_spells.insert(s);
    }
    void player(uint32_t mana, uint8_t form) { w.get_mut<qnet::ObjectStore>(me)->fields = player_fields(mana, form); }

    // One run of the feed and the names of the events it fired, without their arguments. Taking
    // the events empties the tap, so each frame reports only its own.
    Events frame() {
        EXPECT_TRUE(w.run_system(feed));
        Events out;
        for (const auto& [name, args] : vm().take_tapped_events()) out.push_back(name);
        return out;
    }
    // Returns copies, so a bar read before a frame can be held against one read after it.
    std::vector<ShapeshiftFormView> bar() {
        std::vector<ShapeshiftFormView> out;
        for (const auto& stored : quarnel_ui::script::model::borrow(vm().lua())->shapeshift_forms)
            out.push_back(stored.view);
        return out;
    }
    std::vector<uint32_t> spells() {
        std::vector<uint32_t> out;
        for (const auto& v : bar()) out.push_back(v.spell_id);
        return out;
    }
    std::vector<bool> active() {
        std::vector<bool> out;
        for (const auto& v : bar()) out.push_back(v.active);
        return out;
    }
};

TEST(StanceBarFeed, ListChangesAnnounceTheBarAndAFormChangeOnlyRepushesIt) {
    StanceWorld t;
    // Learned in the order Wrath, Cat, Bear, but shown as Bear, Cat: the bar goes by the order
    // values 1 and 2, and Wrath has neither a form nor the bar mark.
    t.learn({kBolt, kCat, kBear});
    DebugLines lines;
    EXPECT_EQ(t.frame(), Events{"UPDATE_SHAPESHIFT_FORMS"});
    EXPECT_EQ(t.spells(), (std::vector<uint32_t>{kBear, kCat}));
    EXPECT_EQ(t.bar()[0].name, "Bear");
    EXPECT_EQ(t.bar()[0].texture, "icon-Bear");
    EXPECT_EQ(log_lines_with("ui_shapeshift: 2 form(s), active form byte 0, List edge"), 1u);
    EXPECT_EQ(t.frame(), Events{}) << "nothing changed";

    // Mana stays at 100, so both buttons remain affordable and only the active flag differs. That
    // makes the edge Silent: the interface model gets the new bar but no event.
    t.player(100, kBearForm);
    EXPECT_EQ(t.frame(), Events{}) << "a change of form fires nothing";
    EXPECT_EQ(t.active(), (std::vector<bool>{true, false})) << "but the bar is pushed";
    EXPECT_EQ(log_lines_with("ui_shapeshift: 2 form(s), active form byte 5, Silent edge"), 1u);

    // A third entry makes the list itself different, which is announced again even though the form
    // is unchanged.
    t.learn({kTravel});
    EXPECT_EQ(t.frame(), Events{"UPDATE_SHAPESHIFT_FORMS"});
    EXPECT_EQ(t.spells(), (std::vector<uint32_t>{kBear, kCat, kTravel}));

    // The bar holds the same three spells as before, but the new interpreter has never been given
    // them. Comparing contents alone would leave its bar empty.
    t.reload();
    EXPECT_EQ(t.frame(), Events{"UPDATE_SHAPESHIFT_FORMS"}) << "a new interface hears the bar again";
    EXPECT_EQ(t.spells(), (std::vector<uint32_t>{kBear, kCat, kTravel}));
}

TEST(StanceBarFeed, AButtonRunningShortOfPowerAnnouncesUsability) {
    StanceWorld t;
    t.learn({kBear, kCat});
    // Uses up the event for the first bar, so that the next frame shows only what the loss of mana
    // causes.
    t.frame();
    EXPECT_EQ(t.bar().at(0).castable, true);
    // 10 mana against a cost of 50 turns both buttons unusable at once, and a single event covers
    // the two.
    t.player(10, 0);
    EXPECT_EQ(t.frame(), Events{"SPELL_UPDATE_USABLE"});
    EXPECT_FALSE(t.bar().at(0).castable) << "the form costs more than the player holds";
    // Still 10 mana, but the bear button is now the active one, and for that one the cost is not
    // weighed.
    t.player(10, kBearForm);
    t.frame();
    EXPECT_TRUE(t.bar().at(0).castable) << "the active form is usable whatever it costs";
}

TEST(StanceBarFeed, WithoutAPlayerObjectEveryButtonIsUsableAndNoneIsActive) {
    StanceWorld t;
    t.learn({kBear, kCat});
    (void)t.w.despawn(t.me);
    t.frame();
    for (const auto& v : t.bar()) {
        EXPECT_TRUE(v.castable);
        EXPECT_FALSE(v.active);
    }
}

TEST(StanceBarFeed, APlayerWithoutBarSpellsIsNeverTold) {
    StanceWorld t;
    // Wrath is in the table but does not belong on the bar, and 424242 has no row at all. Both
    // drop out, so the empty bar equals the one before it and even the first frame stays silent.
    t.learn({kBolt, 424242});
    EXPECT_EQ(t.frame(), Events{});
    EXPECT_EQ(t.frame(), Events{});
    EXPECT_TRUE(t.bar().empty());
}

TEST(StanceBarFeed, NothingIsPushedWithoutTheSpellTable) {
    StanceWorld t;
    t.learn({kBear});
    // kBear is still known, but without its row there is no name, icon or order to show, so the
    // feed leaves the interface alone.
    t.w.remove_resource<ui_action::Spells>();
    EXPECT_EQ(t.frame(), Events{});
    EXPECT_TRUE(t.bar().empty());
}

TEST(StanceBarFeed, ACooldownStartsOnTheInterfaceClock) {
    StanceWorld t;
    t.learn({kBear});
    // Started two seconds before the interface clock's instant, which read 100 s.
    const auto started = t.clock_at - 2s;
    t.w.res_mut<spell::cooldowns::Cooldowns>()->start_spell(kBear, *t.w.res<ui_action::Spells>()->get(kBear), 0,
                                                            started, nullptr);
    t.frame();
    // Stops the test here if the bar is empty, since the lines below index its first entry.
    ASSERT_EQ(t.bar().size(), 1u);
    ASSERT_TRUE(t.bar()[0].cooldown);
    // The start is 2 s before the instant that reads 100 s, so 100 - 2 = 98 s, or 98000 ms. The
    // length is the row's recovery time, not what is left of it.
    EXPECT_EQ(t.bar()[0].cooldown->start_ms, 98000);
    EXPECT_EQ(t.bar()[0].cooldown->duration_ms, 10000u);
}

}  // namespace
}  // namespace feed_test
}  // namespace quarnel_app::ui_shapeshift
