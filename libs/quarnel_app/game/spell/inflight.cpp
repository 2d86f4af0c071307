/*
 * Cancels the player's own cast, queued strike, channel or auto-repeat on the client when he
 * presses escape or starts moving, and sends the matching request. local_self_cancel turns a
 * raised move start into one call of SelfCancel::cancel, which handles auto-repeat first, then one
 * cast or strike, then the channel. Local state is matched by spell id before it is cleared, so an
 * entry for a different spell survives.
 */
#include "quarnel_app/game/spell/inflight.hpp"

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "quarnel_app/session/net/clock.hpp"
#include "quarnel_app/session/net/io/command.hpp"

namespace quarnel_app::spell::inflight {

namespace detail {

const engine::log::Target kLog{"quarnel_app::spell::inflight"};

// Whether movement interrupts the spell: an unknown spell (or no catalog) counts as interrupted.
bool moving_stops(const engine::Option<engine::Res<ui_action::Spells>>& spells, uint32_t spell, bool channel) {
    if (!spells) return true;
    const auto* row = (*spells)->get(spell);
    if (!row) return true;
    // A spell has separate flags for its cast and its channel, so movement may break one and not
    // the other.
    return channel ? (row->channel_interrupt_flags & kMoveBreaksChannel) != 0 : (row->interrupt_flags & kMoveInterrupts) != 0;
}

}  // namespace detail

std::string debug_text(const Inflight& inflight) {
    return fmt::format("{}({})", inflight.kind == Inflight::Kind::Cast ? "Cast" : "Strike", inflight.spell);
}

void drop_auto_repeat_pose(engine::Commands& commands, engine::Entity player) {
    auto e = commands.entity(player);
    e.remove<creature_anim::AutoRepeatArmed>();
    e.remove<creature_anim::RangedHold>();
    e.remove<creature_anim::NockedAmmo>();
    e.remove<creature_anim::NockLatch>();
}

void SelfCancel::cancel(bool escape, bool moved) {
    const Instant now = Clock::now();
    std::optional<engine::Entity> player;
    // Without a known player entity the requests are still sent; the steps on his components are
    // skipped.
    if (self && (*self)->guid) player = guids->find(*(*self)->guid);

    const char* reason = "moved";
    if (escape && auto_repeat.get().spell) {
        if (quarnel_app::net::cast_trace())
            engine::log::info(detail::kLog, "cast-trace: LOCAL auto-repeat self-cancel (esc), CMSG_CANCEL_AUTO_REPEAT_SPELL");
        auto_repeat->spell.reset();
        if (player) drop_auto_repeat_pose(commands, *player);
        (void)net->send(quarnel_app::net::ClientCommand::make<quarnel_app::net::ClientCommandKind::CancelAutoRepeat>());
        // One escape press is used up by the auto-repeat, so a cast running beside it goes on. If
        // he also moved, the code continues with the reason still "moved", and the interrupt flags
        // decide.
        if (!moved) return;
    } else if (escape) {
        reason = "esc";
    } else if (!moved) {
        return;
    }

    std::optional<Inflight> found;
    const auto& p = pending.get();
    // The sources are asked in order and only the first hit is cancelled: a blocking pending cast
    // whose end is still ahead, then the cast shown on the player, then the queued strike. An end
    // equal to now no longer counts.
    if (p.end && p.blocks && *p.end > now) {
        found = Inflight{Inflight::Kind::Cast, p.spell};
    } else if (const auto c = player ? casting.get(*player) : std::nullopt) {
        found = Inflight{Inflight::Kind::Cast, std::get<0>(*c).spell};
    } else if (queued.get().spell) {
        found = Inflight{Inflight::Kind::Strike, *queued.get().spell};
    }

    const bool esc = std::string_view(reason) == "esc";
    // Escape cancels whatever was found, while movement has to pass the spell's flags. The reason
    // text carries that choice as well as feeding the trace.
    if (found && (esc || detail::moving_stops(spells, found->spell, false))) {
        if (quarnel_app::net::cast_trace())
            engine::log::info(detail::kLog, "cast-trace: LOCAL self-cancel — {} ({}), CMSG_CANCEL_CAST",
                              debug_text(*found), reason);
        (void)net->send(quarnel_app::net::ClientCommand::make<quarnel_app::net::ClientCommandKind::CancelCast>(found->spell));
        if (found->kind == Inflight::Kind::Strike) {
            if (queued.get().spell == found->spell) queued->spell.reset();
            bar->stop();
        } else {
            // Done even when the cast was found on the player's component, because an expired
            // pending entry may still hold the same spell.
            if (pending.get().spell == found->spell && pending.get().end) pending->clear();
            bar->stop();
            bar->interrupted();
            if (player) {
                // Removed only if it is still the cancelled spell; the Fail event is written
                // either way.
                if (const auto c = casting.get(*player); c && std::get<0>(*c).spell == found->spell)
                    commands.entity(*player).remove<creature_anim::Casting>();
                cast_events.write(cast_event(creature_anim::CastEvent::Kind::Fail, *player, seq->next(), found->spell));
            }
        }
    }

    if (!moved) return;
    const auto& ch = channel.get().channel;
    // Escape alone does not get this far. Only the request is sent, and the channel state is left
    // as it is.
    if (ch && ch->end > now && detail::moving_stops(spells, ch->spell, true)) {
        if (quarnel_app::net::cast_trace())
            engine::log::info(detail::kLog, "cast-trace: LOCAL channel self-cancel — spell {}, CMSG_CANCEL_CHANNELLING",
                              ch->spell);
        (void)net->send(quarnel_app::net::ClientCommand::make<quarnel_app::net::ClientCommandKind::CancelChannelling>(ch->spell));
    }
}

void local_self_cancel(engine::ResMut<LocalMoveStart> start, SelfCancel cancel) {
    if (!start.get().raised) return;
    // Lowered before the cancel, so one move start leads to one cancel. Passing escape as false
    // leaves auto-repeat running when the player moves.
    start->raised = false;
    cancel.cancel(false, true);
}

}  // namespace quarnel_app::spell::inflight
