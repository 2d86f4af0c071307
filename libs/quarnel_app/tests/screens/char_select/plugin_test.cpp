#include "quarnel_app/screens/char_select/plugin.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "engine/app/app.hpp"
#include "engine/core/env.hpp"
#include "engine/core/time.hpp"
#include "quarnel_app/session/char_select/roster.hpp"
#include "quarnel_app/screens/glue/dialog.hpp"
#include "quarnel_app/screens/glue_strings.hpp"
#include "quarnel_world/schedule.hpp"

namespace quarnel_app::char_select {
namespace {

using char_select::ClientState;

struct Runs {
    int n = 0;
};

void gated(engine::ResMut<Runs> runs) { runs->n += 1; }

// Messages that the session writes during a frame, in the network stage, as it does in the client.
struct Arrivals {
    std::vector<std::function<void(engine::World&)>> writes;
};
void deliver_arrivals(engine::World& world) {
    for (auto& write : std::exchange(world.res_mut<Arrivals>()->writes, {})) write(world);
}

struct States {
    engine::App app;
    explicit States(ClientState initial) {
        app.add_plugin(quarnel_world::schedule::SchedulePlugin{});
        CharSelectPlugin p;
        p.initial = initial;
        app.add_plugin(p);
        app.init_resource<Runs>();
        app.init_resource<Arrivals>();
        app.add_systems(engine::Update, engine::system<&deliver_arrivals>("t::deliver_arrivals")
                                            .in_set(quarnel_world::schedule::WorldStage::Net));
        app.add_systems(engine::Update, engine::system<&gated>("t::gated").in_set(char_select::InWorldGated));
    }
    bool live() { return app.world().res<quarnel_world::schedule::WorldLive>()->live; }
    int runs() { return app.world().res<Runs>()->n; }
    ClientState state() { return app.world().res<engine::State<ClientState>>()->current; }
    std::optional<ClientState> requested() { return app.world().res<engine::NextState<ClientState>>()->pending; }
    Roster& roster() { return *app.world().res_mut<Roster>(); }
    // A frame in which the state's request of the frame before takes effect.
    void go(ClientState s) {
        app.world().res_mut<engine::NextState<ClientState>>()->set(s);
        app.update();
    }
};

// The world counts as shown exactly while the client is in it, and the in-world systems run only then.
TEST(CharSelect, TheWorldIsLiveAndTheGateOpenOnlyInWorld) {
    States login(ClientState::Login);
    login.app.update();
    login.app.update();
    EXPECT_FALSE(login.live());
    EXPECT_EQ(login.runs(), 0);
    // The session's world entry takes the client in, one entry per frame.
    login.app.world().write(net::EnteredWorldMessage{});
    login.app.update();
    login.app.update();
    EXPECT_EQ(login.app.world().res<engine::State<ClientState>>()->current, ClientState::InWorld);
    EXPECT_TRUE(login.live());
    EXPECT_GE(login.runs(), 1);

    States arena(ClientState::InWorld);
    arena.app.update();
    EXPECT_TRUE(arena.live());
    EXPECT_EQ(arena.runs(), 1);
    // A quiet frame leaves the flag unwritten.
    const auto written = arena.app.world().res_changed_tick<quarnel_world::schedule::WorldLive>();
    arena.app.update();
    EXPECT_EQ(arena.app.world().res_changed_tick<quarnel_world::schedule::WorldLive>(), written);
}

// The messages of one frame, applied in the order of the chain (entry, logout, refusal, disconnect):
// the last request wins, and a return drops the login in flight.
TEST(CharSelect, TheMessagesOfOneFrameMoveTheClientInChainOrder) {
    struct Case {
        const char* what;
        ClientState from;
        std::function<void(engine::World&)> write;
        ClientState to;
        bool pending_kept;
    };
    const Case cases[] = {
        {"entry and logout", ClientState::Login,
         [](engine::World& w) {
             w.write(net::LoggedOutMessage{});
             w.write(net::EnteredWorldMessage{});
         },
         ClientState::CharSelect, false},
        {"refusal in the world", ClientState::InWorld,
         [](engine::World& w) { w.write(net::CharacterLoginFailedMessage{5}); }, ClientState::CharSelect, false},
        {"refusal and dialog disconnect", ClientState::InWorld,
         [](engine::World& w) {
             w.write(net::CharacterLoginFailedMessage{1});
             w.write(net::DisconnectedMessage{"gone", true, true});
         },
         ClientState::Login, false},
        {"quiet disconnect", ClientState::CharSelect,
         [](engine::World& w) { w.write(net::DisconnectedMessage{"gone", true, false}); }, ClientState::CharSelect,
         true},
        {"quiet, then dialog disconnect", ClientState::InWorld,
         [](engine::World& w) {
             w.write(net::DisconnectedMessage{"gone", false, false});
             w.write(net::DisconnectedMessage{"gone", true, true});
         },
         ClientState::Login, false},
    };
    for (const Case& c : cases) {
        States t(c.from);
        t.app.update();
        t.roster().pending = 42;
        c.write(t.app.world());
        t.app.update();
        t.app.update();
        EXPECT_EQ(t.state(), c.to) << c.what;
        EXPECT_EQ(t.roster().pending.has_value(), c.pending_kept) << c.what;
    }
}

// Only the first disconnection that asks for the dialog is read in a frame; the next waits a frame.
TEST(CharSelect, ASecondDialogDisconnectIsReadTheFrameAfter) {
    States t(ClientState::CharSelect);
    t.app.update();
    t.app.world().res_mut<Arrivals>()->writes.push_back([](engine::World& w) {
        w.write(net::DisconnectedMessage{"one", true, true});
        w.write(net::DisconnectedMessage{"two", true, true});
    });
    t.app.update();
    EXPECT_EQ(t.requested(), ClientState::Login);
    t.roster().pending = 42;
    t.app.update();
    EXPECT_EQ(t.state(), ClientState::Login);
    EXPECT_EQ(t.requested(), ClientState::Login);
    EXPECT_EQ(t.roster().pending, std::nullopt);
    t.app.update();
    EXPECT_EQ(t.requested(), std::nullopt);
}

TEST(CharSelect, ARefusedLoginShowsTheLastRefusalsText) {
    struct Case {
        std::vector<uint8_t> codes;
        bool glue;  // the glue strings hold CHAR_LOGIN_NO_CHARACTER and CHAR_LOGIN_FAILED
        const char* text;
    };
    const Case cases[] = {
        {{1, 5}, false, "Character not found"},
        {{5, 1}, false, "World server is down"},
        {{2}, false, "A character with that name already exists"},
        {{3}, false, "No instance servers are available"},
        {{4}, false, "Login for that race, class, or character is currently disabled."},
        {{6}, false, "Your character is currently locked as part of the paid character transfer process."},
        {{0}, false, "Login failed"},
        {{7}, false, "Login failed"},
        {{255}, false, "Login failed"},
        {{5}, true, "Kein Charakter"},
        {{7}, true, "Fehlgeschlagen"},
        {{1}, true, "World server is down"},  // a key the strings lack falls back
    };
    for (const Case& c : cases) {
        States t(ClientState::InWorld);
        t.app.world().insert_resource(glue::dialog::GlueDialog{});
        if (c.glue) {
            glue_strings::GlueStrings strings;
            strings.texts = {{"CHAR_LOGIN_NO_CHARACTER", "Kein Charakter"},
                             {"CHAR_LOGIN_FAILED", "Fehlgeschlagen"},
                             {"char_login_no_world", "lower-case keys do not count"}};
            t.app.world().insert_resource(std::move(strings));
        }
        t.app.update();
        t.roster().pending = 42;
        for (uint8_t code : c.codes) t.app.world().write(net::CharacterLoginFailedMessage{code});
        t.app.update();
        const auto* dialog = t.app.world().res<glue::dialog::GlueDialog>();
        EXPECT_EQ(dialog->kind, glue::dialog::GlueDialogKind::Error) << c.text;
        EXPECT_EQ(dialog->text, c.text);
        EXPECT_EQ(t.roster().pending, std::nullopt);
        EXPECT_EQ(t.requested(), ClientState::CharSelect);
    }
    // Without the dialog (the arena has no glue screens) the client still returns to the list.
    States arena(ClientState::InWorld);
    arena.app.update();
    arena.app.world().write(net::CharacterLoginFailedMessage{1});
    arena.app.update();
    arena.app.update();
    EXPECT_EQ(arena.state(), ClientState::CharSelect);
}

// Every entry into the character list stamps its own time; the stamp lives only while there; and
// the world flag is not rewritten by moves that do not cross into or out of the world.
TEST(CharSelect, EachEntryIntoTheListStampsItsTime) {
    States t(ClientState::Login);
    t.app.world().insert_resource(engine::FrameTime{});
    const auto clock_to = [&](double secs) {
        t.app.world().res_mut<engine::FrameTime>()->advance_to(engine::duration_from_secs(secs));
    };
    const auto stamp = [&]() -> std::optional<float> {
        const auto* at = t.app.world().res<CharSelectEnteredAt>();
        return at ? std::optional<float>(at->secs) : std::nullopt;
    };
    t.app.update();
    const auto live_written = t.app.world().res_changed_tick<quarnel_world::schedule::WorldLive>();
    EXPECT_EQ(stamp(), std::nullopt);
    clock_to(1.5);
    t.go(ClientState::CharSelect);
    EXPECT_EQ(stamp(), 1.5f);
    clock_to(4.0);
    t.go(ClientState::CharCreate);
    EXPECT_EQ(stamp(), std::nullopt);
    clock_to(9.25);
    t.go(ClientState::CharSelect);
    EXPECT_EQ(stamp(), 9.25f);
    EXPECT_EQ(t.app.world().res_changed_tick<quarnel_world::schedule::WorldLive>(), live_written);
    EXPECT_FALSE(t.live());
}

}  // namespace
}  // namespace quarnel_app::char_select
