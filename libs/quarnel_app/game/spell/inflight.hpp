// The player's casts in flight: the cast travelling to the server, the next-swing spell, the
// channel, the auto-repeating shot and the movement flag that cancels casts forbidding movement;
// the small operations on them and the local self-cancel (a start of movement, or the escape key
// through the interface's stop-casting call).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/ecs/commands.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/game/creature_anim/types.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/game/ui_cast/edges.hpp"

namespace quarnel_app::spell::inflight {

using Clock = std::chrono::steady_clock;
using Instant = Clock::time_point;

// The player's cast travelling to the server. `end` absent: nothing in flight. An unanswered cast
// stops counting once its end passes, without being cleared.
struct PendingCast {
    std::optional<Instant> end;
    uint32_t spell = 0;
    bool blocks = false;

    static constexpr std::chrono::milliseconds kSpellWait{5000};
    static constexpr std::chrono::milliseconds kItemWait{1500};

    void arm(uint32_t spell_id, Instant now, bool blocking) {
        end = now + kSpellWait;
        spell = spell_id;
        blocks = blocking;
    }
    void arm_item(uint32_t spell_id, Instant now) {
        end = now + kItemWait;
        spell = spell_id;
        blocks = true;
    }
    [[nodiscard]] std::optional<uint32_t> current(Instant now) const {
        if (end && blocks && now < *end) return spell;
        return std::nullopt;
    }
    [[nodiscard]] bool holds(uint32_t spell_id) const { return end && spell == spell_id; }
    void clear() { *this = PendingCast{}; }
};

// The melee spell queued for the next swing.
struct QueuedMeleeSpell {
    std::optional<uint32_t> spell;
};

struct Channel {
    uint32_t spell = 0;
    Instant end;
};
struct ActiveChannel {
    std::optional<Channel> channel;
};

// The auto-repeating spell (a wand or a ranged weapon's shot) while it runs.
struct AutoRepeatActive {
    std::optional<uint32_t> spell;
};

// Raised by the control loop in the frame the player starts to move; taken by local_self_cancel at
// the next run of the unit feeds.
struct LocalMoveStart {
    bool raised = false;
};

// What a self-cancel stops.
struct Inflight {
    enum class Kind : uint8_t { Cast, Strike };
    Kind kind = Kind::Cast;
    uint32_t spell = 0;
    bool operator==(const Inflight&) const = default;
};
// "Cast(133)", "Strike(78)".
std::string debug_text(const Inflight& inflight);

// Interrupt flags 0x1: movement interrupts the cast; channel interrupt flags 0x8: movement breaks
// the channel.
inline constexpr uint32_t kMoveInterrupts = 0x1;
inline constexpr uint32_t kMoveBreaksChannel = 0x8;

// A cast event for a unit, numbered by the caller.
inline creature_anim::CastEvent cast_event(creature_anim::CastEvent::Kind kind, engine::Entity unit, uint64_t seq,
                                           uint32_t spell) {
    creature_anim::CastEvent e;
    e.kind = kind;
    e.caster = unit;
    e.cast = seq;
    e.spell = spell;
    return e;
}

// The four markers of the player's auto-repeat pose, removed together when auto-repeat ends.
void drop_auto_repeat_pose(engine::Commands& commands, engine::Entity player);

struct SelfCancel {
    engine::ResMut<PendingCast> pending;
    engine::ResMut<QueuedMeleeSpell> queued;
    engine::Res<ActiveChannel> channel;
    engine::ResMut<AutoRepeatActive> auto_repeat;
    engine::ResMut<ui_cast::CastBarFeed> bar;
    engine::Option<engine::Res<ui_action::Spells>> spells;
    engine::ResMut<quarnel_app::net::NetCommands> net;
    engine::Option<engine::Res<quarnel_app::net::SelfGuid>> self;
    engine::Res<quarnel_app::net::GuidIndex> guids;
    engine::Query<const creature_anim::Casting&> casting;
    engine::MessageWriter<creature_anim::CastEvent> cast_events;
    engine::ResMut<creature_anim::PlaySeq> seq;
    engine::Commands& commands;
    using bundle = engine::Bundle<decltype(pending), decltype(queued), decltype(channel), decltype(auto_repeat),
                                  decltype(bar), decltype(spells), decltype(net), decltype(self), decltype(guids),
                                  decltype(casting), decltype(cast_events), decltype(seq), engine::Commands&>;

    void cancel(bool escape, bool moved);
};

// Takes LocalMoveStart; a raised flag runs one moved-cancel.
void local_self_cancel(engine::ResMut<LocalMoveStart> start, SelfCancel cancel);

}  // namespace quarnel_app::spell::inflight
