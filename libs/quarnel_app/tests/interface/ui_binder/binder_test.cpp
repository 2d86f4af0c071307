// The innkeeper's bind confirmation over a real script host: the offer and its dialog with the
// inn's place, the confirmations sent to the innkeeper, the offer dropped when the player walks
// away, and the server's "bound" answer with its sound and line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/channel.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/area/area_table.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/handlers/table.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/tests/game/named_systems.hpp"
#include "quarnel_app/tests/game/npc_plugin_checks.hpp"
#include "quarnel_app/tests/game/sent_commands.hpp"
#include "quarnel_app/tests/game/tapped_events.hpp"
#include "quarnel_app/tests/game/world_calls.hpp"
#include "quarnel_app/interface/ui_action/errors.hpp"
#include "quarnel_app/interface/ui_binder/feed.hpp"
#include "quarnel_app/interface/ui_binder/plugin.hpp"
#include "quarnel_app/interface/ui_binder/state.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_protocol/messages/progression.hpp"
#include "quarnel_protocol/messages/records.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace quarnel_app::ui_binder {
namespace {

namespace qnet = ::quarnel_app::net;
namespace ev = quarnel_protocol::events;
namespace msg = quarnel_protocol::messages;
using quarnel_formats::area_table::AreaTableCatalog;
using quarnel_formats::area_table::AreaTableRow;
using K = ev::SessionEventKind;
using Lines = std::vector<std::string>;

// Two different guids, so that a test can tell a replaced offer from a repeated one.
constexpr uint64_t kInnkeeper = 0xF130000000000301ull, kOtherInnkeeper = 0xF130000000000302ull;
// A named zone, an unnamed sub-area inside it, a named sub-area and an unnamed top area.
constexpr uint32_t kZone = 12, kCellar = 87, kInn = 88, kVoid = 90, kUnknown = 999;

AreaTableRow row(const char* name, uint32_t parent) {
    AreaTableRow r;
    r.name = name;
    r.parent_id = parent;
    return r;
}
// Parent 0 means a top area: kCellar can fall back on the name of kZone, while kVoid has neither a
// name nor a parent to borrow one from.
area::AreaTableRes areas() {
    return {AreaTableCatalog::from_rows(
        {{kZone, row("Elwynn", 0)}, {kCellar, row("", kZone)}, {kInn, row("Lion's Pride Inn", kZone)}, {kVoid, row("", 0)}})};
}

// An app with the plug-in, a live interpreter and a command channel, whose systems are run one at
// a time by the tests. The members are built in declared order: `w` refers into `app` and
// `systems` is given `w`, so neither may move above what it uses.
struct BinderWorld {
    engine::App app;
    engine::World& w = app.world();
    quarnel_app::testing::NamedSystems systems{w};
    // The sender is copied into NetCommands and the receiver stays here, so what the systems send
    // can be read back without a network.
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();
    engine::Entity me;

    BinderWorld() {
        app.add_plugin(UiBinderPlugin{});
        w.insert_resource(qnet::NetCommands{channel.first});
        w.insert_resource(qnet::GuidIndex{});
        w.insert_resource(quarnel_world::terrain::CurrentArea{});
        auto vm = quarnel_ui::script::UiScript::create();
        EXPECT_TRUE(vm.has_value());
        // The tap has to be on before a test delivers anything, because events() reads the fired
        // events from it.
        vm->set_event_tap(true);
        ui_script::install_vm(w, std::move(*vm));
        // The player stands at the origin, so an innkeeper's coordinates give the distance
        // directly.
        me = w.spawn(qnet::SelfPlayer{}, engine::Transform{});
    }
    quarnel_ui::script::UiScript& ui() { return *ui_script::installed_vm(w); }
    void eval(std::string_view code) { ::quarnel_app::testing::expect_eval(ui(), code); }
    // Asks the script function instead of reading BinderState, so it shows what the interface has
    // been told. A failed call gives an empty string, which matches neither "true" nor "false".
    std::string pending() {
        const auto r = ui().eval_string("return tostring(CheckBinderDist())");
        EXPECT_TRUE(r.has_value());
        return r ? *r : std::string();
    }
    void deliver(ev::SessionEvent e) {
        std::vector<ev::SessionEvent> v;
        v.push_back(std::move(e));
        // Goes through the registered handlers and does not write the state directly, so each test
        // also covers the plug-in's registration.
        qnet::handlers::dispatch(w, std::move(v));
    }
    void offer(uint64_t innkeeper) { deliver(ev::SessionEvent(K::BinderConfirm, msg::BinderConfirm{innkeeper})); }
    void bound(uint32_t area) {
        deliver(ev::SessionEvent(K::PlayerBound, msg::progression::PlayerBound{kInnkeeper, area}));
    }
    void place_innkeeper(uint64_t guid, glm::vec3 at) {
        engine::Transform t;
        t.translation = at;
        // An innkeeper that is never placed has no entry in the index, which is how the tests make
        // one "gone".
        w.res_mut<qnet::GuidIndex>()->map[guid] = w.spawn(t);
    }
    void feed() { systems.run<&feed_binder>("feed_binder"); }
    void drain() { systems.run<&drain_binder>("drain_binder"); }
    void walk_away() { systems.run<&ui_session::close_npc_session_out_of_range<BinderState>>("walk_away"); }
    // Takes the tapped lines, so a second call without new events returns an empty list.
    Lines events() { return app_test::tapped_lines(ui()); }
    // The innkeepers the activations were sent to.
    std::vector<uint64_t> activated() {
        std::vector<uint64_t> out;
        // Taking empties the channel too. A command of another kind fails the test and is left out
        // of the result.
        for (const auto& c : app_test::take_sent(channel.second)) {
            const auto* fields = c.get<qnet::ClientCommandKind::BinderActivate>();
            EXPECT_NE(fields, nullptr) << c.debug();
            if (fields) out.push_back(std::get<0>(*fields));
        }
        return out;
    }
    const BinderState& state() { return *w.res<BinderState>(); }
};

// The dialog names the player's area, else its zone, else the interface's word for the inn, else
// nothing.
TEST(BinderOffer, TheDialogNamesThePlaceOfTheMoment) {
    struct Case {
        const char* what;
        std::optional<uint32_t> area;
        bool catalog;
        const char* home_inn;  // nullptr: not set
        std::string shown;
    };
    // The rows go down the chain of names. For kCellar the area's own name is empty, so its
    // parent's "Elwynn" is shown; kVoid has no parent, so HOME_INN is used; with no catalog and no
    // string the text is empty and the dialog is still shown.
    const Case cases[] = {
        {"a named sub-area", kInn, true, "Home", "Lion's Pride Inn"},
        {"an unnamed sub-area in a named zone", kCellar, true, "Home", "Elwynn"},
        {"an unnamed area without a parent", kVoid, true, "Home", "Home"},
        {"an area the catalog lacks", kUnknown, true, "Home", "Home"},
        {"the area not known yet", std::nullopt, true, "Home", "Home"},
        {"no catalog", kInn, false, "Home", "Home"},
        {"no catalog and no string", kInn, false, nullptr, ""},
        {"no catalog and an empty string", kInn, false, "", ""},
    };
    for (const Case& c : cases) {
        BinderWorld t;
        if (c.catalog) t.w.insert_resource(areas());
        t.w.res_mut<quarnel_world::terrain::CurrentArea>()->id = c.area;
        if (c.home_inn) t.eval(std::string("HOME_INN = '") + c.home_inn + "'");
        // Fed once before the offer, so that "false" is the fed answer for no offer and the later
        // "true" is due to the offer alone.
        t.feed();
        EXPECT_EQ(t.pending(), "false") << c.what;
        t.offer(kInnkeeper);
        t.feed();
        EXPECT_EQ(t.events(), (Lines{"CONFIRM_BINDER " + c.shown})) << c.what;
        EXPECT_EQ(t.pending(), "true") << c.what;
        // No new offer came in between, so this feed must not open the dialog again although the
        // offer is still pending.
        t.feed();
        EXPECT_EQ(t.events(), Lines{}) << c.what << ": shown once";
    }

    // A second offer while one shows is shown again with the place of that moment.
    BinderWorld t;
    t.w.insert_resource(areas());
    t.w.res_mut<quarnel_world::terrain::CurrentArea>()->id = kInn;
    t.offer(kInnkeeper);
    t.feed();
    // Drops the first dialog's line so that the check below sees only the second.
    t.events();
    t.w.res_mut<quarnel_world::terrain::CurrentArea>()->id = kCellar;
    t.offer(kOtherInnkeeper);
    t.feed();
    EXPECT_EQ(t.events(), (Lines{"CONFIRM_BINDER Elwynn"}));
    // The newer innkeeper has replaced the older one, so a confirmation would now go to the one
    // whose dialog was shown last.
    EXPECT_EQ(t.state(), (BinderState{kOtherInnkeeper, false}));
}

// Each confirmation is one activation while an offer waits; the offer stays for the server's answer.
TEST(BinderConfirm, EachCallActivatesThePendingInnkeeper) {
    struct Case {
        const char* what;
        bool offered;
        int calls;
        std::vector<uint64_t> activated;
    };
    // Calls are counted and not merged: two calls in one frame give two activations. Without an
    // offer they send nothing.
    const Case cases[] = {
        {"one call", true, 1, {kInnkeeper}},
        {"two calls in one frame", true, 2, {kInnkeeper, kInnkeeper}},
        {"no call", true, 0, {}},
        {"no offer", false, 2, {}},
    };
    for (const Case& c : cases) {
        BinderWorld t;
        if (c.offered) t.offer(kInnkeeper);
        t.feed();
        for (int n = 0; n < c.calls; ++n) t.eval("ConfirmBinder()");
        // Made after the offer and the calls, so that only what the drain logs is counted.
        const quarnel_fixtures::DebugLines debug;
        t.drain();
        EXPECT_EQ(t.activated(), c.activated) << c.what;
        EXPECT_EQ(quarnel_fixtures::log_lines_with("ui_binder:"), 0u) << c.what << ": sent without a word";
        // Sending does not end the offer, which lasts until the bound answer or the walk-away
        // check clears it.
        EXPECT_EQ(t.state().npc.has_value(), c.offered) << c.what;
        // A second drain without new calls must send nothing, even though the offer still waits.
        t.drain();
        EXPECT_EQ(t.activated(), std::vector<uint64_t>{}) << c.what << ": the calls were taken";
    }
}

// Walking away from the innkeeper drops the offer: the interface hears no offer pending and a later
// confirmation sends nothing.
TEST(BinderWalkAway, TheOfferIsDroppedPastTheLimitOrWhenTheInnkeeperIsGone) {
    struct Case {
        const char* what;
        std::optional<glm::vec3> at;
        bool open;
    };
    // The two distances bracket the limit, which lies between 5.5 and 5.6 yards, and use different
    // axes so that a check of x alone would fail.
    const Case cases[] = {
        {"5.5 yards away", glm::vec3{5.5f, 0, 0}, true},
        {"5.6 yards away", glm::vec3{0, 5.6f, 0}, false},
        {"gone", std::nullopt, false},
    };
    for (const Case& c : cases) {
        BinderWorld t;
        if (c.at) t.place_innkeeper(kInnkeeper, *c.at);
        t.offer(kInnkeeper);
        t.feed();
        EXPECT_EQ(t.pending(), "true") << c.what;
        t.walk_away();
        // The distance check changes only the state; the interface hears of it through this feed,
        // so pending() must be read after it.
        t.feed();
        EXPECT_EQ(t.pending(), c.open ? "true" : "false") << c.what;
        // The script can still call this once the offer is gone; the drain then takes the call
        // with no innkeeper to send it to.
        t.eval("ConfirmBinder()");
        t.drain();
        EXPECT_EQ(t.activated(), c.open ? std::vector<uint64_t>{kInnkeeper} : std::vector<uint64_t>{}) << c.what;
    }
}

// The bound answer ends the offer, plays the bind sound and names the new home when the catalog can.
TEST(BinderBound, TheAnswerPlaysTheSoundAndNamesTheAreaWhenItCan) {
    struct Case {
        const char* what;
        bool catalog;
        uint32_t area;
        std::vector<ui_action::UiError> lines;
    };
    // Unlike the dialog, this line does not fall back on the parent: kCellar lies in the named
    // "Elwynn" and still gets none.
    const Case cases[] = {
        {"a named area", true, kInn, {ui_action::UiError::s("ERR_DEATHBIND_SUCCESS_S", "Lion's Pride Inn")}},
        {"an unnamed area", true, kCellar, {}},
        {"an area the catalog lacks", true, kUnknown, {}},
        {"no catalog", false, kInn, {}},
    };
    for (const Case& c : cases) {
        // Made anew for each case, because the same text is logged in several: kInn's bound line
        // comes in both the first and the last and must be counted once in each.
        const quarnel_fixtures::DebugLines log;
        BinderWorld t;
        if (c.catalog) t.w.insert_resource(areas());
        // No feed runs between the offer and the answer, so the dialog has not been shown yet when
        // the offer ends.
        t.offer(kInnkeeper);
        t.bound(c.area);
        EXPECT_EQ(t.state(), BinderState{}) << c.what;
        EXPECT_EQ(t.w.res<ui_action::UiErrorKeys>()->errors, c.lines) << c.what;
        const auto& sounds = *t.w.res<engine::Messages<qnet::ServerSoundMessage>>();
        // Stops the test here if there is no sound, since the lines below read the first message
        // through a pointer.
        ASSERT_EQ(sounds.len(), 1u) << c.what;
        EXPECT_EQ(sounds.at_id(0)->sound, 1141u) << c.what;
        // No entity is attached, so the sound does not come from the innkeeper's place.
        EXPECT_EQ(sounds.at_id(0)->entity, std::nullopt) << c.what;
        EXPECT_EQ(quarnel_fixtures::log_lines_with(
                      "net: bound to area " + std::to_string(c.area) + " by 0xf130000000000301"),
                  1u)
            << c.what;
        // The log says so exactly when no line is shown to the player, so an area that cannot be
        // named is not passed over in silence.
        EXPECT_EQ(quarnel_fixtures::log_lines_with("which AreaTable does not name — no line"), c.lines.empty() ? 1u : 0u)
            << c.what;
        // The offer was still waiting to be shown when the answer came; a feed that used a stale
        // offer would open the dialog here.
        t.feed();
        EXPECT_EQ(t.events(), Lines{}) << c.what << ": the ended offer is not shown";
    }
}

// The plug-in's handlers are the registration table's, and the walk-away check runs before the feed.
TEST(UiBinderPlugin, RegistersTheTablesHandlersAndChecksTheDistanceBeforeItFeeds) {
    BinderWorld t;
    testing::expect_table_handlers(t.w, {K::BinderConfirm, K::PlayerBound}, "UiBinderPlugin");
    // Systems are found by their registered names, so these strings must match the plug-in's
    // spelling exactly, including the unqualified BinderState. The order matters because a feed
    // before the check would tell the interface of an offer that is about to be dropped.
    testing::expect_walk_away_before_feed(t.w, "quarnel_app::ui_session::close_npc_session_out_of_range<BinderState>",
                                          "quarnel_app::ui_binder::feed_binder", "quarnel_app::ui_binder::drain_binder");
}

}  // namespace
}  // namespace quarnel_app::ui_binder
