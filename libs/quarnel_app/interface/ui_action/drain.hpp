// What follows from the player's use of the action bars and the attack commands: the bar edits the
// interface queued, the openings a world click chose for a locked game object, and the attack press
// (the interface's attack call and the attack-nearest request), which refuses when the player cannot
// attack, picks the target and starts or stops the melee swing on it.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/ecs/system_param.hpp"
#include "quarnel_app/game/creature_anim/auto_attack.hpp"
#include "quarnel_app/game/creature_anim/types.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/target/scan.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/interface/ui_action/errors.hpp"

namespace quarnel_ui::script {
class UiScript;
}
namespace quarnel_app::net {
struct NetCommands;
}

namespace quarnel_app::ui_action {

struct PlayerActions;

// The button index an interface action slot addresses (slot 0 reads as slot 1); none above 255.
[[nodiscard]] std::optional<uint8_t> button_of_slot(uint32_t slot);

// Applies the bar edits the interface queued, in order: a packed action stores the button, 0 clears
// it; each edit flags the bar changed and goes to the server as SetActionButton. Slots past the last
// button are ignored.
void drain_action_sets(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> vm,
                       engine::ResMut<PlayerActions> actions,
                       engine::ResMut<::quarnel_app::net::NetCommands> commands);

// Exclusive: carries out this frame's openings of locked game objects, each spell through the cast
// ladder at the object and each key as an item use on it (with the binding check). Keys need the
// interface; without it they are dropped. The queue is left empty.
void drain_go_openers(engine::World& world);

// The attack press, with what it reads and what it moves.
struct AttackPress {
    engine::Query<engine::Opt<const ::quarnel_app::net::ObjectStore>, engine::Opt<const ::quarnel_app::net::Guid>,
                  engine::Opt<const creature_anim::Engaged>, engine::With<::quarnel_app::net::SelfPlayer>>
        me;
    target::AttackPick pick;
    target::scan::TargetScan scan;
    engine::ResMut<target::Selection> selection;
    creature_anim::AttackSeam seam;
    engine::ResMut<UiErrorKeys> errors;
    using bundle = engine::Bundle<decltype(me), decltype(pick), decltype(scan), decltype(selection), decltype(seam),
                                  decltype(errors)>;

    // Refuses by the player's own state (the line is queued), else picks the target (the selection
    // when it may be attacked, else the nearest enemy) and starts the swing at it, or stops the swing
    // already on it.
    void attack_target();
};

// One attack press as a system of its own, for the exclusive callers that run it once (the action
// button press of the melee attack spell).
void press_attack(AttackPress press);

// Any number of attack-nearest requests in a frame make one press, and only while nothing is
// selected; the requests are consumed either way.
void attack_nearest_probe(engine::MessageReader<target::AttackNearestRequest> requests, AttackPress press);

}  // namespace quarnel_app::ui_action
