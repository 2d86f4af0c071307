/*
 * Registers the swing-refusal message, resources and systems with the app, so that refusals
 * received in the network stage reach the error queue before the unit feeds run.
 */
#include "quarnel_app/game/swing_refusal/plugin.hpp"

#include "engine/app/app.hpp"
#include "engine/ecs/state.hpp"
#include "quarnel_app/session/char_select/state.hpp"
#include "quarnel_app/game/swing_refusal/swing_refusal.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_world/schedule.hpp"

namespace quarnel_app::swing_refusal {

void SwingRefusalPlugin::build(engine::App& app) {
    namespace WorldStage = quarnel_world::schedule::WorldStage;
    // The check lets the message type be registered elsewhere first without a second registration
    // here.
    if (!app.world().has_resource<engine::Messages<SwingRefusalEdge>>()) app.add_message<SwingRefusalEdge>();
    app.world().insert_resource(SwingRefusal{});
    app.world().init_resource<UiErrorKeys>();
    // Chained because the second system reads the due time the first one sets; a refusal can then
    // be shown in the frame it arrives.
    app.add_systems(engine::Update,
                    engine::group(engine::system<&apply_swing_refusals>("quarnel_app::swing_refusal::apply_swing_refusals"),
                                  engine::system<&show_swing_refusal>("quarnel_app::swing_refusal::show_swing_refusal"))
                        .chain()
                        .after(WorldStage::Net)
                        .before(UnitFeed));
    app.add_systems(engine::OnEnter(char_select::ClientState::InWorld),
                    engine::system<&on_world_enter>("quarnel_app::swing_refusal::on_world_enter"));
}

}  // namespace quarnel_app::swing_refusal
