// The spell-casting feature's plug-in: the casts in flight, the cooldowns, the modifiers and the
// pick state as resources, the local self-cancel and the feature's per-frame systems, the
// modifiers' reset on entering the world, and the server's spell messages. It registers no messages
// or components, and inserts only its own fifteen resources: the bars, queues and messages its
// handlers write (cast bar, pet bar, action bar, auras, spell book, loot, combat text, creature
// animation) come from the plug-ins that own them, which a program installs beside this one.
//
// Files:
//   plugin                     this plug-in
//   inflight                   the casts in flight: the cast sent, the next swing, the channel, auto-repeat
//   cast_send                  every cast's one path to the server, behind its ladder of local refusals
//   cast_target                which target a cast takes, from its spell's target kinds and the selection
//   group_relation             the player's group and a unit's controller, as the target rules read them
//   usable                     whether a spell could be cast now: its cost, the player's purse, its weapon
//   validator                  the range check of a cast bound to a unit
//   range_units                what the range rule knows of one unit
//   targeting                  the spell waiting for its target and the commits a click turns in
//   targeting_corpse, targeting_cursor, targeting_item, targeting_world
//                              corpse picks, the ground point's range, item picks and world clicks
//   skill_snapshot             the player's skill slots and the skill lines that changed between readings
//   net                        the server-event handlers and the parameters they share
//   net_lifecycle              starts, results, others' failures, delays, channels, auto-repeat's cancel
//   net_go                     spell-goes and chain targets
//   net_book                   the spell book, the action-bar slots and the learning messages
//   net_cooldowns              the cooldown, aura-duration and spell-modifier messages
//   net_detail                 what the handlers share inside the feature: the log target, the cast trace
//   cooldowns (session floor)  every cooldown of the player or the pet, started here, adjusted by the server
//   mods (session floor)       the player's flat and percentage spell modifiers
#pragma once

#include <string>

#include "engine/app/plugin.hpp"
#include "engine/ecs/label.hpp"

namespace quarnel_app::spell {

// Holds the local self-cancel, which runs with the unit feeds; the cast bar's feed follows it, so a
// cast cancelled in a frame is off the bar when the bar is fed.
inline const engine::SetLabel LocalCancel = engine::declare_set("quarnel_app::spell::LocalCancel");

struct SpellPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::spell::SpellPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::spell
