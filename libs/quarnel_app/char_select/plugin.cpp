/*
 * Ties the world schedule to the client state: the live flag is published before the network
 * stage, and a reported world entry is read after it. That entry only requests InWorld through
 * NextState, so the flag turns true in a later run of publish_world_live, once the state itself
 * has changed.
 */
#include "quarnel_app/char_select/plugin.hpp"

#include "engine/app/app.hpp"

namespace quarnel_app::char_select {

using char_select::ClientState;

void publish_world_live(engine::Option<engine::Res<engine::State<ClientState>>> state,
                        engine::ResMut<quarnel_world::schedule::WorldLive> live) {
    // A missing state resource counts as not being in the world.
    const bool in_world = state && (*state)->current == ClientState::InWorld;
    live.set_if_neq(quarnel_world::schedule::WorldLive{in_world});
}

void enter_on_connected(engine::MessageReader<net::EnteredWorldMessage> entered,
                        engine::ResMut<engine::NextState<ClientState>> next) {
    if (entered.next()) next->set(ClientState::InWorld);
}

void CharSelectPlugin::build(engine::App& app) {
    app.init_state(initial);
    app.configure_sets(engine::Update, engine::sets({char_select::InWorldGated}).run_if(engine::in_state(ClientState::InWorld)));
    // A flag that is already in the world keeps its value.
    if (!app.world().has_resource<quarnel_world::schedule::WorldLive>()) app.insert_resource(quarnel_world::schedule::WorldLive{});
    app.add_message<net::EnteredWorldMessage>();
    app.add_systems(engine::Update, engine::system<&publish_world_live>("quarnel_app::char_select::publish_world_live")
                                        .before(quarnel_world::schedule::WorldStage::Net));
    // After Net, so an entry written during that stage is read in the same frame.
    app.add_systems(engine::Update, engine::system<&enter_on_connected>("quarnel_app::char_select::enter_on_connected")
                                        .after(quarnel_world::schedule::WorldStage::Net));
}

}  // namespace quarnel_app::char_select
