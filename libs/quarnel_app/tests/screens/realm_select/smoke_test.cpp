// The realm driver in scripted frames over a stand-in network that answers each realm pick with a
// character list: the whole walk and its requests, the realm OK picks, and each check that ends
// the walk with its text.
#include "quarnel_app/screens/realm_select/smoke.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/channel.hpp"
#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "quarnel_app/tests/screens/client_run.hpp"
#include "quarnel_app/tests/screens/realm_select/realm_rows.hpp"

namespace quarnel_app::realm_select::smoke {
namespace {

using char_select::ClientState;
using realm_rows::realm_named;
using Kind = net::RealmRequest::Kind;
using Env = std::vector<std::pair<std::string, std::string>>;
using Sent = std::vector<std::pair<Kind, std::string>>;

// The guid is fixed, so every character made here has the same one; a roster of several would need
// distinct guids.
quarnel_protocol::messages::roster::Character named(std::string name) {
    quarnel_protocol::messages::roster::Character c;
    c.guid = 0x10;
    c.name = std::move(name);
    return c;
}

// debug_realm_smoke alone at character select with one character and the realm Test. After each
// frame the requests the driver sent are read; a pick is answered with a character list in the
// next frame unless `answer_picks` is off, and `on_request` may change the client's state.
struct WalkApp {
    // Declared first, so the variables are set before the application is built and stay until it
    // is gone. `w` refers into `app` and must likewise stay below it.
    engine::env::ScopedEnv env;
    engine::App app;
    engine::World& w = app.world();
    // The far end of the channel whose sender sits in `net::RealmChoice`. Reading it here takes
    // the place of the network.
    engine::Receiver<net::RealmRequest> rx;
    Sent sent;
    std::vector<uint8_t> exits;
    bool answer_picks = true;
    // Runs once for each request, after any answering list has been written, so a state it sets is
    // what the driver meets in the next frame.
    std::function<void(Kind)> on_request;

    // The channel is made as a default argument so that its two ends can go separate ways: the
    // receiver into `rx` here, the sender into the world in the body.
    explicit WalkApp(const Env& vars, std::pair<engine::Sender<net::RealmRequest>, engine::Receiver<net::RealmRequest>> ends =
                                          engine::unbounded<net::RealmRequest>())
        : env(vars), rx(std::move(ends.second)) {
        // The recent lines outlive a single WalkApp, so without this `logged` could find a text
        // that an earlier case wrote.
        engine::log::clear_recent();
        Realms realms;
        realms.realms = {realm_named("Test")};
        w.insert_resource(std::move(realms));
        char_select::Roster roster;
        roster.characters = {named("Ann")};
        w.insert_resource(std::move(roster));
        w.insert_resource(engine::State<ClientState>{ClientState::CharSelect});
        w.insert_resource(net::RealmChoice{std::move(ends.first)});
        w.insert_resource(engine::FrameTime{});
        app.add_message<net::CharListMessage>();
        app.add_systems(engine::Update, engine::system<&debug_realm_smoke>("debug_realm_smoke"));
        // Collecting in Last catches an exit written during the same frame's Update, so `run`
        // stops right after that frame. The lambda holds `this`, so a WalkApp must stay where it
        // was built.
        app.add_systems(engine::Last, engine::system("collect", [this](engine::MessageReader<engine::AppExit> e) {
                            for (const auto* m : e.read()) exits.push_back(m->code);
                        }));
    }
    Realms& realms() { return *w.res_mut<Realms>(); }
    void state(ClientState s) { w.res_mut<engine::State<ClientState>>()->current = s; }
    // The message repeats the characters of the current Roster, so a test that changes the roster
    // changes the answer too.
    void list() { w.write(net::CharListMessage{{w.res<char_select::Roster>()->characters, std::nullopt}}); }
    // `at` is the time on the clock, not a step, so successive calls must pass rising values.
    // Requests are drained after the update, which is why an answer reaches the driver one frame
    // later.
    void frame(float at) {
        w.res_mut<engine::FrameTime>()->advance_to(engine::duration_from_secs(at));
        app.update();
        while (auto r = rx.try_recv()) {
            sent.emplace_back(r->kind, r->name);
            if (r->kind == Kind::Name && answer_picks) list();
            if (on_request) on_request(r->kind);
        }
    }
    // Frames every 0.25 s from `from` up to `to`, or until the run ends.
    void run(float from, float to) {
        // Multiples of 0.25 are exact in a float, so the frames land precisely on whole seconds
        // and on `to` itself, with no drift to blur the time limits checked below.
        for (float t = from; t <= to && exits.empty(); t += 0.25f) frame(t);
    }
};

// Matches any part of a line, so callers may give only the beginning or the middle of a long text.
bool logged(std::string_view needle) {
    for (const std::string& line : engine::log::recent())
        if (line.find(needle) != std::string::npos) return true;
    return false;
}

TEST(RealmDriver, WalksOpenPickOpenCancelOpenPickAndEndsWithSuccess) {
    WalkApp a(Env{{"QUARNEL_REALM_SMOKE", "1"}});
    a.list();  // the list that brought the client to character select
    a.run(0.25f, 30.0f);
    // Comparing the whole vector also rules out a second exit, not just a wrong code.
    EXPECT_EQ(a.exits, std::vector<uint8_t>{0});
    // Each opening of the dialog sends a Refresh, and the three openings end in Okay, Cancel and
    // Okay. Only the two Name requests are answered with a list; with the one written before the
    // first frame, that makes the 3 rosters of the last log line.
    const Sent walk = {{Kind::Refresh, ""}, {Kind::Name, "Test"}, {Kind::Refresh, ""},
                       {Kind::Cancel, ""},  {Kind::Refresh, ""},  {Kind::Name, "Test"}};
    EXPECT_EQ(a.sent, walk);
    EXPECT_FALSE(a.realms().is_open);
    for (const char* line : {"realm-smoke: at character select → Change Realm",
                             "realm-smoke: dialog up, character select still underneath → Okay",
                             "realm-smoke: Okay landed — fresh roster at character select → Change Realm",
                             "realm-smoke: dialog up → Cancel",
                             "realm-smoke: Cancel kept the session → one more Change Realm + Okay",
                             "realm-smoke: done — 3 roster(s), 1 char(s) at character select"})
        EXPECT_TRUE(logged(line)) << line;
    const size_t before = a.sent.size();
    a.run(31.0f, 40.0f);
    EXPECT_EQ(a.sent.size(), before) << "a finished walk does nothing more";
}

TEST(RealmDriver, OffWithoutItsSwitchButCountingLists) {
    WalkApp a(Env{});
    a.list();
    // 70 s goes past the 60 s after which an active walk gives up, so a driver that ignored the
    // missing switch would have had time to show itself.
    a.run(0.25f, 70.0f);
    EXPECT_TRUE(a.sent.empty());
    EXPECT_TRUE(a.exits.empty());
    EXPECT_FALSE(a.realms().is_open);
}

TEST(RealmDriver, OkayPicksTheHighlightedRealmByItsExactNameElseTheFirstShownRow) {
    struct Case {
        std::optional<std::string> highlight;
        std::vector<std::string> names;
        std::optional<std::string> picked;  // none: nothing sent and the dialog stays open
    };
    // In the second row "beta" does not equal "Beta", so the highlight is passed over. The first
    // shown row is then Alpha, although Beta comes first in the vector; a pick by storage order
    // would fail here.
    const Case cases[] = {
        {"Beta", {"Alpha", "Beta"}, "Beta"},
        {"beta", {"Beta", "Alpha"}, "Alpha"},  // the name differs in case: the first row in name order
        {std::nullopt, {"Gamma", "Alpha"}, "Alpha"},
        {"Gone", {}, std::nullopt},
        {std::nullopt, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        auto [tx, rx] = engine::unbounded<net::RealmRequest>();
        const net::RealmChoice channel{std::move(tx)};
        Realms realms;
        for (const std::string& name : c.names) realms.realms.push_back(realm_named(name));
        // Fixes the order of the shown rows, on which the expected fallback depends: Gamma and
        // Alpha are shown with Alpha first.
        realms.sort[0] = {SortColumn::Name, false};
        realms.open();
        realms.highlight = c.highlight;
        okay(realms, &channel);
        const auto got = rx.try_recv();
        EXPECT_EQ(got.has_value(), c.picked.has_value()) << c.names.size();
        // EXPECT_EQ does not stop the test, so both optionals are checked again before they are
        // read.
        if (got && c.picked) {
            EXPECT_EQ(got->kind, Kind::Name);
            EXPECT_EQ(got->name, *c.picked);
        }
        // The dialog closes exactly when a request went out; with an empty realm list it stays up.
        EXPECT_EQ(realms.is_open, !c.picked.has_value());
    }
}

TEST(RealmDriver, EachFailedCheckEndsTheWalkWithItsText) {
    struct Case {
        const char* name;
        Env env;
        std::function<void(WalkApp&)> arrange;
        float fails_after;  // the walk's clock when the failure comes, at the earliest
        const char* text;
    };
    // No row writes an opening list, so the stalled leg reports rosters 0/1, and its 26 s are the
    // 25 s limit on top of an earliest pick at 1 s. With both seat variables set, the text names
    // QUARNEL_CHAR. The byte 0xFF is not valid UTF-8 and is expected in the log as the replacement
    // character U+FFFD.
    const Case cases[] = {
        {"character seated",
         {{"QUARNEL_CHAR", "Ann"}, {"QUARNEL_RIG", "1"}},
         {},
         0.0f,
         "realm-smoke: FAILED QUARNEL_CHAR=Ann seats a body — this walk drives CHARACTER SELECT and there is no roster "
         "screen to drive once one is seated. Unset it (`scripts/smoke.sh` does)."},
        {"rig seated", {{"QUARNEL_RIG", "\xff"}}, {}, 0.0f, "realm-smoke: FAILED QUARNEL_RIG=\xef\xbf\xbd seats a body"},
        {"no characters",
         {},
         [](WalkApp& a) { a.w.res_mut<char_select::Roster>()->characters.clear(); },
         60.0f,
         "realm-smoke: FAILED never reached character select in 60s (state CharSelect, 0 characters, 1 realms) — nothing "
         "was driven, so the fault is upstream of the walk"},
        {"no realms",
         {},
         [](WalkApp& a) { a.realms().realms.clear(); },
         60.0f,
         "never reached character select in 60s (state CharSelect, 1 characters, 0 realms)"},
        {"dialog replaces the screen",
         {},
         [](WalkApp& a) {
             // The Refresh shows that the dialog was just opened, so leaving character select now
             // looks to the driver as if the dialog had taken the screen's place. The captured `a`
             // owns this callback and so outlives it.
             a.on_request = [&a](Kind k) {
                 if (k == Kind::Refresh) a.state(ClientState::Login);
             };
         },
         1.0f,
         "realm-smoke: FAILED the dialog replaced the character screen instead of standing over it"},
        {"no fresh list",
         {},
         [](WalkApp& a) { a.answer_picks = false; },
         26.0f,
         "realm-smoke: FAILED leg 2 stalled for 25s (state CharSelect, dialog down, rosters 0/1)"},
        {"cancel leaves",
         {},
         [](WalkApp& a) {
             // The first pick is still answered as usual, so the walk gets as far as its second
             // dialog and only the Cancel goes wrong.
             a.on_request = [&a](Kind k) {
                 if (k == Kind::Cancel) a.state(ClientState::Login);
             };
         },
         2.0f,
         "realm-smoke: FAILED Cancel left character select instead of just hiding the dialog"},
    };
    for (const Case& c : cases) {
        // The cases are const and list only their own variables, so the switch that every one of
        // them needs is added to a copy.
        Env env = c.env;
        env.emplace_back("QUARNEL_REALM_SMOKE", "");
        WalkApp a(env);
        // Some rows leave `arrange` empty, and calling an empty std::function throws.
        if (c.arrange) c.arrange(a);
        if (c.fails_after > 0.0f) {
            // For a limit of 60 s the frames run from 0.25 to 59.75 and must bring no exit. Rows
            // with 0 fail in their first frame and have no earlier time to check.
            a.run(0.25f, c.fails_after - 0.25f);
            EXPECT_TRUE(a.exits.empty()) << c.name << ": not before its time";
        }
        // Carries on at the very second the failure may first come. 120 s is only an upper bound,
        // since `run` stops at the first exit.
        a.run(std::max(c.fails_after, 0.25f), 120.0f);
        EXPECT_EQ(a.exits, std::vector<uint8_t>{1}) << c.name;
        EXPECT_TRUE(logged(c.text)) << c.name;
        const size_t sent = a.sent.size();
        // `run` makes no frames while an exit is recorded, so the failure must be cleared for the
        // following frames to happen at all. They start at 121 s, later than any frame before.
        a.exits.clear();
        a.run(121.0f, 130.0f);
        EXPECT_TRUE(a.exits.empty()) << c.name << ": a failed walk does nothing more";
        EXPECT_EQ(a.sent.size(), sent) << c.name;
    }
}

#if defined(QUARNEL_QUARNEL_EXE)
// The program itself against the loopback servers: logged in through the environment, it walks
// the dialog, and each of its two picks opens a new world connection that lists the character again.
TEST(RealmDriverRun, WalksTheDialogOverCharacterSelectAndExitsWithSuccess) {
    client_run::Servers servers;
    // An ASSERT, because the client below is given the logon server's port and could not get
    // anywhere without both servers.
    ASSERT_TRUE(servers.logon.ok() && servers.world.ok());
    const auto run = client_run::run_client({{"QUARNEL_REALM_SMOKE", "1"},
                                             {"QUARNEL_USER", "acc"},
                                             {"QUARNEL_PASS", "pw"},
                                             {"QUARNEL_HOST", fmt::format("127.0.0.1:{}", servers.logon.port())},
                                             {"QUARNEL_REALM", "Test"}},
                                            std::chrono::seconds(50));
    EXPECT_FALSE(run.timed_out) << run.err;
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("realm-smoke: done — 3 roster(s), 1 char(s) at character select"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("realm-smoke: FAILED"), std::string::npos) << run.err;
    // Counted on the server's side: one list for the first login and one for the new connection
    // after each of the two picks. The Cancel in between must not add a fourth.
    EXPECT_EQ(servers.lists.load(), 3);
}
#endif

}  // namespace
}  // namespace quarnel_app::realm_select::smoke
