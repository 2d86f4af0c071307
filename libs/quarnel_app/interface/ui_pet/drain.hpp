// What the player's use of the pet bar sends: a press of a slot, the pet orders, autocast toggles,
// stop-attack calls and actions placed from the cursor; and the pet called off when the selection
// leaves the unit it was attacking.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/ecs/system_param.hpp"
#include "quarnel_app/game/creature_anim/auto_attack.hpp"
#include "quarnel_app/session/spell/mods.hpp"
#include "quarnel_app/game/target/scan.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/interface/ui_action/errors.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/game/ui_pet/bar.hpp"
#include "quarnel_app/interface/ui_pet/unit.hpp"

namespace quarnel_ui::script {
class UiScript;
}
namespace quarnel_app::net {
struct NetCommands;
}

namespace quarnel_app::ui_pet::drain {

// A press of the pet bar or a pet order, with what it reads and moves. The attack order picks its
// target as the player's attack does; the command channel is the attack seam's.
struct PetPress {
    engine::ResMut<PetBar> bar;
    engine::ResMut<target::Selection> selection;
    PetUnit unit;
    engine::Option<engine::Res<ui_action::Spells>> spells;
    engine::Option<engine::Res<spell::mods::SpellModifiers>> modifiers;
    engine::ResMut<ui_action::UiErrorKeys> errors;
    target::AttackPick pick;
    target::scan::TargetScan scan;
    creature_anim::AttackSeam seam;
    using bundle = engine::Bundle<decltype(bar), decltype(selection), decltype(unit), decltype(spells),
                                  decltype(modifiers), decltype(errors), decltype(pick), decltype(scan), decltype(seam)>;

    // Slot 1 to 10 presses that slot's word; any other slot does nothing.
    void press_slot(uint32_t slot);
    // An order from no slot (slot 0).
    void order(uint32_t word);
    // Refuses an unusable pet; cancels a toggle already on the pet; refuses a spell without a row and
    // an attack without a target; applies the local mode and attack changes, starts the global
    // cooldown of a spell, and sends the word unchanged with the target.
    void press(uint32_t slot, uint32_t word);
};

// One press as a one-shot system, for the script call dispatch: slot 1 to 10 presses that slot, slot 0
// presses `word` itself.
struct PressAsk {
    uint32_t slot = 0;
    uint32_t word = 0;
};
void serve_press(engine::In<PressAsk> ask, PetPress press);

// After the interface input and the script calls: the autocast toggles, stop-attack calls and
// placements the interface queued, in that order. Without a pet everything queued is dropped.
void drain_pet_actions(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> vm, engine::ResMut<PetBar> bar,
                       engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>> commands, PetUnit unit);

// A possessed unit that attacks stops when the selection leaves the unit last selected.
void pet_stop_on_old_target_clear(engine::Option<engine::Res<target::Selection>> selection, engine::ResMut<PetBar> bar,
                                  engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>> commands,
                                  engine::Local<std::optional<uint64_t>> last);

}  // namespace quarnel_app::ui_pet::drain
