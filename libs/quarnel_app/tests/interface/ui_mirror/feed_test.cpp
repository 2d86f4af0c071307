// The mirror timers from the server's events to the interface: each edge reported in order with the
// timer's name and, for a start, its label and tutorial; unknown kinds dropped; edges that arrive
// while no interface exists lost.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/handlers/table.hpp"
#include "quarnel_app/tests/game/named_systems.hpp"
#include "quarnel_app/tests/game/npc_plugin_checks.hpp"
#include "quarnel_app/tests/game/recording.hpp"
#include "quarnel_app/game/tutorial/event.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/interface/ui_mirror/feed.hpp"
#include "quarnel_app/interface/ui_mirror/plugin.hpp"
#include "quarnel_app/interface/ui_mirror/state.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_protocol/messages/progression.hpp"
#include "quarnel_ui/script.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace quarnel_app::ui_mirror {
namespace {

namespace ev = quarnel_protocol::events;
namespace prog = quarnel_protocol::messages::progression;
using K = ev::SessionEventKind;
using Lines = std::vector<std::string>;
using tutorial::TutorialEvent;

// Spell 7 is in the table with an empty name and spell 5 has a name, which separates a spell
// without a name from one that is not in the table at all, such as 999.
constexpr uint32_t kUnnamedSpell = 7, kNamedSpell = 5;

// The numbers are the same for each start, so the expected lines share "45000,60000,-1" and differ
// only in timer, paused flag and label. The message takes paused before spell, the reverse of this
// helper's parameters.
ev::SessionEvent start(uint32_t kind, uint32_t spell, bool paused = false) {
    return ev::SessionEvent(K::MirrorTimerStart, prog::MirrorTimerStart{kind, 45000, 60000, -1, paused, spell});
}
ev::SessionEvent pause(uint32_t kind, bool paused) {
    return ev::SessionEvent(K::MirrorTimerPause, prog::MirrorTimerPause{kind, paused});
}
ev::SessionEvent stop(uint32_t kind) { return ev::SessionEvent(K::MirrorTimerStop, prog::MirrorTimerStop{kind}); }

// The fired events, each as its name and its arguments joined by commas.
Lines fired(quarnel_ui::script::UiScript& ui) {
    // Taking the tapped events also empties them, so each call returns only what was fired since
    // the previous one. The loop tests below rely on that.
    Lines out;
    for (auto& [name, args] : ui.take_tapped_events()) {
        std::string line = name;
        for (size_t i = 0; i < args.size(); ++i) {
            line += i == 0 ? " " : ",";
            // Only integers and strings are written out, any other type becomes "?". The expected
            // lines thus check argument types as well: a paused flag passed as a boolean would
            // show "?" and not 0 or 1.
            if (const auto* n = std::get_if<int64_t>(&args[i].value)) line += std::to_string(*n);
            else if (const auto* s = std::get_if<std::string>(&args[i].value)) line += "'" + *s + "'";
            else line += "?";
        }
        out.push_back(std::move(line));
    }
    return out;
}

// A world with the plugin under test, but with neither a spell table nor an interface until a test
// asks for them. The order of the members matters: w refers into app and systems is built from w,
// so app has to be declared first.
struct MirrorWorld {
    engine::App app;
    engine::World& w = app.world();
    quarnel_app::testing::NamedSystems systems{w};
    app_test::Recording<TutorialEvent> tutorials;

    MirrorWorld() {
        app.add_plugin(UiMirrorPlugin{});
        w.add_message<TutorialEvent>();
    }
    // Optional, because one test needs the world without the Spells resource. The unnamed spell is
    // inserted too, so a lookup can succeed and still yield an empty name.
    void with_spells() {
        quarnel_formats::spells::Displays displays;
        quarnel_formats::spells::SpellDisplay unnamed, named;
        unnamed.id = kUnnamedSpell;
        named.id = kNamedSpell;
        named.name = "Underwater Sigil";
        displays.insert(unnamed.id, unnamed);
        displays.insert(named.id, named);
        w.insert_resource(ui_action::Spells{quarnel_formats::spells::SpellCatalog::from_displays(std::move(displays)), {}});
    }
    // Creates the interface on the first call and returns the installed one afterwards. Merely
    // calling it changes the world, so a test for the missing interface must not call it before
    // feeding.
    quarnel_ui::script::UiScript& interface() {
        if (!ui_script::installed_vm(w)) {
            auto vm = quarnel_ui::script::UiScript::create();
            EXPECT_TRUE(vm) << vm.error().message;
            // The tap is switched on before the interface is installed, so that no event fired
            // later can go unrecorded.
            vm->set_event_tap(true);
            ui_script::install_vm(w, std::move(*vm));
        }
        return *ui_script::installed_vm(w);
    }
    // Sends the events through the handlers the plugin registered. They only queue edges in
    // MirrorTimerFeed; nothing reaches the interface until feed() runs.
    void deliver(std::vector<ev::SessionEvent> events) { ::quarnel_app::net::handlers::dispatch(w, std::move(events)); }
    // Runs the one system alone instead of a whole frame, so a test decides exactly when the
    // queued edges are reported.
    void feed() { systems.run<&feed_mirror_timers>("feed_mirror_timers"); }
};

TEST(MirrorTimers, EachEdgeIsReportedInOrderWithItsNameLabelAndTutorial) {
    struct Case {
        const char* name;
        ev::SessionEvent edge;
        const char* told;  // nullptr: dropped
        std::optional<uint32_t> tutorial;
    };
    // The label of a start is the spell's name if there is one, else the timer's own word: spell
    // 7, spell 0 and spell 999 all end in the fallback, which is empty for feign death. Only
    // starts carry a tutorial, 28 for breath and 26 for fatigue.
    const Case cases[] = {
        {"breath under an unnamed spell", start(kBreath, kUnnamedSpell), "MIRROR_TIMER_START 'BREATH',45000,60000,-1,0,'Breath'", 28},
        {"breath under a named spell", start(kBreath, kNamedSpell, true),
         "MIRROR_TIMER_START 'BREATH',45000,60000,-1,1,'Underwater Sigil'", 28},
        {"fatigue without a spell", start(kFatigue, 0), "MIRROR_TIMER_START 'EXHAUSTION',45000,60000,-1,0,'Fatigue'", 26},
        {"fatigue under an unknown spell", start(kFatigue, 999), "MIRROR_TIMER_START 'EXHAUSTION',45000,60000,-1,0,'Fatigue'", 26},
        {"feign death without a spell", start(kFeignDeath, 0), "MIRROR_TIMER_START 'FEIGNDEATH',45000,60000,-1,0,''", std::nullopt},
        {"an unknown kind starting", start(3, kNamedSpell), nullptr, std::nullopt},
        {"breath paused", pause(kBreath, true), "MIRROR_TIMER_PAUSE 'BREATH',1", std::nullopt},
        {"breath resumed", pause(kBreath, false), "MIRROR_TIMER_PAUSE 'BREATH',0", std::nullopt},
        {"an unknown kind paused", pause(7, true), nullptr, std::nullopt},
        {"fatigue stopped", stop(kFatigue), "MIRROR_TIMER_STOP 'EXHAUSTION'", std::nullopt},
        {"an unknown kind stopped", stop(12), nullptr, std::nullopt},
    };
    MirrorWorld t;
    t.with_spells();
    quarnel_ui::script::UiScript& ui = t.interface();
    // One case at a time, then all of them within one frame.
    Lines all;
    std::vector<TutorialEvent> all_tutorials;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t.deliver({c.edge});
        t.feed();
        EXPECT_EQ(fired(ui), c.told ? Lines{c.told} : Lines{});
        // Taken in each round, so that a trigger left over from one case cannot satisfy the next.
        const auto tutorials = t.tutorials.take(t.w);
        EXPECT_EQ(tutorials, c.tutorial ? std::vector{TutorialEvent::trigger(*c.tutorial)} : std::vector<TutorialEvent>{});
        if (c.told) all.push_back(c.told);
        all_tutorials.insert(all_tutorials.end(), tutorials.begin(), tutorials.end());
    }
    // All eleven edges now go in as one batch. Eight lines and four triggers (28, 28, 26, 26) must
    // come out in the same order, so the dropped kinds do not disturb their neighbours and
    // repeated triggers are not merged.
    std::vector<ev::SessionEvent> edges;
    for (const Case& c : cases) edges.push_back(c.edge);
    t.deliver(std::move(edges));
    t.feed();
    EXPECT_EQ(fired(ui), all);
    EXPECT_EQ(t.tutorials.take(t.w), all_tutorials);
    // The dropped edges must leave the queue as well, or they would be looked at again on each
    // feed.
    EXPECT_TRUE(t.w.res<MirrorTimerFeed>()->edges.empty());
}

TEST(MirrorTimers, ThePluginRegistersTheHandlersItsTableNames) {
    MirrorWorld t;
    quarnel_app::testing::expect_table_handlers(t.w, {K::MirrorTimerStart, K::MirrorTimerPause, K::MirrorTimerStop},
                                                "UiMirrorPlugin");
}

TEST(MirrorTimers, WithoutASpellTableTheLabelIsTheTimersOwnWord) {
    MirrorWorld t;
    quarnel_ui::script::UiScript& ui = t.interface();
    // The same spell gives "Underwater Sigil" when the table is present, so the fallback here
    // comes from the missing resource and not from the id.
    t.deliver({start(kBreath, kNamedSpell)});
    t.feed();
    EXPECT_EQ(fired(ui), Lines{"MIRROR_TIMER_START 'BREATH',45000,60000,-1,0,'Breath'"});
}

TEST(MirrorTimers, EdgesThatArriveWithoutAnInterfaceAreLost) {
    MirrorWorld t;
    t.deliver({start(kBreath, 0), pause(kBreath, true)});
    t.feed();
    // The queue is emptied although nobody could be told. If the edges stayed, an interface
    // created later would show timers from before it existed.
    EXPECT_TRUE(t.w.res<MirrorTimerFeed>()->edges.empty());
    EXPECT_TRUE(t.tutorials.take(t.w).empty()) << "nothing is reported, tutorials included";
    quarnel_ui::script::UiScript& ui = t.interface();
    // A second feed, now with an interface, shows that nothing was held back for it.
    t.feed();
    EXPECT_TRUE(fired(ui).empty());
}

TEST(MirrorTimers, EachReportIsLoggedWithItsEdge) {
    // Declared before the world and kept to the end of the test, so it spans both the feeding and
    // the counting of lines.
    const quarnel_fixtures::DebugLines debug;
    MirrorWorld t;
    (void)t.interface();
    // One edge of each sort, each for a different timer. The log writes the kinds as 2, 1 and 0,
    // which is why the unknown kinds used earlier start at 3.
    t.deliver({start(kFeignDeath, 0), pause(kBreath, true), stop(kFatigue)});
    t.feed();
    // The count must be exactly 1, so an edge logged twice fails as well. A start writes its
    // paused flag as false, a pause writes it as 1.
    for (const char* line : {"net: mirror timer MIRROR_TIMER_START Start { kind: 2, value: 45000, maximum: 60000, "
                             "scale: -1, spell: 0, paused: false }",
                             "net: mirror timer MIRROR_TIMER_PAUSE Pause { kind: 1, paused: 1 }",
                             "net: mirror timer MIRROR_TIMER_STOP Stop { kind: 0 }"})
        EXPECT_EQ(quarnel_fixtures::log_lines_with(line), 1u) << line;
}

}  // namespace
}  // namespace quarnel_app::ui_mirror
