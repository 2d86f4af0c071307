// The login screen's road against a logon server on loopback: the account typed into the form and
// submitted with Enter reaches the realm list; a wrong password comes back as the server's refusal
// in the error dialog, and so does the proof of an account that asks for a PIN; a driven logon
// shows its status like a typed one, an automatic one none, and the exit ends the read it waits in.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "engine/app/app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/render/image.hpp"
#include "engine/core/env.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/ui/plugin.hpp"
#include "quarnel_app/screens/glue.hpp"
#include "quarnel_app/screens/login/fail_text.hpp"
#include "quarnel_app/screens/login/flow.hpp"
#include "quarnel_app/screens/login/plugin.hpp"
#include "quarnel_app/session/net/io/session.hpp"
#include "quarnel_app/session/net/plugin.hpp"
#include "quarnel_app/tests/screens/login/sent_requests.hpp"
#include "quarnel_app/tests/screens/road_world.hpp"
#include "quarnel_protocol/error.hpp"
#include "quarnel_protocol/tests/fake_servers.hpp"
#include "tests/fixtures/logon_packets.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"

namespace quarnel_app::login {
namespace {

using namespace std::chrono_literals;
using char_select::ClientState;
using engine::platform::KeyCode;
using glue::dialog::GlueDialog;
using glue::dialog::GlueDialogKind;
using quarnel_protocol::testing::FakeLogonServer;
using quarnel_protocol::testing::Peer;

// The logon server's refusal of a proof: the challenge answered, then the result 4 (unknown account
// or wrong password).
// The challenge answered (asking for a PIN when `security_flags` say so), then the proof refused
// with result 4. `pinless_proof` tells whether the proof came with security flags 0.
bool refuse_the_proof(quarnel_protocol::testing::LogonAccount& account, Peer& p, uint8_t security_flags = 0,
                      std::atomic<bool>* pinless_proof = nullptr) {
    auto head = p.read(4);
    if (!head || !p.read((*head)[2] | ((*head)[3] << 8))) return false;
    quarnel_fixtures::ChallengeReplyFields f;
    f.server_public_key = account.srp.public_key;
    f.salt = account.salt;
    f.security_flags = security_flags;
    if (!p.write(quarnel_fixtures::logon_challenge_reply(f))) return false;
    auto proof = p.read(75);
    if (!proof) return false;
    if (pinless_proof) *pinless_proof = proof->back() == 0;
    (void)p.write(quarnel_fixtures::logon_proof_reply({}, 4));
    return false;
}

// The challenge read, then no reply at all (the client waits in its read until it goes away).
bool answer_the_challenge(Peer& p, std::atomic<bool>& challenged) {
    auto head = p.read(4);
    if (!head || !p.read((*head)[2] | ((*head)[3] << 8))) return false;
    challenged = true;
    (void)p.closed_by_client();
    return false;
}

// What the logon server does with a connection.
enum class Server : uint8_t { Admit, Refuse, AskPin, Silent };

// The login plug-in with the network's threads, dialling a logon server on loopback that admits
// "acc" with "pw" and names one realm, refuses every proof, asks for a PIN or never answers.
struct LoginRoad {
    quarnel_app_test::TempDir home;
    engine::env::ScopedEnv env;
    quarnel_protocol::testing::LogonAccount account{"acc", "pw"};
    Server server = Server::Admit;
    std::atomic<bool> challenged{false};
    std::atomic<bool> pinless_proof{false};
    FakeLogonServer logon{[this](std::unique_ptr<Peer>& peer, int) {
        switch (server) {
            case Server::Refuse: return refuse_the_proof(account, *peer);
            case Server::AskPin: return refuse_the_proof(account, *peer, 0x01, &pinless_proof);
            case Server::Silent: return answer_the_challenge(*peer, challenged);
            case Server::Admit: break;
        }
        (void)account.serve(*peer, {{0, 0, "Test", "127.0.0.1:1", 1.0f, 1, 1, 1}});
        return false;
    }};
    engine::App app;
    engine::World& w = app.world();
    size_t realm_lists = 0;
    std::vector<net::LoginFailedMessage> failures;

    // `vars` beside the per-user folder; every logon read waits at most `logon_timeout`.
    explicit LoginRoad(Server behaviour, std::vector<std::pair<std::string, std::string>> vars = {},
                       std::chrono::milliseconds logon_timeout = 3s)
        : env(with_home(std::move(vars), home.str())), server(behaviour) {
        auto options = road_test::short_timeouts();
        options.backend = [logon_timeout] {
            quarnel_protocol::LogonOptions l;
            l.read_timeout = logon_timeout;
            quarnel_protocol::world::session::SessionOptions s;
            s.read_timeout = 3s;
            s.operation_deadline = 3s;
            return net::io::protocol_backend(l, s);
        };
        app.add_plugin(net::NetPlugin(true, std::move(options)));
        app.add_plugin(engine::HierarchyPlugin{}).add_plugin(glue::GluePlugin{});
        engine::install_node_hooks(w);
        w.insert_resource(engine::platform::InputState{});
        w.insert_resource(engine::FrameTime{});
        w.init_resource<engine::Assets<engine::Image>>();  // the login screen loads its art into it
        w.insert_resource(realm_select::Realms{});
        w.insert_resource(realmlist::Realmlist{fmt::format("127.0.0.1:{}", logon.port()), false});
        app.init_state(ClientState::Login);
        app.add_plugin(LoginPlugin{});
        app.add_systems(engine::Last, engine::system("collect", [this](engine::MessageReader<net::RealmListMessage> lists,
                                                                       engine::MessageReader<net::LoginFailedMessage> failed) {
                            realm_lists += lists.read().size();
                            for (const auto* m : failed.read()) failures.push_back(*m);
                        }));
        app.update();
    }
    void frame(std::vector<KeyCode> keys = {}) {
        auto& input = w.res_mut<engine::platform::InputState>()->keys;
        input.release_all();
        input.clear();
        for (KeyCode k : keys) input.press(k);
        app.update();
    }
    void type(KeyCode code, std::optional<std::string> text = std::nullopt) {
        w.write(login_requests::key_press(code, std::move(text)));
        frame();
    }
    void type_text(std::string_view text) {
        for (const char c : text) type(KeyCode(int(KeyCode::KeyA) + (c - 'a')), std::string(1, c));
    }
    template <class F>
    bool frames_until(F done) {
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (!done() && std::chrono::steady_clock::now() < end) {
            frame();
            std::this_thread::sleep_for(5ms);
        }
        return done();
    }
    static std::vector<std::pair<std::string, std::string>> with_home(std::vector<std::pair<std::string, std::string>> vars,
                                                                      std::string home) {
        vars.emplace_back("QUARNEL_HOME", std::move(home));
        return vars;
    }
    const GlueDialog& dialog() { return *w.res<GlueDialog>(); }
    // The account and password typed, Tab between them, then Enter.
    void log_on(std::string_view password) {
        type_text("acc");
        type(KeyCode::Tab);
        type_text(password);
        frame({KeyCode::Enter});
    }
};

TEST(LoginRoad, TheTypedAccountReachesTheRealmList) {
    LoginRoad road(Server::Admit);
    road.log_on("pw");
    EXPECT_EQ(road.w.res<LoginForm>()->password.text, "");
    EXPECT_TRUE(road.w.res<LoginIntent>()->pending);
    ASSERT_TRUE(road.frames_until([&] { return road.realm_lists > 0 || !road.failures.empty(); }));
    EXPECT_EQ(road.realm_lists, 1u);
    EXPECT_TRUE(road.failures.empty());
    EXPECT_NE(road.dialog().kind, GlueDialogKind::Error) << road.dialog().text;
    EXPECT_TRUE(road.account.proof_matched);
}

TEST(LoginRoad, AWrongPasswordShowsTheServersRefusal) {
    LoginRoad road(Server::Refuse);
    road.log_on("wrong");
    ASSERT_TRUE(road.frames_until([&] { return !road.failures.empty(); }));
    road.frame();
    const auto& failed = road.failures.at(0).failed;
    ASSERT_TRUE(failed.refusal) << failed.text;
    EXPECT_EQ(failed.refusal->server, quarnel_protocol::events::LoginRefusal::Server::Logon);
    EXPECT_EQ(road.dialog().kind, GlueDialogKind::Error);
    EXPECT_EQ(road.dialog().text, fail_text(nullptr, FailKind::Logon, failed.refusal->result, std::nullopt));
    EXPECT_FALSE(road.w.res<LoginIntent>()->pending);
    EXPECT_FALSE(road.w.res<LoginIntent>()->credentials);
    EXPECT_EQ(road.realm_lists, 0u);
}

// The client reads past the PIN request and sends its proof without a PIN: the server's verdict is
// what the player sees.
TEST(LoginRoad, AnAccountThatAsksForAPinSendsItsProofAndShowsTheServersVerdict) {
    LoginRoad road(Server::AskPin);
    road.log_on("pw");
    ASSERT_TRUE(road.frames_until([&] { return !road.failures.empty(); }));
    road.frame();
    EXPECT_TRUE(road.pinless_proof);
    const auto& failed = road.failures.at(0).failed;
    ASSERT_TRUE(failed.refusal) << failed.text;
    EXPECT_EQ(failed.refusal->server, quarnel_protocol::events::LoginRefusal::Server::Logon);
    EXPECT_FALSE(failed.terminal);
    EXPECT_EQ(road.dialog().kind, GlueDialogKind::Error);
    EXPECT_EQ(road.dialog().text, fail_text(nullptr, FailKind::Logon, failed.refusal->result, std::nullopt));
}

// The environment's account and the login driver log on by themselves while the server keeps them
// waiting: neither opens a dialog of its own, and the network's stop at the application's release
// ends that wait at once although each read would wait a minute.
TEST(LoginRoad, ADrivenOrAutomaticLogonWaitsAndTheStopEndsItsRead) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> vars;
        std::optional<GlueDialogKind> kind;
        const char* text;
    };
    const Case cases[] = {
        {"the environment's account", {{"QUARNEL_USER", "acc"}, {"QUARNEL_PASS", "pw"}}, std::nullopt, ""},
        {"the login driver", {{"QUARNEL_LOGIN_SMOKE", "acc:pw"}}, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        LoginRoad road(Server::Silent, c.vars, 60s);
        road.w.res_mut<engine::FrameTime>()->advance_to(engine::duration_from_secs(2.5));  // the driver's wait
        ASSERT_TRUE(road.frames_until([&] { return road.challenged.load(); })) << c.what;
        road.frame();
        EXPECT_TRUE(road.w.res<LoginIntent>()->pending) << c.what;
        EXPECT_EQ(road.dialog().kind, c.kind) << c.what;
        EXPECT_EQ(road.dialog().text, c.text) << c.what;
        road.w.write(engine::AppExit::success());
        road.frame();
        EXPECT_TRUE(road.w.res_mut<net::NetRuntime>()->shutdown()) << c.what << ": the logon read did not end at the stop";
        EXPECT_TRUE(road.failures.empty()) << c.what;
    }
}

}  // namespace
}  // namespace quarnel_app::login
