// The client's top-level state machine: `ClientState` registered with the state the application
// starts in (the login screen for the online client, the world for the arena), the in-world gate
// `InWorldGated`, the world-shown flag that follows the state, and the entry into the world when
// the session reports it. The character screens join this plug-in when they land.
#pragma once

#include <string>

#include "engine/app/plugin.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/state.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/game_plugins.hpp"
#include "quarnel_app/net/messages.hpp"
#include "quarnel_world/schedule.hpp"

namespace quarnel_app::char_select {

// Sets WorldLive to whether the state is InWorld, writing only when the flag changes.
void publish_world_live(engine::Option<engine::Res<engine::State<char_select::ClientState>>> state,
                        engine::ResMut<quarnel_world::schedule::WorldLive> live);

// The oldest unread world entry requests InWorld; later ones wait for the next frames.
void enter_on_connected(engine::MessageReader<net::EnteredWorldMessage> entered,
                        engine::ResMut<engine::NextState<char_select::ClientState>> next);

struct CharSelectPlugin final : engine::Plugin {
    char_select::ClientState initial = char_select::ClientState::Login;

    std::string name() const override { return "quarnel_app::char_select::CharSelectPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::char_select
