// The pet bar's place in the application: its state written by the pet spell list and the pet
// mode, the pet's refusals and voice cues, the bar feed with its cooldown events, the "pet" unit
// feed, the pet menu, the presses and orders served by the script calls, and the pet requests the
// interface queued.
//
// Files:
//   bar (game floor)  the bar state and the packed action word
//   unit    the pet's and the player's fields and the usability of the pet's actions
//   feed    the slot views, the bar feed and the cooldown events
//   drain   presses and orders, autocast toggles, stop-attack calls, placements, the old-target clear
//   unit_feed  the "pet" unit view and the pet's own events
//   menu    the abandon and rename permissions and the abandon, dismiss and rename verbs
//   net     the pet spell list, pet mode, refusal, voice-cue and session-end handlers
//   plugin  this plug-in
// Systems: Update in UnitFeed pet_stop_on_old_target_clear (before the spell feature's
// feed_targeting_to_vm) → feed_pet_bar (after PetSnapshot,
// before CooldownEvents), fire_pet_cooldown_events (after CooldownEvents), feed_pet_unit (after
// PetSnapshot), feed_pet_menu; drain_pet_actions after UiInput and the script calls (TargetUpdate);
// drain_pet_menu after UiInput.
#pragma once

#include <string>

#include "engine/app/app.hpp"
#include "engine/app/plugin.hpp"

namespace quarnel_app::ui_pet {

struct UiPetPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::ui_pet::UiPetPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::ui_pet
