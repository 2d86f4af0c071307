// The login driver in scripted frames: when it submits, what it submits, how each outcome ends the
// run (or keeps it, with the hold switch or a character to enter), and a request nobody takes.
#include "quarnel_app/screens/login/driver.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/channel.hpp"
#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "quarnel_app/screens/glue/dialog.hpp"
#include "quarnel_app/session/realmlist/realmlist.hpp"
#include "quarnel_app/tests/screens/client_run.hpp"
#include "quarnel_app/tests/screens/login/sent_requests.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace quarnel_app::login::driver {
namespace {

using char_select::ClientState;
using glue::dialog::GlueDialog;
using glue::dialog::GlueDialogKind;
using quarnel_protocol::events::LoginFailed;
using quarnel_protocol::events::LoginRefusal;
using Env = std::vector<std::pair<std::string, std::string>>;

// debug_login_smoke alone, with the client state set by the test and, unless `network` is false,
// a logon channel whose requests the test reads.
struct DriverApp {
    // Members are built in this order and destroyed in reverse, so the variables are set before
    // the app exists and stay set until it is gone. Keep env ahead of app.
    engine::env::ScopedEnv env;
    engine::App app;
    // A reference into app, so it must be declared after it. The collect system also captures
    // this, so a DriverApp has to stay where it was built.
    engine::World& w = app.world();
    // Stays empty when the fixture is built without a network.
    std::optional<engine::Receiver<net::io::LoginRequest>> rx;
    // Gathers codes over the whole life of the fixture and is never cleared, so comparing it again
    // later also shows that no second exit was written.
    std::vector<uint8_t> exits;

    explicit DriverApp(const Env& vars, bool network = true) : env(vars) {
        // The recent log outlives a single fixture. Without this, logged() could find a line left
        // behind by an earlier case of the same loop.
        engine::log::clear_recent();
        w.insert_resource(LoginIntent{});
        w.insert_resource(realmlist::Realmlist{"127.0.0.1:3724", false});
        w.insert_resource(GlueDialog{});
        w.insert_resource(engine::FrameTime{});
        w.insert_resource(engine::State<ClientState>{ClientState::Login});
        if (network) {
            // With no capacity limit, a driver that submitted too often would show up as extra
            // requests in the count.
            auto [tx, r] = engine::unbounded<net::io::LoginRequest>();
            rx = std::move(r);
            // This resource is the sending end. Leaving it out is how a test gets a request that
            // nobody takes.
            w.insert_resource(net::LoginSubmit{std::move(tx)});
        }
        // Only the driver system is installed here, with no network plug-in, so the fixture
        // registers the message type itself before anything writes or reads it.
        app.add_message<net::LoginFailedMessage>();
        app.add_systems(engine::Update, engine::system<&debug_login_smoke>("debug_login_smoke"));
        // Runs in Last, after the driver in Update, so an exit written during a frame is already
        // in exits when frame() returns.
        app.add_systems(engine::Last, engine::system("collect", [this](engine::MessageReader<engine::AppExit> e) {
                            for (const auto* m : e.read()) exits.push_back(m->code);
                        }));
    }
    // The time is absolute, in seconds since the start, not a step, so the calls of a test have to
    // go forward. The state is written straight into current, before the update, so the driver
    // sees it in this very frame without a queued transition.
    void frame(double at, std::optional<ClientState> state = std::nullopt) {
        if (state) w.res_mut<engine::State<ClientState>>()->current = *state;
        w.res_mut<engine::FrameTime>()->advance_to(engine::duration_from_secs(at));
        app.update();
    }
    std::vector<net::io::LoginRequest> sent() { return login_requests::take_sent(rx); }
    // Only queues the message; the driver sees it during the next frame(). Several calls before
    // one frame arrive together.
    void fail(std::string text, std::optional<LoginRefusal> refusal) {
        w.write(net::LoginFailedMessage{LoginFailed{std::move(text), std::nullopt, refusal, false}});
    }
};

// Matches a part of a line, so an expectation may give just the beginning of the text.
bool logged(std::string_view needle) {
    for (const std::string& line : engine::log::recent())
        if (line.find(needle) != std::string::npos) return true;
    return false;
}

TEST(LoginDriver, SubmitsOnceAtTheLoginScreenAfterTheProgramsFirstTwoSeconds) {
    // The value is account, password and an optional character name, separated by colons. The name
    // matters only once character select is reached.
    DriverApp d(Env{{"QUARNEL_LOGIN_SMOKE", "acc:s3cret:Ann"}});
    d.frame(0.5);
    d.frame(2.0);  // not past two seconds yet
    // The time is now past the limit but the state is wrong. The driver has to remain in its first
    // step and not take this for a finished login, which the empty exits at the end confirm.
    d.frame(2.5, ClientState::CharSelect);
    EXPECT_TRUE(d.sent().empty()) << "only the login screen submits";
    // A tenth of a second after coming back to Login the request goes out: the two seconds count
    // from the program's start, not from entering the screen.
    d.frame(2.6, ClientState::Login);
    // Reading takes the requests out of the channel, so the later check for an empty result
    // concerns new ones only.
    const auto sent = d.sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].account, "acc");
    EXPECT_EQ(sent[0].password, "s3cret");
    EXPECT_EQ(sent[0].realmlist, "127.0.0.1:3724");
    const LoginIntent& intent = *d.w.res<LoginIntent>();
    EXPECT_TRUE(intent.pending);
    EXPECT_TRUE(intent.interactive) << "as a submission typed on the login screen";
    EXPECT_FALSE(d.w.res<GlueDialog>()->kind) << "the driver opens no dialog of its own";
    EXPECT_TRUE(logged("login-smoke: submitting as acc"));
    EXPECT_FALSE(logged("s3cret"));
    // The state is still Login and well past two seconds, so only the driver's memory of having
    // submitted prevents a second request.
    for (double t : {3.0, 4.0, 9.0}) d.frame(t);
    EXPECT_TRUE(d.sent().empty());
    EXPECT_TRUE(d.exits.empty());
}

TEST(LoginDriver, OffWithoutATextValue) {
    // Two ways to be off: the variable is missing, or it is set to bytes that are not valid UTF-8.
    // A lone 0xff byte can't occur in UTF-8 text.
    for (const Env& env : {Env{}, Env{{"QUARNEL_LOGIN_SMOKE", "acc:\xff"}}}) {
        DriverApp d(env);
        // A failure and the move to character select are the two events that end an active run.
        // Both are offered here, and a driver that is off must ignore them without a log line.
        d.fail("Incorrect Password", std::nullopt);
        for (double t : {1.0, 3.0, 4.0}) d.frame(t);
        d.frame(5.0, ClientState::CharSelect);
        EXPECT_TRUE(d.sent().empty());
        EXPECT_TRUE(d.exits.empty());
        EXPECT_FALSE(logged("login-smoke: ")) << env.size();
    }
}

TEST(LoginDriver, EachOutcomeEndsTheRunOrKeepsIt) {
    // Shown in the log as Logon(4): the server that refused, then its code.
    const LoginRefusal bad_password{LoginRefusal::Server::Logon, 4};
    struct Failure {
        std::string text;
        std::optional<LoginRefusal> refusal;
    };
    struct Case {
        const char* name;
        Env env;
        std::vector<Failure> failures;  // none: the character list moves the client on instead
        // Empty means that the run is kept and no exit is written.
        std::vector<uint8_t> exits;
        const char* line;
    };
    // The name " Ann " is logged as Ann, so the blanks around it are trimmed, and having a name
    // keeps the run alive. The hold switch counts by being set: even the value "0" holds. Holding
    // changes the exit only, so refused and held expect the same log line.
    const Case cases[] = {
        {"done", {{"QUARNEL_LOGIN_SMOKE", "acc:pw"}}, {}, {0}, "login-smoke: reached character select — done"},
        {"character", {{"QUARNEL_LOGIN_SMOKE", "acc:pw: Ann "}}, {}, {}, "login-smoke: reached character select — entering as Ann"},
        {"refused",
         {{"QUARNEL_LOGIN_SMOKE", "acc:nope"}},
         {{"logon refused", bad_password}},
         {1},
         "login-smoke: FAILED refusal=Some(Logon(4)) reason=logon refused"},
        {"held",
         {{"QUARNEL_LOGIN_SMOKE", "acc:nope"}, {"QUARNEL_LOGIN_SMOKE_HOLD", "0"}},
         {{"logon refused", bad_password}},
         {},
         "login-smoke: FAILED refusal=Some(Logon(4)) reason=logon refused"},
        {"unreachable",
         {{"QUARNEL_LOGIN_SMOKE", "acc:pw"}},
         {{"connection refused", std::nullopt}},
         {1},
         "login-smoke: FAILED refusal=None reason=connection refused"},
        {"the last of two",
         {{"QUARNEL_LOGIN_SMOKE", "acc:pw"}},
         {{"first", std::nullopt}, {"second", LoginRefusal{LoginRefusal::Server::World, 13}}},
         {1},
         "login-smoke: FAILED refusal=Some(World(13)) reason=second"},
    };
    for (const Case& c : cases) {
        DriverApp d(c.env);
        // Already past two seconds and in Login, so this first frame submits.
        d.frame(2.5);
        ASSERT_EQ(d.sent().size(), 1u) << c.name;
        d.frame(3.0);
        EXPECT_TRUE(d.exits.empty()) << c.name << ": nothing yet";
        // All failures are queued before one frame. With two of them the driver reports only the
        // second, which is why "first" must never reach the log.
        for (const Failure& f : c.failures) d.fail(f.text, f.refusal);
        // A failing case stays in Login, so nothing but the failure can end it; a case without
        // failures moves on to character select in the same step.
        d.frame(3.5, c.failures.empty() ? ClientState::CharSelect : ClientState::Login);
        EXPECT_EQ(d.exits, c.exits) << c.name;
        EXPECT_TRUE(logged(c.line)) << c.name;
        EXPECT_FALSE(logged("reason=first")) << c.name;
        // Finished: neither a later failure nor character select does anything more.
        d.fail("later", std::nullopt);
        // The late failure is read here while the state is Login, and character select follows in
        // a frame of its own, so each is tried separately against the finished driver.
        d.frame(4.0, ClientState::Login);
        d.frame(5.0, ClientState::CharSelect);
        EXPECT_EQ(d.exits, c.exits) << c.name;
        EXPECT_TRUE(d.sent().empty()) << c.name;
        EXPECT_FALSE(logged("reason=later")) << c.name;
    }
}

TEST(LoginDriver, ARequestTheNetworkDoesNotTakeLeavesTheRunWaitingForItsOutcome) {
    for (const bool hold : {false, true}) {
        Env env{{"QUARNEL_LOGIN_SMOKE", "acc:pw"}};
        // Set but empty, which still counts as holding.
        if (hold) env.emplace_back("QUARNEL_LOGIN_SMOKE_HOLD", "");
        DriverApp d(env, false);
        d.frame(2.5);
        // Compares the complete log, not a part of it, so an additional line about the missing
        // channel would fail here.
        EXPECT_EQ(quarnel_fixtures::log_texts(), std::vector<std::string>{"login-smoke: submitting as acc"}) << hold;
        const LoginIntent& intent = *d.w.res<LoginIntent>();
        EXPECT_TRUE(intent.pending) << hold;
        EXPECT_TRUE(intent.interactive) << hold;
        EXPECT_FALSE(d.w.res<GlueDialog>()->kind) << hold;
        for (double t : {10.0, 60.0, 600.0}) d.frame(t);
        EXPECT_TRUE(d.exits.empty()) << hold << ": the driver never times out";
        EXPECT_EQ(quarnel_fixtures::log_texts().size(), 1u) << hold;
        // Still in its second step: a failure or character select ends it as usual.
        d.fail("connection refused", std::nullopt);
        d.frame(601.0);
        // Holding suppresses the exit code but not the failure line checked next.
        EXPECT_EQ(d.exits, hold ? std::vector<uint8_t>{} : std::vector<uint8_t>{1}) << hold;
        EXPECT_TRUE(logged("login-smoke: FAILED refusal=None reason=connection refused")) << hold;
    }
}

#if defined(QUARNEL_QUARNEL_EXE)
// The program itself against the loopback servers, as a script runs it: the exit code says how the
// login went.
TEST(LoginDriverRun, ExitsWithSuccessAtCharacterSelectAndWithOneWhenThePasswordIsWrong) {
    struct Case {
        const char* value;
        int status;
        const char* line;
    };
    const Case cases[] = {
        {"acc:pw", 0, "login-smoke: reached character select — done"},
        {"acc:wrong", 1, "login-smoke: FAILED refusal=Some(Logon(4))"},
    };
    for (const Case& c : cases) {
        client_run::Servers servers;
        // Both servers have to be listening before the client starts; otherwise the run would
        // measure a failed connection instead of the password check.
        ASSERT_TRUE(servers.logon.ok() && servers.world.ok());
        // The driver itself waits without limit, so the bound of 40 seconds has to come from here.
        // The logon port is asked from the server, not fixed.
        const auto run = client_run::run_client({{"QUARNEL_LOGIN_SMOKE", c.value},
                                                 {"QUARNEL_HOST", fmt::format("127.0.0.1:{}", servers.logon.port())},
                                                 {"QUARNEL_REALM", "Test"}},
                                                std::chrono::seconds(40));
        EXPECT_FALSE(run.timed_out) << c.value << "\n" << run.err;
        EXPECT_EQ(run.status, c.status) << c.value << "\n" << run.err;
        // The client's log is read from its standard error, and the line is searched as a part of
        // it, so the second case needs only the beginning of its message.
        EXPECT_NE(run.err.find(c.line), std::string::npos) << c.value << "\n" << run.err;
        EXPECT_EQ(run.err.find(c.value), std::string::npos) << "the password stays out of the log";
    }
}
#endif

}  // namespace
}  // namespace quarnel_app::login::driver
