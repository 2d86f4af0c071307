// The action-bar module's plug-in: the player's action buttons and known spells, the spell table and
// the spell-mechanic names loaded at start-up, the spells the player knows for the corpse and pet
// clicks, the rank normalisation of spell buttons, and the message queues every interface module
// posts through, with the mount-result handler that fills one and the action bar feed that shows
// them.
//
// Files:
//   errors                          the interface's error and information channel, which shows the queues
//   error_queues (session floor)    the five queues that server events and the game's checks fill
//   ui_error (session floor)        one interface line to post: its catalogue key and its arguments
//   fail_lines                      what each queued error becomes, and the drain of the six queues
//   attack_icons                    the weapon icons of the Attack and Shoot actions, and active toggles
//   drain                           the bar edits, the game-object openings and the attack press
//   drop_item                       an item dropped from the cursor on a unit (the pet's food)
//   feed                            the action bar feed: the queued errors, the slot views and the bonus bar
//   go_opener_casts (game floor)    the queued ways to open a clicked locked game object
//   learned_abilities (game floor)  the skinning, insignia and feed-pet spells and their tracking system
//   net                             the mount-result handler
//   player_actions (game floor)     the action buttons and the known spells
//   ranks                           the rank normalisation of spell buttons
//   refusals (game floor)           the attack and reagent checks decided on the client, and their texts
//   spells (session floor)          the spell table and the spell-mechanic names with their loaders
//   plugin                          this plug-in
// Systems, in order: Startup load_spells, load_spell_mechanics (after the asset set); Update in
// UnitFeed normalize_action_ranks → feed_actions → track_learned_abilities; after UiInput
// drain_action_sets, and (after the targeting chain too) drain_go_openers. The
// targeting chain runs attack_nearest_probe and drop_item_on_unit in its own slots.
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
