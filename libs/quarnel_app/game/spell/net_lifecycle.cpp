// The cast lifecycle messages: starts, results, failures of others, delays, channels and the
// server's cancel of auto-repeat. They keep the casts in flight, the cast bar, the casting units
// and the cast events in step with the server.
#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/net/clock.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/game/spell/cast_send.hpp"
#include "quarnel_app/game/spell/net.hpp"
#include "quarnel_app/game/spell/net_detail.hpp"
#include "quarnel_app/session/ui_action/error_queues.hpp"
#include "quarnel_protocol/messages/records.hpp"

namespace quarnel_app::spell::net {

namespace detail {
namespace ca = creature_anim;
namespace msg = quarnel_protocol::messages;
using K = SessionEventKind;
using quarnel_app::net::ClientCommand;
using quarnel_app::net::ClientCommandKind;
using inflight::cast_event;
}  // namespace detail

using namespace detail;

void on_spell_start(Event e, Lifecycle life, Scene scene) {
    const auto* m = e->get<quarnel_protocol::events::SpellStart>();
    if (e->kind() != K::SpellStart || !m) return;
    life.bar.edit();
    life.pending.edit();
    // Drawn before the caster is looked up, so a start from a unit without an entity uses up a
    // number too.
    const uint64_t seq = life.seq->next();
    const auto now = inflight::Clock::now();
    engine::log::debug(kLog, "net: spell start {} by {:#x} ({}ms, flags {:#x}, target {}, ammo {})", m->spell,
                       m->caster, m->cast_time_ms, m->cast_flags, opt_guid(m->target), opt(m->ammo));
    const auto* row = life.row(m->spell);
    const auto unit = life.guids->find(m->caster);
    // Only auto-repeat and ranged spells change the nocked ammo. A start with no ammo, or with
    // ammo 0, removes what an earlier shot left on the unit.
    if (row && unit && ((row->attributes_ex2 & kAttrEx2AutoRepeat) || (row->attributes & kAttrRanged))) {
        if (m->ammo && *m->ammo != 0)
            scene.commands.entity(*unit).insert(ca::NockedAmmo{*m->ammo});
        else
            scene.commands.entity(*unit).remove<ca::NockedAmmo>();
    }
    // False when the spell has no row, so an unknown spell with a cast time still opens the bar.
    const bool ranged = row && (row->attributes & kAttrRanged);
    if (life.is_self(m->caster)) {
        trace("cast-trace: RECV SPELL_START — spell {} cast_time={}ms (bar {})", m->spell, m->cast_time_ms,
              ranged ? "suppressed: ranged" : "opens");
        // An instant cast opens no bar and leaves the pending deadline as it was set.
        if (m->cast_time_ms != 0) {
            if (!ranged) life.bar->start(m->spell, m->cast_time_ms);
            // Moves the deadline of a cast already pending, and does not create one. A start with
            // 2500 ms sets it to 2500 ms from now plus the grace, so the cast still counts as in
            // flight if the go comes a little late. This also holds for ranged casts, which show
            // no bar.
            if (life.pending.get().end)
                life.pending->end = now + std::chrono::milliseconds(m->cast_time_ms) + kGrace;
        }
    }
    if (unit) {
        // An instant gets no Casting component but still sends the start event, so animation hears
        // of both kinds.
        if (m->cast_time_ms != 0)
            scene.commands.entity(*unit).insert(
                ca::Casting{m->spell, now + std::chrono::milliseconds(m->cast_time_ms), false});
        scene.cast_events.write(cast_event(ca::CastEvent::Kind::Start, *unit, seq, m->spell));
    }
}

// Works on the whole world, not on the shared parameters, because the follow-up cast at the end
// needs the world for its targeting and its send.
void on_cast_result(Event e, engine::World& world) {
    const auto* m = e->get<msg::spells::CastResult>();
    if (e->kind() != K::CastResult || !m) return;
    auto* bar = world.res_mut<ui_cast::CastBarFeed>();
    auto* pending = world.res_mut<inflight::PendingCast>();
    auto* queued = world.res_mut<inflight::QueuedMeleeSpell>();
    auto* auto_repeat = world.res_mut<inflight::AutoRepeatActive>();
    auto* cds = world.res_mut<cooldowns::Cooldowns>();
    auto* errors = world.res_mut<ui_action::CastErrors>();
    auto* seq_res = world.res_mut<ca::PlaySeq>();
    // Checked before anything is changed, so a result is either handled in full or dropped with no
    // state half updated.
    if (!bar || !pending || !queued || !auto_repeat || !cds || !errors || !seq_res) {
        engine::log::error(kLog, "net: cast result {} dropped: the spell feature's resources are missing", m->spell);
        return;
    }
    const uint64_t seq = seq_res->next();
    engine::log::debug(kLog, "net: cast result — spell {} success={} reason={}", m->spell, m->success,
                       opt_code(m->reason));
    const auto now = inflight::Clock::now();
    // Both flags are taken before the failure branch can clear the pending cast, so the last
    // branch still knows what was in flight when the result arrived. An expired deadline counts as
    // no cast.
    const bool live = pending->end && *pending->end > now;
    const bool matches = live && pending->spell == m->spell;
    const auto* spells = world.res<ui_action::Spells>();
    const auto* row = spells ? spells->get(m->spell) : nullptr;

    if (!m->success) {
        // A result without a reason also counts as reported, since an empty reason differs from
        // the code. It then gives back the global cooldown but pushes no error text, which needs a
        // reason.
        const bool reported = m->reason != kDontReport;
        if (reported) {
            cds->clear_gcd(m->spell, now);
            // A spell held while active gets its own cooldown cleared as well, unless the refusal
            // was that it is not ready, where the cooldown has to stay.
            if (spells && m->reason != kNotReady && row && (row->attributes & kAttrHeldWhileActive))
                cds->clear_spell(m->spell);
        }
        // Stays empty when the own guid, the index or the entity is missing. The steps on the
        // player's components and the fail event are then skipped, while the resources are still
        // updated.
        std::optional<engine::Entity> player;
        if (const auto* self = world.res<quarnel_app::net::SelfGuid>(); self && self->guid)
            if (const auto* index = world.res<quarnel_app::net::GuidIndex>()) player = index->find(*self->guid);
        // A reported failure of the repeating spell ends the repeat: the state is reset, the
        // shooting pose is taken off the player and the server is told. An unreported failure
        // leaves the repeat running.
        if (auto_repeat->spell == m->spell && reported) {
            auto_repeat->spell.reset();
            if (player) {
                (void)world.remove<ca::AutoRepeatArmed>(*player);
                (void)world.remove<ca::RangedHold>(*player);
                (void)world.remove<ca::NockedAmmo>(*player);
                (void)world.remove<ca::NockLatch>(*player);
            }
            if (auto* net = world.res_mut<quarnel_app::net::NetCommands>())
                (void)net->send(ClientCommand::make<ClientCommandKind::CancelAutoRepeat>());
        }
        const auto* casting = player ? world.get<ca::Casting>(*player) : nullptr;
        // Worked out before the Casting component is removed below. A failure of another spell,
        // such as one pressed during a cast, leaves the bar and the running cast alone.
        const bool fails_bar = casting && casting->spell == m->spell;
        trace("cast-trace: RECV CAST_RESULT failure — spell {} reason={}; fails_bar={}", m->spell,
              opt_code(m->reason), fails_bar);
        if (pending->holds(m->spell)) pending->clear();
        if (queued->spell == m->spell) queued->spell.reset();
        if (m->reason && reported) errors->push({m->extra, m->spell, ui_action::Caster::Player, 0, *m->reason});
        if (fails_bar) bar->failed();
        if (player) {
            if (fails_bar) (void)world.remove<ca::Casting>(*player);
            // Written for each failure with a player entity, even when no cast was shown, so an
            // instant's animation can end too.
            world.write(cast_event(ca::CastEvent::Kind::Fail, *player, seq, m->spell));
        }
    }

    if (live && matches) {
        if (pending->holds(m->spell)) pending->clear();
        // The row's follow-up spell, where 0 means none. If it is already the repeating spell it
        // is not sent again: with follow-up 20 and spell 20 repeating nothing happens, with no
        // repeat 20 is cast.
        const uint32_t next = row ? row->raw_f38 : 0;
        if (next != 0 && auto_repeat->spell != next) {
            engine::log::debug(kLog, "net: cast result {} chains modalNextSpell {}", m->spell, next);
            // The target context is read now, so the follow-up takes the targets of this moment.
            // The pending cast was cleared first, so the finished spell no longer occupies it.
            const auto context = cast_target::CastTargeting{&world}.context();
            cast_send::CastLadder{&world}.send_bound(next, context);
        }
    }
}

void on_spell_failed_other(Event e, Lifecycle life, Scene scene) {
    const auto* m = e->get<msg::SpellFailedOther>();
    if (e->kind() != K::SpellFailedOther || !m) return;
    life.bar.edit();
    life.pending.edit();
    life.queued.edit();
    const uint64_t seq = life.seq->next();
    engine::log::debug(kLog, "net: spell failed (other) {} by {:#x}", m->spell, m->guid);
    const auto unit = life.guids->find(m->guid);
    // The message can also name the player, and then the bar, the pending cast and the queued
    // swing are settled here. Each is touched only if it belongs to this spell.
    if (life.is_self(m->guid)) {
        const bool interrupts_bar = unit && scene.casts(*unit, m->spell);
        trace("cast-trace: RECV SPELL_FAILED_OTHER — spell {} (self); interrupts_bar={}", m->spell, interrupts_bar);
        if (interrupts_bar) life.bar->interrupted();
        if (life.pending.get().holds(m->spell)) life.pending->clear();
        if (life.queued.get().spell == m->spell) life.queued->spell.reset();
    }
    if (unit) {
        if (scene.casts(*unit, m->spell)) scene.commands.entity(*unit).remove<ca::Casting>();
        // Sent for any indexed unit, whether or not it was seen casting this spell.
        scene.cast_events.write(cast_event(ca::CastEvent::Kind::Fail, *unit, seq, m->spell));
    }
}

void on_spell_delayed(Event e, Lifecycle life) {
    const auto* m = e->get<msg::spells::SpellDelayed>();
    if (e->kind() != K::SpellDelayed || !m) return;
    life.bar.edit();
    life.pending.edit();
    engine::log::debug(kLog, "net: spell delayed by {:#x} (+{}ms pushback)", m->caster, m->delay_ms);
    if (!life.is_self(m->caster)) return;
    trace("cast-trace: RECV SPELL_DELAYED — +{}ms pushback (bar extends, does NOT vanish)", m->delay_ms);
    life.bar->delayed(m->delay_ms);
    // Pushback counts from the later of the deadline and now. With 300 ms left and a delay of 500
    // the end is 800 ms away; with the deadline already past it is 500 ms away, so the cast is
    // live again. With nothing pending there is nothing to move.
    if (auto& end = life.pending->end) end = std::max(*end, inflight::Clock::now()) + std::chrono::milliseconds(m->delay_ms);
}

void on_channel(Event e, Lifecycle life) {
    const auto now = inflight::Clock::now();
    if (const auto* m = e->get<msg::spells::ChannelStart>(); m && e->kind() == K::ChannelStart) {
        life.channel.edit();
        life.bar.edit();
        // The stored end has the grace added, while the bar gets the bare duration and so empties
        // on time.
        life.channel->channel = inflight::Channel{m->spell, now + std::chrono::milliseconds(m->duration_ms) + kGrace};
        life.bar->channel_start(m->spell, m->duration_ms);
    } else if (const auto* u = e->get<msg::spells::ChannelUpdate>(); u && e->kind() == K::ChannelUpdate) {
        life.channel.edit();
        life.bar.edit();
        auto& ch = life.channel->channel;
        // A remaining time of 0 ends the channel. Any other value moves the end of a channel
        // already stored and does not start one, as the update is read for its time alone. The bar
        // is told in each case.
        if (u->remaining_ms == 0)
            ch.reset();
        else if (ch)
            ch->end = now + std::chrono::milliseconds(u->remaining_ms) + kGrace;
        life.bar->channel_update(u->remaining_ms);
    }
}

void on_cancel_auto_repeat(Event e, Lifecycle life, Scene scene) {
    if (e->kind() != K::CancelAutoRepeat) return;
    life.auto_repeat.edit();
    engine::log::debug(kLog, "net: cancel auto-repeat");
    // With no repeat running there is nothing to stop, and no command is sent back to the server.
    if (!life.auto_repeat.get().spell) return;
    life.auto_repeat->spell.reset();
    // Only the pose needs the player's entity; the reset above and the command below happen
    // without it.
    if (const auto me = life.self_guid())
        if (const auto player = life.guids->find(*me)) inflight::drop_auto_repeat_pose(scene.commands, *player);
    (void)life.commands->send(ClientCommand::make<ClientCommandKind::CancelAutoRepeat>());
}

}  // namespace quarnel_app::spell::net
