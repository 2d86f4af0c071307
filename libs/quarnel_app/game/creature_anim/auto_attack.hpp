// Starting and stopping the local player's melee auto-attack and cancelling an auto-repeating
// ranged shot, with the client commands they send. Starting also stands the player up and asks
// the driver to draw the melee weapons. AttackSeam bundles what the callers need, and also closes
// the loot window of a selection that is torn down.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/ecs/commands.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/spell/inflight.hpp"
#include "quarnel_app/game/ui_loot/state.hpp"

namespace quarnel_app::creature_anim {

using spell::inflight::AutoRepeatActive;
using spell::inflight::QueuedMeleeSpell;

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

// The system parameter of the attack's callers.
struct AttackSeam {
    engine::ResMut<quarnel_app::net::NetCommands> net;
    engine::ResMut<QueuedMeleeSpell> queued;
    engine::ResMut<AutoRepeatActive> auto_repeat;
    engine::MessageWriter<SheathRequest> sheaths;
    engine::Commands& commands;
    engine::Query<engine::Entity, engine::With<quarnel_app::net::SelfPlayer>> players;
    engine::ResMut<ui_loot::LootState> loot;
    engine::ResMut<ui_loot::LootLatch> latch;

    // Starts only when there is exactly one local player.
    void start(uint64_t target, bool attacking, bool force);
    void stop(bool attacking);
    // Releases the loot window when it is open on `guid`; anything else is left alone.
    void close_loot_on(uint64_t guid);
};

}  // namespace quarnel_app::creature_anim

template <>
struct engine::Param<quarnel_app::creature_anim::AttackSeam> : engine::ParamDefaults {
    static constexpr bool deferred = true, read_only = false;
    using State = engine::Param<engine::Commands>::State;

    static std::optional<std::string> validate(State&, World& w) {
        namespace ca = quarnel_app::creature_anim;
        namespace loot = quarnel_app::ui_loot;
        ParamDefaults::State none;
        typename Param<MessageWriter<ca::SheathRequest>>::State writer;
        for (auto why : {Param<ResMut<quarnel_app::net::NetCommands>>::validate(none, w),
                         Param<ResMut<ca::QueuedMeleeSpell>>::validate(none, w),
                         Param<ResMut<ca::AutoRepeatActive>>::validate(none, w),
                         Param<MessageWriter<ca::SheathRequest>>::validate(writer, w),
                         Param<ResMut<loot::LootState>>::validate(none, w),
                         Param<ResMut<loot::LootLatch>>::validate(none, w)})
            if (why) return why;
        return std::nullopt;
    }
    static quarnel_app::creature_anim::AttackSeam fetch(State& s, World& w, const param_detail::Ctx& c) {
        namespace ca = quarnel_app::creature_anim;
        namespace loot = quarnel_app::ui_loot;
        ParamDefaults::State none;
        typename Param<MessageWriter<ca::SheathRequest>>::State writer;
        return {Param<ResMut<quarnel_app::net::NetCommands>>::fetch(none, w, c),
                Param<ResMut<ca::QueuedMeleeSpell>>::fetch(none, w, c),
                Param<ResMut<ca::AutoRepeatActive>>::fetch(none, w, c),
                Param<MessageWriter<ca::SheathRequest>>::fetch(writer, w, c),
                Param<Commands>::fetch(s, w, c),
                Query<Entity, With<quarnel_app::net::SelfPlayer>>(w, c.last_run, c.this_run),
                Param<ResMut<loot::LootState>>::fetch(none, w, c),
                Param<ResMut<loot::LootLatch>>::fetch(none, w, c)};
    }
    static void apply(State& s, World& w) { Param<Commands>::apply(s, w); }
};
