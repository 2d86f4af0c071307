/*
 * Turns attack requests into client commands and local state changes. Starting a melee attack ends
 * an auto-repeating shot through drop_ranged, and stopping one also cancels the queued melee
 * spell. The free functions take the caller's view of whether an attack is running, and AttackSeam
 * supplies them with its resources.
 */
#include "quarnel_app/game/creature_anim/auto_attack.hpp"

#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/creature_anim/types.hpp"
#include "quarnel_app/game/player/plugin.hpp"
#include "quarnel_app/game/ui_loot/close.hpp"

namespace quarnel_app::creature_anim {

namespace {

using quarnel_app::net::ClientCommand;
using quarnel_app::net::ClientCommandKind;
const engine::log::Target kLog{"quarnel_app::creature_anim"};

// The spell is cleared and the cancel command sent even without a player; just the removal of the
// ranged components needs one, and it waits until the commands are applied.
void drop_ranged(std::optional<engine::Entity> player, AutoRepeatActive& auto_repeat, engine::Commands& commands,
                 quarnel_app::net::NetCommands& net) {
    auto_repeat.spell.reset();
    if (player) {
        // A player gone by the time the commands apply is only warned about.
        auto e = commands.entity(*player);
        e.remove<AutoRepeatArmed>();
        e.remove<RangedHold>();
        e.remove<NockedAmmo>();
        e.remove<NockLatch>();
    }
    (void)net.send(ClientCommand::make<ClientCommandKind::CancelAutoRepeat>());
}

}  // namespace

// With `attacking` set and `force` not, no second swing command goes out, but the unit still
// stands up, draws its weapons and loses its repeating shot.
void start_attack_local(std::optional<engine::Entity> player, uint64_t target, bool attacking, bool force,
                        AutoRepeatActive& auto_repeat, engine::MessageWriter<SheathRequest>& sheaths,
                        engine::Commands& commands, quarnel_app::net::NetCommands& net) {
    commands.write(player::StandStateRequest{0});
    if (force || !attacking) (void)net.send(ClientCommand::make<ClientCommandKind::AttackSwing>(target));
    if (player) sheaths.write(SheathRequest{*player, 1, false});
    if (auto_repeat.spell) drop_ranged(player, auto_repeat, commands, net);
}

// The queued spell's id goes into the cancel command, so it is reset after the send.
void stop_attack_local(bool attacking, QueuedMeleeSpell& queued, quarnel_app::net::NetCommands& net) {
    if (!attacking) return;
    (void)net.send(ClientCommand::make<ClientCommandKind::AttackStop>());
    if (queued.spell) {
        (void)net.send(ClientCommand::make<ClientCommandKind::CancelCast>(*queued.spell));
        queued.spell.reset();
    }
}

void toggle_attack_local(std::optional<engine::Entity> player, uint64_t target, bool attacking,
                         QueuedMeleeSpell& queued, AutoRepeatActive& auto_repeat,
                         engine::MessageWriter<SheathRequest>& sheaths, engine::Commands& commands,
                         quarnel_app::net::NetCommands& net) {
    if (!attacking)
        start_attack_local(player, target, false, false, auto_repeat, sheaths, commands, net);
    else
        stop_attack_local(true, queued, net);
}

// With no shot repeating, nothing is sent and no component is touched.
void cancel_auto_repeat_local(std::optional<engine::Entity> player, AutoRepeatActive& auto_repeat,
                              engine::Commands& commands, quarnel_app::net::NetCommands& net) {
    if (auto_repeat.spell) drop_ranged(player, auto_repeat, commands, net);
}

void AttackSeam::start(uint64_t target, bool attacking, bool force) {
    const auto player = players.single();
    if (!player) return;
    start_attack_local(std::get<0>(*player), target, attacking, force, auto_repeat.edit(), sheaths, commands,
                       net.edit());
}

// The test comes before the edit() calls, so an idle stop touches neither resource.
void AttackSeam::stop(bool attacking) {
    if (attacking) stop_attack_local(true, queued.edit(), net.edit());
}

// Loot is read through get() first and opened for editing once the guid has matched.
void AttackSeam::close_loot_on(uint64_t guid) {
    if (!loot.get().open_on(guid)) return;
    engine::log::debug(kLog, "target: the selection teardown closes the loot on {:#x}", guid);
    (void)ui_loot::close_interaction(loot.edit(), latch.edit(), &net.edit());
}

}  // namespace quarnel_app::creature_anim
