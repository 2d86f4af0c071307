// Starting and stopping the local player's melee auto-attack and cancelling an auto-repeating
// ranged shot, with the client commands they send. Starting also stands the player up and asks
// the driver to draw the melee weapons.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/ecs/commands.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/creature_anim/messages.hpp"
#include "quarnel_app/net/io/writer.hpp"

namespace quarnel_app::creature_anim {

// The melee spell queued for the next swing.
struct QueuedMeleeSpell {
    std::optional<uint32_t> spell;
};
// The auto-repeating spell (a wand or a ranged weapon's shot) while it runs.
struct AutoRepeatActive {
    std::optional<uint32_t> spell;
    bool running = false;
};

void start_attack_local(std::optional<engine::Entity> player, uint64_t target, bool attacking, bool force,
                        AutoRepeatActive& auto_repeat, engine::MessageWriter<SheathRequest>& sheaths,
                        engine::Commands& commands, quarnel_app::net::NetCommands& net);
void stop_attack_local(bool attacking, QueuedMeleeSpell& queued, quarnel_app::net::NetCommands& net);
void toggle_attack_local(std::optional<engine::Entity> player, uint64_t target, bool attacking,
                         QueuedMeleeSpell& queued, AutoRepeatActive& auto_repeat,
                         engine::MessageWriter<SheathRequest>& sheaths, engine::Commands& commands,
                         quarnel_app::net::NetCommands& net);
void cancel_auto_repeat_local(std::optional<engine::Entity> player, AutoRepeatActive& auto_repeat,
                              engine::Commands& commands, quarnel_app::net::NetCommands& net);

}  // namespace quarnel_app::creature_anim
