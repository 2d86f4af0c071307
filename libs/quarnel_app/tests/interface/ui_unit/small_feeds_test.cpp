// The unit plug-in's small feeds and drains over a real script host: the melee feedback table, the
// UNIT_COMBAT and COMBAT_TEXT_UPDATE events, the leaving-world event of world ports, the control
// and far-sight events across an interface reload, the rest-state table once per interpreter, and
// the toggle drains' client commands.
#include "quarnel_app/interface/ui_unit/small_feeds.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "engine/core/channel.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/game/player/player.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/game/ui_script/resources.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_ui/script/unit/state.hpp"
#include "tests/fixtures/dbc_writer.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace quarnel_app::ui_unit::small_feeds_test {
namespace {

namespace qnet = quarnel_app::net;
using K = qnet::ClientCommandKind;
using quarnel_ui::script::types::ScriptValue;

// Strings are put in single quotes so that the text 'nil' or '14' can't be mistaken for the value
// nil or the number 14 in an expected line.
std::string text_of(const ScriptValue& v) {
    struct Visit {
        std::string operator()(ScriptValue::Nil) const { return "nil"; }
        // Bool needs its own overload: without it a flag would not print as a word.
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(int64_t n) const { return fmt::to_string(n); }
        std::string operator()(double n) const { return fmt::to_string(n); }
        std::string operator()(const std::string& s) const { return "'" + s + "'"; }
    };
    return std::visit(Visit{}, v.value);
}

// A world with only what the feeds under test use. No schedule runs here: a test registers systems
// with add and runs them one by one, so it alone sets their order. The fixture keeps both ends of
// the command channel, which lets sent read back what a drain wrote.
struct SmallWorld {
    engine::World w;
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();

    SmallWorld() {
        // The sender is copied in, so the channel outlives a test that removes this resource.
        w.insert_resource(qnet::NetCommands{channel.first});
        w.init_resource<ui_script::LeavingWorldArmed>();
        w.init_resource<target::Selection>();
        w.add_message<qnet::WorldportMessage>();
        w.add_message<UnitCombatFeedback>();
        w.add_message<CombatTextEvent>();
        w.add_message<creature_anim::SwingImpact>();
        reload();
    }
    // A new interpreter, as an interface reload installs one.
    void reload() {
        auto vm = quarnel_ui::script::UiScript::create();
        // ASSERT_TRUE returns from the enclosing function, which a constructor does not allow, so
        // this lives in a void method. A failure leaves only this method and the calling test goes
        // on.
        ASSERT_TRUE(vm.has_value());
        // The tap belongs to one interpreter, so each new one needs it switched on, and before
        // installation, so that no event slips past.
        vm->set_event_tap(true);
        ui_script::install_vm(w, std::move(*vm));
    }
    // Dereferences without a check: call it, lua or events only while an interpreter is installed.
    quarnel_ui::script::UiScript& vm() { return *ui_script::installed_vm(w); }
    void lua(std::string_view code) {
        // A script error is reported with its message but does not stop the test. The conditional
        // keeps error() from being read on a success.
        const auto r = vm().eval(code);
        EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().message);
    }
    template <class F>
    engine::SystemId add(F f) {
        // Only registers. Running the same id again lets whatever a system remembers between runs
        // carry over, which the checks for silent second runs depend on.
        return w.register_system("small_feed", f);
    }
    void run(engine::SystemId id) { ASSERT_TRUE(w.run_system(id)); }
    // The events fired since the last call: "NAME arg,arg;NAME".
    std::string events() {
        std::string out;
        // Taking the events empties the tap, so a test that skips a call sees the older events
        // mixed into its next one.
        for (const auto& [name, args] : vm().take_tapped_events()) {
            if (!out.empty()) out += ';';
            out += name;
            // A space comes before the first argument and commas before the rest, so an event
            // without arguments is its bare name.
            for (size_t i = 0; i < args.size(); ++i) out += (i == 0 ? " " : ",") + text_of(args[i]);
        }
        return out;
    }
    std::vector<K> sent() {
        // Keeps the kind of each command and drops its payload. The loop ends at the first empty
        // receive and never waits.
        std::vector<K> out;
        while (auto c = channel.second.try_recv()) out.push_back(c->kind());
        return out;
    }
};

// An avoidance state settles the action alone. State 1 is a WOUND when damage got through or a
// flag says what stopped it, and a MISS otherwise, even with the critical flag. With no damage,
// 0x20 ranks before 0x800 and 0x800 before 0x40, as the three rows with those flags show.
TEST(MeleeFeedback, VictimStatesAndHitFlags) {
    const engine::Entity boar{7, 0};
    struct Case {
        uint32_t victim_state, hit_info, damage;
        const char* action;
        const char* descriptor;
    } cases[] = {
        {2, 0x80, 10, "DODGE", ""},  // an avoidance ignores the flags and the damage
        {3, 0, 0, "PARRY", ""},
        {5, 0x800, 0, "BLOCK", ""},
        {6, 0, 0, "EVADE", ""},
        {7, 0, 0, "IMMUNE", ""},
        {8, 0, 0, "DEFLECT", ""},
        {1, 0, 12, "WOUND", ""},
        {1, 0x80 | 0x4000, 12, "WOUND", "CRITICAL"},  // critical wins over glancing
        {1, 0x4000 | 0x8000, 12, "WOUND", "GLANCING"},
        {1, 0x8000, 12, "WOUND", "CRUSHING"},
        {1, 0x20 | 0x800, 12, "WOUND", ""},  // damage got through: what stopped the rest is not told
        {1, 0x20 | 0x800 | 0x40, 0, "WOUND", "ABSORB"},
        {1, 0x800 | 0x40, 0, "WOUND", "BLOCK"},
        {1, 0x40, 0, "WOUND", "RESIST"},
        {1, 0x80, 0, "MISS", ""},
        {4, 0, 0, "MISS", ""},
    };
    for (const Case& c : cases) {
        const UnitCombatFeedback f = melee_feedback(boar, c.victim_state, c.hit_info, c.damage);
        // The damage is passed on untouched, even for an avoidance: the first row expects DODGE
        // with 10. The outer parentheses keep the commas of the braces from splitting the macro's
        // arguments.
        EXPECT_EQ(f, (UnitCombatFeedback{boar, c.action, c.descriptor, c.damage, 0}))
            << c.victim_state << " " << c.hit_info << " " << c.damage;
    }
}

// Follows a swing through both stages: melee_unit_combat turns impacts into feedback, and
// fire_unit_combat fires it for the player and the selected target. The first must run before the
// second, or there is nothing to fire yet.
TEST(UnitCombat, SwingsReachThePlayerAndTheTargetFrames) {
    SmallWorld t;
    const auto me = t.w.spawn(qnet::SelfPlayer{});
    const auto boar = t.w.spawn();
    const auto melee = t.add(&melee_unit_combat);
    const auto fire = t.add(&fire_unit_combat);
    const auto swing = [&](std::optional<engine::Entity> victim, uint32_t damage) {
        t.w.write(creature_anim::SwingImpact{std::nullopt, boar, victim, 0, 0, 0, damage});
    };

    // Three impacts go in and one event comes out, since the boar is neither the player nor the
    // selection at this point.
    swing(me, 14);
    swing(std::nullopt, 99);  // no victim: no feedback
    swing(boar, 0);
    t.run(melee);
    t.run(fire);
    EXPECT_EQ(t.events(), "UNIT_COMBAT 'player','WOUND','',14,0") << "the boar is not selected";

    *t.w.res_mut<target::Selection>() = {1, std::nullopt, boar};
    // Only this swing is heard. The boar's earlier feedback was used up while he was not selected
    // and does not come back with the selection.
    swing(boar, 6);
    t.run(melee);
    t.run(fire);
    EXPECT_EQ(t.events(), "UNIT_COMBAT 'target','WOUND','',6,0");

    // A player who selected himself hears both.
    *t.w.res_mut<target::Selection>() = {2, std::nullopt, me};
    swing(me, 3);
    t.run(melee);
    t.run(fire);
    // One feedback gives two events here, the player's before the target's.
    EXPECT_EQ(t.events(), "UNIT_COMBAT 'player','WOUND','',3,0;UNIT_COMBAT 'target','WOUND','',3,0");
    t.run(fire);
    EXPECT_EQ(t.events(), "") << "each feedback is heard once";
}

// The event puts the last member of the message first: "Wolf", "12", "PERIODIC_HEAL" arrives as
// 'PERIODIC_HEAL','Wolf','12'. Missing values become nil instead of being dropped, so the argument
// positions hold, and amounts stay strings.
TEST(CombatTextUpdate, OptionalArgumentsArePassedAsNil) {
    SmallWorld t;
    const auto fire = t.add(&fire_combat_text);
    t.w.write(CombatTextEvent{std::nullopt, std::nullopt, "DODGE"});
    t.w.write(CombatTextEvent{"25", std::nullopt, "DAMAGE"});
    t.w.write(CombatTextEvent{"Wolf", "12", "PERIODIC_HEAL"});
    t.run(fire);
    EXPECT_EQ(t.events(),
              "COMBAT_TEXT_UPDATE 'DODGE',nil,nil;COMBAT_TEXT_UPDATE 'DAMAGE','25',nil;"
              "COMBAT_TEXT_UPDATE 'PERIODIC_HEAL','Wolf','12'");
}

TEST(LeavingWorld, OncePerWorldPortAndNotForTheLoginCheck) {
    SmallWorld t;
    const auto fire = t.add(&fire_leaving_world_on_worldport);
    // The explicit bool& return type matters: plain deduction would return a copy, and the
    // assignments below would not reach the resource.
    const auto armed = [&]() -> bool& { return t.w.res_mut<ui_script::LeavingWorldArmed>()->armed; };
    const auto port = [&](uint8_t new_world) { t.w.write(qnet::WorldportMessage{std::nullopt, 1, 0, 0, 0, 0, new_world}); };

    armed() = true;
    port(0);
    t.run(fire);
    EXPECT_EQ(t.events(), "");
    EXPECT_TRUE(armed()) << "the login world check leaves it armed";

    // Both ports are waiting when the system runs. The first fires and disarms, so the second
    // finds nothing armed.
    port(1);
    port(1);
    t.run(fire);
    EXPECT_EQ(t.events(), "PLAYER_LEAVING_WORLD");
    EXPECT_FALSE(armed());
    port(1);
    t.run(fire);
    EXPECT_EQ(t.events(), "") << "not re-armed: a second port fires nothing";

    // Without an interface the port still disarms.
    armed() = true;
    (void)ui_script::take_installed(t.w);
    port(1);
    // Only the flag is checked after this run, because events() needs an installed interpreter.
    t.run(fire);
    EXPECT_FALSE(armed());
}

// What the feeds have told counts per interpreter. After a reload, lost control and an active far
// sight are told again, while the normal state stays silent, as there is nothing a new interface
// has to correct.
TEST(ControlAndFarSight, AFreshInterpreterHearsTheCurrentState) {
    SmallWorld t;
    t.w.init_resource<player::Player>();
    const auto me = t.w.spawn(qnet::SelfPlayer{}, qnet::ObjectStore{});
    const auto control = t.add(&feed_player_control);
    const auto farsight = t.add(&feed_farsight_focus);
    const auto frame = [&] {
        t.run(control);
        t.run(farsight);
        return t.events();
    };
    // Splits the GUID into its low word in field 712 and its high word in 713, so
    // 0xF110000000000042 becomes 0x42 and 0xF1100000. The whole field set is replaced, and a GUID
    // of 0 writes two zeros.
    const auto look_through = [&](uint64_t guid) {
        t.w.get_mut<qnet::ObjectStore>(me)->fields =
            qnet::ObjectFields::from_pairs({{712, uint32_t(guid)}, {713, uint32_t(guid >> 32)}});
    };

    EXPECT_EQ(frame(), "") << "in control and without far sight there is nothing to tell";
    t.w.res_mut<player::Player>()->control_lost = true;
    look_through(0xF110000000000042ull);
    EXPECT_EQ(frame(), "PLAYER_CONTROL_LOST;PLAYER_FARSIGHT_FOCUS_CHANGED");
    EXPECT_EQ(frame(), "");

    t.reload();
    EXPECT_EQ(frame(), "PLAYER_CONTROL_LOST;PLAYER_FARSIGHT_FOCUS_CHANGED");
    EXPECT_EQ(frame(), "");

    t.w.res_mut<player::Player>()->control_lost = false;
    look_through(0);
    // Ending far sight is a change too, so the focus event fires on the way back to 0 as well.
    EXPECT_EQ(frame(), "PLAYER_CONTROL_GAINED;PLAYER_FARSIGHT_FOCUS_CHANGED");
    t.reload();
    EXPECT_EQ(frame(), "");
}

TEST(RestStates, ExhaustionRowsOncePerInterpreterAndTheBuiltInTableWithoutThem) {
    using RestRows = std::map<uint8_t, quarnel_ui::script::unit::RestStateRow>;
    quarnel_fixtures::DbcWriter rest(15);
    rest.row({1, 0, 2.0f, 0.0f, 0.0f, "Rested"});
    rest.row({2, 0, 1.0f, 0.0f, 0.0f, "Normal"});
    rest.row({300, 0, 0.5f, 0.0f, 0.0f, "Too large"});  // no byte holds it: left out, never aliased to 44
    quarnel_fixtures::MemoryChain with_table({{"DBFilesClient\\Exhaustion.dbc", rest.bytes()}});
    // Holds the same bytes under another path, so the table is missing by name only.
    quarnel_fixtures::MemoryChain without_table({{"DBFilesClient\\Other.dbc", rest.bytes()}});

    SmallWorld t;
    const auto load = t.add(&load_exhaustion_rows);
    // Returns a copy, so built_in keeps the first state while later loads change the model.
    const auto rows = [&] { return RestRows(t.vm().model_mut()->exhaustion_rows); };
    const RestRows built_in = rows();
    // A run without assets must not count as this interpreter's one read, or the load below would
    // be skipped.
    t.run(load);
    EXPECT_EQ(rows(), built_in) << "no game data yet";

    t.w.insert_resource(quarnel_assets::WorldAssets(with_table.shared()));
    t.run(load);
    const RestRows loaded{{1, {"Rested", 2.0}}, {2, {"Normal", 1.0}}};
    EXPECT_EQ(rows(), loaded);
    // Serves as a marker: a second read would put "Rested" back over "Changed".
    t.vm().set_exhaustion_rows(std::vector<quarnel_ui::script::unit::ExhaustionRow>{{1, "Changed", 3.0}});
    t.run(load);
    EXPECT_EQ(rows().at(1).name, "Changed") << "read once per interpreter";

    t.reload();
    t.run(load);
    EXPECT_EQ(rows(), loaded) << "a reloaded interface is given the table again";

    // The reload has to come first, because the current interpreter has had its read and would
    // keep the loaded rows.
    t.reload();
    t.w.insert_resource(quarnel_assets::WorldAssets(without_table.shared()));
    t.run(load);
    EXPECT_EQ(rows(), built_in) << "a missing table leaves the built-in one";
}

// Queue order holds within one drain. Between drains the order of the systems decides, so the PvP
// commands come first although the script asked for the helm first.
TEST(ToggleDrains, EachQueuedToggleIsOneCommandInQueueOrder) {
    SmallWorld t;
    const auto pvp = t.add(&drain_pvp_toggles);
    const auto worn = t.add(&drain_worn_display_toggles);
    const auto bars = t.add(&drain_action_bar_toggles);
    const auto frame = [&] {
        t.run(pvp);
        t.run(worn);
        t.run(bars);
        return t.sent();
    };

    t.lua("ShowHelm(0) ShowCloak(0) ShowHelm(1) TogglePVP() TogglePVP() SetActionBarToggles(1, nil, 1, nil)");
    EXPECT_EQ(frame(), (std::vector<K>{K::TogglePvp, K::TogglePvp, K::ToggleHelm, K::ToggleCloak, K::ToggleHelm,
                                       K::SetActionBarToggles}));
    EXPECT_EQ(frame(), std::vector<K>{});

    // Without a world connection the requests wait for one.
    t.lua("ShowHelm(0)");
    // The resource is kept and put back later, so the waiting toggle reaches the same channel that
    // sent reads.
    auto commands = t.w.remove_resource<qnet::NetCommands>();
    EXPECT_EQ(frame(), std::vector<K>{});
    t.w.insert_resource(std::move(*commands));
    // One command shows that the request was neither lost nor queued twice while the resource was
    // gone.
    EXPECT_EQ(frame(), std::vector<K>{K::ToggleHelm});
}

}  // namespace
}  // namespace quarnel_app::ui_unit::small_feeds_test
