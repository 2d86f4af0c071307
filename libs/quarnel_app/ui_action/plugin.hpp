// The action-bar module's plug-in: the player's action buttons and known spells, the spell table and
// the spell-mechanic names loaded at start-up, the spells the player knows for the corpse and pet
// clicks, the rank normalisation of spell buttons, and the module's message queues and handlers.
//
// Files:
//   errors             the interface's error and information channel and its five queues
//   go_opener_casts    the queued ways to open a clicked locked game object
//   learned_abilities  the skinning, insignia and feed-pet spells and their tracking system
//   player_actions     the action buttons and the known spells
//   ranks              the rank normalisation of spell buttons
//   spells             the spell table and the spell-mechanic names with their loaders
//   plugin             this plug-in
// Systems, in order: Startup load_spells, load_spell_mechanics (after the asset set); Update in
// UnitFeed normalize_action_ranks → track_learned_abilities; after UiInput (and the targeting
// chain that queues them) drain_go_openers.
#pragma once

#include <string>

#include "engine/app/plugin.hpp"
#include "engine/ecs/label.hpp"

namespace quarnel_app::ui_action {

// An ordering label: the action state feed runs in it, and feeds whose events the cooldown updates
// must follow order themselves before it.
inline const engine::SetLabel CooldownEvents = engine::declare_set("quarnel_app::ui_action::CooldownEvents");

struct UiActionPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::ui_action::UiActionPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::ui_action
