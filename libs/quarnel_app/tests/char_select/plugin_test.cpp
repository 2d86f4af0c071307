#include "quarnel_app/char_select/plugin.hpp"

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "quarnel_world/schedule.hpp"

namespace quarnel_app::char_select {
namespace {

using char_select::ClientState;

struct Runs {
    int n = 0;
};

void gated(engine::ResMut<Runs> runs) { runs->n += 1; }

struct States {
    engine::App app;
    explicit States(ClientState initial) {
        app.add_plugin(quarnel_world::schedule::SchedulePlugin{});
        CharSelectPlugin p;
        p.initial = initial;
        app.add_plugin(p);
        app.init_resource<Runs>();
        app.add_systems(engine::Update, engine::system<&gated>("t::gated").in_set(char_select::InWorldGated));
    }
    bool live() { return app.world().res<quarnel_world::schedule::WorldLive>()->live; }
    int runs() { return app.world().res<Runs>()->n; }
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

}  // namespace
}  // namespace quarnel_app::char_select
