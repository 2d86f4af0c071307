// The login policy in scripted frames: the environment fast path, stage and queue messages, the
// three kinds of failure, lost connections, resubmits and the request the channel does not take.
#include "quarnel_app/screens/login/policy.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/channel.hpp"
#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "quarnel_app/screens/login/intent.hpp"
#include "quarnel_app/session/net/plugin.hpp"
#include "quarnel_protocol/error.hpp"
#include "quarnel_app/tests/screens/login/sent_requests.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace quarnel_app::login {
namespace {

using glue::dialog::GlueDialog;
using glue::dialog::GlueDialogKind;
using quarnel_protocol::events::LoginRefusal;
using Env = std::vector<std::pair<std::string, std::string>>;

// drive_policy alone over a channel of `capacity` requests (none: no network plug-in).
struct PolicyApp {
    // Declared first, so the variables are set before the app exists and before the first frame,
    // in which the policy looks at them.
    engine::env::ScopedEnv env;
    engine::App app;
    engine::World& w = app.world();
    // The receiving end stays with the test, so the requests sent by the policy wait here until
    // sent() takes them. It is empty when no capacity is given.
    std::optional<engine::Receiver<net::io::LoginRequest>> rx;
    std::vector<uint8_t> exits;

    explicit PolicyApp(const Env& vars = {}, std::optional<size_t> capacity = 4) : env(vars) {
        // No plug-in is added, so each resource drive_policy works with has to be inserted here by
        // hand. A new resource parameter on that system needs a line here too.
        w.insert_resource(LoginIntent{});
        w.insert_resource(realmlist::Realmlist{});
        w.insert_resource(GlueDialog{});
        w.insert_resource(engine::FrameTime{});
        w.insert_resource(realm_select::Realms{});
        w.insert_resource(net::LoginAbandon{});
        if (capacity) {
            // With no capacity this block is skipped and LoginSubmit does not exist at all, which
            // is how the policy meets an application without a network.
            auto [tx, r] = engine::make_channel<net::io::LoginRequest>(*capacity);
            rx = std::move(r);
            w.insert_resource(net::LoginSubmit{std::move(tx)});
        }
        // Registered by hand for the same reason: the network plug-in that would bring these
        // messages is not part of this app.
        app.add_message<net::LoginStageMessage>();
        app.add_message<net::LoginQueuedMessage>();
        app.add_message<net::LoginFailedMessage>();
        app.add_message<net::DisconnectedMessage>();
        app.add_systems(engine::Update, engine::system<&drive_policy>("drive_policy"));
        // Runs in Last, after the policy in Update, so an exit is collected in the frame that
        // wrote it. The lambda keeps `this`, so a PolicyApp must stay where it was built.
        app.add_systems(engine::Last, engine::system("collect", [this](engine::MessageReader<engine::AppExit> e) {
                            for (const auto* m : e.read()) exits.push_back(m->code);
                        }));
    }
    LoginIntent& intent() { return *w.res_mut<LoginIntent>(); }
    GlueDialog& dialog() { return *w.res_mut<GlueDialog>(); }
    void frame(float at) {
        // `at` is the absolute time in seconds, not a step: frame(3.9f) followed by frame(4.0f)
        // moves the clock by a tenth of a second.
        w.res_mut<engine::FrameTime>()->advance_to(engine::duration_from_secs(at));
        app.update();
    }
    // Takes the requests out of the channel, so a second call returns only what was sent since the
    // first.
    std::vector<net::io::LoginRequest> sent() { return login_requests::take_sent(rx); }
    // An attempt in flight, as the login form leaves it.
    void attempt(bool interactive) {
        LoginIntent& i = intent();
        // Marks the environment as already looked at, so the fast path cannot add a request of its
        // own to the attempt under test.
        i.env_checked = true;
        i.credentials = Credentials{"acc", "pw"};
        i.pending = true;
        i.interactive = interactive;
    }
    void fail(quarnel_protocol::events::LoginFailed failed) { w.write(net::LoginFailedMessage{std::move(failed)}); }
};

bool logged(std::string_view needle) {
    // Searches the recent lines of the whole process, not of one app. A test that relies on it
    // calls clear_recent() first, or a line from an earlier test could answer for it.
    for (const std::string& line : engine::log::recent())
        if (line.find(needle) != std::string::npos) return true;
    return false;
}

TEST(LoginPolicy, EnvFastPathSendsOnceAndLogsOnlyTheAccount) {
    engine::log::clear_recent();
    PolicyApp p({{"QUARNEL_USER", "hero"}, {"QUARNEL_PASS", "s3cret-pass"}});
    p.frame(1.0f);
    auto sent = p.sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].account, "hero");
    EXPECT_EQ(sent[0].password, "s3cret-pass");
    // Nothing in this test sets an address, so this is what the default Realmlist of the fixture
    // yields.
    EXPECT_EQ(sent[0].realmlist, "localhost");
    EXPECT_TRUE(p.intent().pending);
    EXPECT_FALSE(p.intent().interactive);
    EXPECT_FALSE(p.dialog().kind) << "the automatic logon waits without a dialog";
    EXPECT_TRUE(logged("login: env fast path — auto-submitting as hero"));
    EXPECT_FALSE(logged("s3cret-pass"));
    // Back at the login screen later: the fast path does not run again.
    p.intent().pending = false;
    // Pending and credentials are cleared but env_checked stays set, and that flag alone has to
    // hold the fast path back. The second frame, at 9 seconds, shows that no timer brings it back
    // either.
    p.intent().credentials.reset();
    p.frame(2.0f);
    p.frame(9.0f);
    EXPECT_TRUE(p.sent().empty());

    // The login instrument run drives the screen itself.
    PolicyApp smoke({{"QUARNEL_USER", "hero"}, {"QUARNEL_PASS", "x"}, {"QUARNEL_LOGIN_SMOKE", "1"}});
    smoke.frame(1.0f);
    EXPECT_TRUE(smoke.sent().empty());
    // The environment counts as checked even though nothing was sent, so the fast path does not
    // fire in a later frame of such a run.
    EXPECT_TRUE(smoke.intent().env_checked);
}

TEST(LoginPolicy, AQuietFrameLeavesTheAttemptAndTheDialogUnwritten) {
    PolicyApp p;
    p.dialog().open_error("Incorrect Password");
    // The first frame still writes, since it marks the environment as checked. The ticks are
    // therefore taken after it, and no mutable access is made between the two readings.
    p.frame(1.0f);
    const auto intent = p.w.res_changed_tick<LoginIntent>();
    const auto dialog = p.w.res_changed_tick<GlueDialog>();
    p.frame(2.0f);
    // Equal ticks prove more than equal values: a policy that wrote the same contents back each
    // frame would pass a comparison of values and still wake everything that watches for changes.
    EXPECT_EQ(p.w.res_changed_tick<LoginIntent>(), intent);
    EXPECT_EQ(p.w.res_changed_tick<GlueDialog>(), dialog);
}

TEST(LoginPolicy, StagesRetitleOnlyAStatusDialog) {
    struct Case {
        std::optional<GlueDialogKind> kind;
        uint8_t stage;
        std::string want;
    };
    // Stages 1 and 2 have a wording. Stage 7 has none and leaves the text alone, and an error
    // dialog keeps its text even for a stage that has one.
    const std::vector<Case> cases = {
        {GlueDialogKind::Status, 1, "Authenticating"},
        {GlueDialogKind::Status, 2, "Handshaking"},
        {GlueDialogKind::Status, 7, "was"},
        {GlueDialogKind::Error, 1, "was"},
    };
    for (const Case& c : cases) {
        PolicyApp p;
        // "was" stands for untouched text: finding it after the frame means the stage message
        // changed nothing.
        p.dialog().set_text("was");
        p.dialog().kind = c.kind;
        p.w.write(net::LoginStageMessage{{c.stage}});
        p.frame(0.5f);
        EXPECT_EQ(p.dialog().text, c.want) << int(c.stage);
        EXPECT_EQ(p.dialog().kind, c.kind);
    }
}

TEST(LoginPolicy, AnOpenRealmListClosesTheStatusDialog) {
    PolicyApp p;
    p.dialog().open_status("Connecting");
    // The open list alone closes the dialog; no message is written in this test. Kind and text are
    // both cleared.
    p.w.res_mut<realm_select::Realms>()->is_open = true;
    p.frame(0.5f);
    EXPECT_FALSE(p.dialog().kind);
    EXPECT_EQ(p.dialog().text, "");
}

TEST(LoginPolicy, AQueueReportWithoutPlaceStillOpensTheQueueDialog) {
    engine::log::clear_recent();
    PolicyApp p;
    p.dialog().open_status("Connecting");
    // The report names a realm but no position. The queue dialog still replaces the status dialog,
    // while the estimate stays at its default because there is no place to record.
    p.w.write(net::LoginQueuedMessage{{std::string("Elder"), std::nullopt}});
    p.frame(2.0f);
    EXPECT_EQ(p.dialog().kind, GlueDialogKind::Queued);
    EXPECT_EQ(p.dialog().queue_realm, "Elder");
    EXPECT_EQ(p.dialog().queue, login::queue::QueueEstimate{});
    EXPECT_FALSE(p.dialog().text.empty());
    EXPECT_TRUE(logged("login: queued for Elder at position unknown"));

    // Now the position comes without a realm. The earlier report stored no sample, so this one
    // lands at index 0: place 12 at 3.0 seconds, kept as 3000 milliseconds.
    p.w.write(net::LoginQueuedMessage{{std::nullopt, 12u}});
    p.frame(3.0f);
    EXPECT_EQ(p.dialog().queue.positions[0], 12u);
    EXPECT_EQ(p.dialog().queue.times_ms[0], 3000u);
    EXPECT_EQ(p.dialog().queue_realm, "Elder");  // the open dialog keeps its realm
}

TEST(LoginPolicy, ARefusalShowsItsWordingDropsTheCredentialsAndLogsItsCode) {
    engine::log::clear_recent();
    PolicyApp p;
    p.attempt(true);
    // Set beforehand so that the check below sees the refusal clear it, not merely find it false.
    p.intent().at_roster = true;
    // The wording shown comes from the code 22 and not from the text "bad password", which goes to
    // the log only. The log gives the code in both forms, 22 and 0x16.
    p.fail({"bad password", std::nullopt, LoginRefusal{LoginRefusal::Server::World, 22}, false});
    p.frame(1.0f);
    EXPECT_EQ(p.dialog().kind, GlueDialogKind::Error);
    EXPECT_EQ(p.dialog().text, "Incorrect Password");
    EXPECT_FALSE(p.intent().pending);
    EXPECT_FALSE(p.intent().at_roster);
    EXPECT_FALSE(p.intent().credentials);
    EXPECT_TRUE(logged("login: refused (World(22), 0x16) — bad password"));
    EXPECT_TRUE(p.exits.empty());
}

TEST(LoginPolicy, TransportFailuresShowTheAddressWhenAskedAndRetryQuietlyOtherwise) {
    // What makes this a transport failure is the dial failure being filled in while there is no
    // refusal and the terminal flag is false. Such a failure says nothing against the credentials,
    // so they are kept.
    const quarnel_protocol::events::LoginFailed dial_failed{
        "connect failed", quarnel_protocol::DialFailure{"logon.test:3724", true}, std::nullopt, false};
    // The player's attempt: the unreachable address is shown, nothing is resubmitted.
    PolicyApp player;
    player.attempt(true);
    player.fail(dial_failed);
    player.frame(1.0f);
    EXPECT_EQ(player.dialog().kind, GlueDialogKind::Error);
    EXPECT_NE(player.dialog().text.find("logon.test:3724"), std::string::npos) << player.dialog().text;
    EXPECT_TRUE(player.intent().credentials);
    EXPECT_FALSE(player.intent().resubmit_at);
    // Well past the 3 seconds an automatic attempt would wait, so a resubmit scheduled by mistake
    // would show up here.
    player.frame(10.0f);
    EXPECT_TRUE(player.sent().empty());

    // An automatic attempt: no dialog, the same credentials 3 seconds later.
    PolicyApp automatic;
    automatic.attempt(false);
    automatic.fail(dial_failed);
    automatic.frame(1.0f);
    EXPECT_FALSE(automatic.dialog().kind);
    // The failure is handled at 1.0, and 3 seconds are added to that frame's time, which gives
    // 4.0.
    EXPECT_EQ(automatic.intent().resubmit_at, 4.0f);
    automatic.frame(3.9f);
    EXPECT_TRUE(automatic.sent().empty());
    // The due time itself counts: nothing goes out at 3.9, and the request goes out at exactly
    // 4.0.
    automatic.frame(4.0f);
    auto sent = automatic.sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].account, "acc");
    EXPECT_TRUE(automatic.intent().pending);
    // Cleared on sending, otherwise the time would stay due and later frames could send again.
    EXPECT_FALSE(automatic.intent().resubmit_at);
    EXPECT_FALSE(automatic.dialog().kind) << "the resubmit waits without a dialog";
}

TEST(LoginPolicy, IncurableFailuresEndOnlyARunWithNobodyAtTheKeyboard) {
    struct Case {
        const char* what;
        Env env;
        bool interactive;
        quarnel_protocol::events::LoginFailed failed;
        bool exits;
    };
    // The last flag marks the failure as terminal, with no refusal given. The next one is the
    // reverse, a refusal that is not terminal, and both count as incurable.
    const quarnel_protocol::events::LoginFailed warden{"the server wants a client module", std::nullopt, std::nullopt, true};
    const quarnel_protocol::events::LoginFailed refused{"no such account", std::nullopt,
                                                         LoginRefusal{LoginRefusal::Server::Logon, 4}, false};
    // The run ends only when the unattended variable is set, the attempt is not interactive and no
    // login instrument run is on. The last three rows each break one of these conditions and
    // expect no exit.
    const std::vector<Case> cases = {
        {"terminal, unattended", {{"QUARNEL_UNATTENDED", "1"}}, false, warden, true},
        {"refused, unattended", {{"QUARNEL_UNATTENDED", "1"}}, false, refused, true},
        {"terminal, player", {{"QUARNEL_UNATTENDED", "1"}}, true, warden, false},
        {"terminal, instrument run", {{"QUARNEL_UNATTENDED", "1"}, {"QUARNEL_LOGIN_SMOKE", "1"}}, false, warden, false},
        {"terminal, attended run", {}, false, warden, false},
    };
    for (const Case& c : cases) {
        PolicyApp p(c.env);
        p.attempt(c.interactive);
        p.fail(c.failed);
        p.frame(1.0f);
        // Holds for every row, whether or not the run ends: the error is shown and the credentials
        // are dropped, so nothing is left to resubmit.
        EXPECT_EQ(p.dialog().kind, GlueDialogKind::Error) << c.what;
        EXPECT_FALSE(p.intent().credentials) << c.what;
        // One exit with code 1, not 0, so whoever started an unattended run can tell that it
        // failed. Comparing the whole vector also catches a second exit.
        EXPECT_EQ(p.exits, c.exits ? std::vector<uint8_t>{1} : std::vector<uint8_t>{}) << c.what;
    }
    // The dialog shows the failure's own text, whatever the reason the session gives.
    using quarnel_protocol::events::TerminalReason;
    // The same check with and without a specific reason. The second text is taken from
    // WorldRefusal itself, so a change of its wording does not break this test.
    const std::pair<TerminalReason, std::string> texts[] = {
        {TerminalReason::None, "the server wants a client module"},
        {TerminalReason::ClientModule, quarnel_protocol::world::WorldRefusal::warden_required().text()},
    };
    for (const auto& [reason, text] : texts) {
        PolicyApp p;
        p.attempt(false);
        p.fail({text, std::nullopt, std::nullopt, true, reason});
        p.frame(1.0f);
        EXPECT_EQ(p.dialog().kind, GlueDialogKind::Error) << text;
        EXPECT_EQ(p.dialog().text, text);
    }
}

TEST(LoginPolicy, ALostConnectionShowsItsDialogOrResubmits) {
    struct Case {
        bool show_dialog, error;
        std::optional<GlueDialogKind> kind;
        const char* text;
        bool credentials;
        std::optional<float> resubmit_at;
    };
    // A loss with a dialog drops the credentials. Without one they are kept: after an error the
    // resubmit is set for 2.0 + 3 = 5.0, and after a clean close it is due at once.
    const std::vector<Case> cases = {
        {true, true, GlueDialogKind::Error, "Disconnected from server", false, std::nullopt},
        {false, true, std::nullopt, "", true, 5.0f},
        // Sent again this same frame, without a dialog.
        {false, false, std::nullopt, "", true, std::nullopt},
    };
    for (const Case& c : cases) {
        PolicyApp p;
        p.attempt(false);
        p.intent().at_roster = true;
        p.w.write(net::DisconnectedMessage{"socket closed", c.error, c.show_dialog});
        p.frame(2.0f);
        EXPECT_EQ(p.dialog().kind, c.kind);
        EXPECT_EQ(p.dialog().text, c.text);
        EXPECT_EQ(p.intent().credentials.has_value(), c.credentials);
        EXPECT_EQ(p.intent().resubmit_at, c.resubmit_at);
        EXPECT_FALSE(p.intent().at_roster);
        // Only the clean close without a dialog sends within this frame, which is why its row
        // already expects resubmit_at to be empty again.
        EXPECT_EQ(p.sent().size(), !c.show_dialog && !c.error ? 1u : 0u);
    }
}

TEST(LoginPolicy, ARequestTheChannelRefusesLeavesTheAttemptAsSent) {
    // No network at all, and a channel that is full: the environment's account, then a resubmit.
    for (const std::optional<size_t> capacity : {std::optional<size_t>{}, std::optional<size_t>{1}}) {
        PolicyApp p({{"QUARNEL_USER", "hero"}, {"QUARNEL_PASS", "pw"}}, capacity);
        if (capacity) {
            auto& submit = *p.w.res_mut<net::LoginSubmit>();
            // Takes the only slot of the channel, and nothing reads it during the test, so what
            // the policy tries to send finds the channel full.
            ASSERT_TRUE(submit.tx.try_send(net::io::LoginRequest{}));
        }
        engine::log::clear_recent();
        p.frame(1.0f);
        // Compares the whole log and not just one line, so an additional warning about the request
        // that was not taken would fail here.
        EXPECT_EQ(quarnel_fixtures::log_texts(), std::vector<std::string>{"login: env fast path — auto-submitting as hero"});
        EXPECT_TRUE(p.intent().pending);
        EXPECT_FALSE(p.intent().interactive);
        EXPECT_FALSE(p.intent().resubmit_at);
        EXPECT_EQ(p.intent().credentials, (Credentials{"hero", "pw"}));
        EXPECT_FALSE(p.dialog().kind);

        engine::log::clear_recent();
        // Puts the attempt into the state of a waiting resubmit. Its time, 1.5, has passed by the
        // frame at 2.0, and the kept credentials are what it would send.
        p.intent().pending = false;
        p.intent().resubmit_at = 1.5f;
        p.frame(2.0f);
        // Unlike the fast path, a resubmit announces nothing, so the log stays empty.
        EXPECT_TRUE(quarnel_fixtures::log_texts().empty());
        // Pending is set and the due time cleared just as after a successful send, so the policy
        // does not try again in each following frame.
        EXPECT_TRUE(p.intent().pending);
        EXPECT_FALSE(p.intent().resubmit_at);
        EXPECT_EQ(p.intent().credentials, (Credentials{"hero", "pw"}));
        EXPECT_FALSE(p.dialog().kind);
    }
}

}  // namespace
}  // namespace quarnel_app::login
