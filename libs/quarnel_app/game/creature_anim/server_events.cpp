/*
 * Handles session events by resolving the guids they carry to entities and passing the result on
 * as component changes or messages. register_handlers binds each handler to its event kind, and a
 * handler returns early when the event does not hold the payload it reads. Most effects need a
 * known entity, but emotes are passed on without one. Swings and visual kits take their numbers
 * from the shared PlaySeq, so the moment a handler calls next() fixes its place in the order. The
 * longest path is on_attacker_state, which splits one swing into interface feedback, a sheath
 * request and either a pending swing or an immediate impact.
 */
#include "quarnel_app/game/creature_anim/server_events.hpp"

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/query.hpp"
#include "quarnel_app/game/combat_log/text.hpp"
#include "quarnel_app/game/creature_anim/base_mode.hpp"
#include "quarnel_app/game/creature_anim/dust.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/game/creature_anim/types.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/ui_unit/combat_text.hpp"
#include "quarnel_protocol/messages/combat.hpp"
#include "quarnel_protocol/messages/records.hpp"

namespace quarnel_app::creature_anim::net {

namespace {

namespace qn = ::quarnel_app::net;
namespace msg = quarnel_protocol::messages;
using quarnel_protocol::events::SessionEvent;
using K = quarnel_protocol::events::SessionEventKind;
using Guids = engine::Res<qn::GuidIndex>;
using ui_action::UiErrorKeys;
using SelfGuidRes = engine::Option<engine::Res<qn::SelfGuid>>;
const engine::log::Target kLog{"quarnel_app::creature_anim::net"};

// Folds two cases into one nullopt: the resource does not exist, or it exists but holds no guid
// yet.
std::optional<uint64_t> self_guid(const SelfGuidRes& s) { return s ? (*s)->guid : std::nullopt; }

// Engaged stores the victim's guid rather than an entity, so the attacker is marked even if the
// victim is not known here. A ranged hold ends at the same moment, since melee takes over.
void on_attack_start(engine::In<SessionEvent> e, Guids guids, engine::Commands commands) {
    const auto* m = e->get<msg::combat::AttackStart>();
    if (!m) return;
    engine::log::debug(kLog, "net: attack start {:#x} → {:#x}", m->attacker, m->victim);
    if (const auto a = guids->find(m->attacker)) {
        commands.entity(*a).insert(Engaged{m->victim});
        commands.entity(*a).remove<RangedHold>();
    }
}

void on_attack_stop(engine::In<SessionEvent> e, Guids guids, engine::Commands commands,
                    engine::MessageWriter<SwingFlush> flushes) {
    const auto* m = e->get<msg::combat::AttackStop>();
    if (!m) return;
    engine::log::debug(kLog, "net: attack stop {:#x} → {:#x}", m->attacker, m->victim);
    // Engaged is removed whichever victim it named; the victim in the event is only logged.
    if (const auto a = guids->find(m->attacker)) {
        commands.entity(*a).remove<Engaged>();
        // A swing still waiting for its hit frame lands now.
        flushes.write(SwingFlush{*a});
    }
}

void on_ai_reaction(engine::In<SessionEvent> e, Guids guids, engine::MessageWriter<qn::AiReactionMessage> out) {
    const auto* m = e->get<msg::combat::AiReaction>();
    if (!m) return;
    engine::log::debug(kLog, "net: ai reaction {} on {:#x}", m->reaction, m->unit);
    // Only reactions 0 and 2 are passed on, and the message's flag tells them apart: false for 0,
    // true for 2.
    if (m->reaction != 0 && m->reaction != 2) return;
    if (const auto unit = guids->find(m->unit)) out.write(qn::AiReactionMessage{*unit, m->reaction == 2});
}

// Registered for two event kinds. CancelCombat is recognised by its kind and goes out with refusal
// 0; a swing error is recognised by its payload, whose value becomes the refusal code.
void on_swing_refusal(engine::In<SessionEvent> e, engine::MessageWriter<SwingRefusalEdge> out) {
    if (e->kind() == K::CancelCombat) {
        out.write({SwingRefusalEdge::Kind::CombatCancelled, 0});
    } else if (const auto* m = e->get<msg::AttackSwingError>()) {
        out.write({SwingRefusalEdge::Kind::Refused, uint8_t(*m)});
    }
}

void on_feign_death_resisted(engine::In<SessionEvent> e, engine::ResMut<UiErrorKeys> errors) {
    if (e->kind() != K::FeignDeathResisted) return;
    engine::log::debug(kLog, "net: feign death resisted");
    errors->push("ERR_FEIGN_DEATH_RESISTED");
}

// While the player's own guid is unknown, the comparison below is against an empty optional and
// never matches, so every flourish with a known unit goes out.
void on_mount_special(engine::In<SessionEvent> e, Guids guids, SelfGuidRes self,
                      engine::MessageWriter<MountFlourish> out) {
    const auto* m = e->get<msg::MountSpecialAnim>();
    if (!m) return;
    // The local player's own flourish comes from the player's own code.
    if (self_guid(self) == m->guid) return;
    if (const auto u = guids->find(m->guid)) out.write(MountFlourish{*u});
}

// Takes the whole World because the installed queue function needs it. The message is written
// first, then the chat line is queued within the same call.
void on_text_emote(engine::In<SessionEvent> e, engine::World& world) {
    const auto* m = e->get<msg::TextEmote>();
    if (!m) return;
    // Written whether or not the performer is known; so is the line, which does not need the body.
    const auto* guids = world.res<qn::GuidIndex>();
    // The second field is 0 for a text emote and 1 for the plain emote written by on_emote. The
    // entity stays empty when the index is absent or lacks the guid.
    world.write(qn::EmoteMessage{{m->text_emote, m->guid}, 0, guids ? guids->find(m->guid) : std::nullopt});
    if (const auto* lines = world.res<TextEmoteLines>(); lines && lines->queue)
        lines->queue(world, m->guid, m->text_emote, m->name);
}

void on_emote(engine::In<SessionEvent> e, Guids guids, engine::MessageWriter<qn::EmoteMessage> out) {
    const auto* m = e->get<msg::Emote>();
    if (!m) return;
    // Sent even when the performer has no entity, so readers must check the optional before they
    // use it.
    out.write(qn::EmoteMessage{*m, 1, guids->find(m->guid)});
}

void on_play_spell_visual(engine::In<SessionEvent> e, Guids guids, engine::ResMut<PlaySeq> seq,
                          engine::MessageWriter<KitPush> kits) {
    const auto* m = e->get<msg::PlaySpellVisual>();
    if (!m) return;
    // The sequence number is drawn only for a known unit; an event for an unknown guid leaves
    // PlaySeq as it was.
    if (const auto u = guids->find(m->guid)) kits.write(KitPush{*u, seq->next(), m->visual_kit});
}

// Needs the damage table, a known unit and a kit for the damage type; if one of them is lacking,
// the event is dropped without using up a sequence number.
void on_environmental_damage_log(engine::In<SessionEvent> e, Guids guids,
                                 engine::Option<engine::Res<env_damage::EnvDamageTable>> table,
                                 engine::ResMut<PlaySeq> seq, engine::MessageWriter<KitPush> kits) {
    const auto* m = e->get<msg::combat::EnvironmentalDamageLog>();
    if (!m || !table) return;
    const auto u = guids->find(m->unit);
    if (!u) return;
    const auto kit = (*table)->table.kit_id(m->damage_type);
    if (!kit) return;
    engine::log::debug(kLog, "net: environmental damage on {:#x} (type {}, {} dmg) → kit {}", m->unit, m->damage_type,
                       m->damage, *kit);
    kits.write(KitPush{*u, seq->next(), *kit});
}

// Steps that concern only the local player come first, then the swing itself. A known attacker
// gets a SwingMessage, while an unknown one leads straight to a SwingImpact on the victim. With
// neither side known, no swing goes out, though the number is spent.
void on_attacker_state(engine::In<SessionEvent> e, Guids guids, SelfGuidRes self, engine::ResMut<PlaySeq> seq,
                       engine::Query<const qn::ObjectStore&> stores, engine::MessageWriter<SwingRefusalEdge> edges,
                       engine::MessageWriter<SheathRequest> sheaths, engine::MessageWriter<SwingMessage> swings,
                       engine::MessageWriter<SwingImpact> impacts,
                       engine::MessageWriter<ui_unit::CombatTextEvent> combat_text) {
    const auto* m = e->get<msg::combat::AttackerState>();
    if (!m) return;
    // 1. The number is taken before anything can be dropped, so that the order holds.
    const uint64_t n = seq->next();
    const auto victim = guids->find(m->victim);
    const auto me = self_guid(self);
    // Reports the player's own swing as landed only when the victim is known here too.
    if (me && *me == m->attacker && victim) edges.write({SwingRefusalEdge::Kind::Landed, 0});
    driver::trace_line("fct", [&] {
        return fmt::format("recv swing atk={:#x} victim={:#x} dmg={} vstate={} hit={:#x}", m->attacker, m->victim,
                           m->damage, m->victim_state, m->hit_info);
    });
    uint32_t victim_state = m->victim_state;
    // A swing with no damage but a blocked amount is shown as state 5, whatever state the server
    // sent. Damage 0 with 40 blocked turns state 1 into 5; 10 damage with 40 blocked keeps state
    // 1. The trace above still prints the state as received.
    if (m->damage == 0 && m->blocked != 0 && victim) victim_state = 5;
    // Text is made only for hits on the local player, and melee_center_text may return none. It
    // uses the adjusted victim_state, so a full block reads as state 5.
    if (me && *me == m->victim)
        if (auto text = combat_log::text::melee_center_text(m->hit_info, victim_state, m->damage, m->absorbed,
                                                            int32_t(m->resisted), m->blocked))
            combat_text.write(std::move(*text));
    // Also taken from the adjusted state: a swing with a spell id that was turned from 1 into 5
    // loses its melee text, while one with spell id 0 keeps it.
    const bool melee_text = victim_state == 1 || m->spell_id == 0;
    if (const auto attacker = guids->find(m->attacker)) {
        // Asks for sheath state 1 for the attacker and is written only on this path, since without
        // an attacker there is no weapon to draw.
        sheaths.write(SheathRequest{*attacker, 1, false});
        swings.write(SwingMessage{*attacker, victim, n, m->hit_info, victim_state, m->damage, melee_text});
        return;
    }
    // From here on the attacker is unknown, so a missing victim leaves nothing to show the hit on.
    if (!victim) return;
    // A victim that can already be looted shows no impact. One without an ObjectStore passes this
    // test and still gets it.
    if (const auto s = stores.get(*victim); s && std::get<0>(*s).fields.unit_lootable()) return;
    // Nobody to wait for: the swing lands at once, from no one.
    impacts.write(SwingImpact{std::nullopt, engine::Entity::PLACEHOLDER, victim, n, m->hit_info, victim_state,
                              m->damage, melee_text, false, 0, false});
}

}  // namespace

// The message types below are added only if they do not exist yet, so another module may have
// added them first. Others that the handlers write, such as KitPush and SwingMessage, are not
// added here, nor is PlaySeq.
void register_handlers(engine::App& app) {
    if (!app.world().has_resource<engine::Messages<SwingRefusalEdge>>()) app.add_message<SwingRefusalEdge>();
    if (!app.world().has_resource<engine::Messages<qn::AiReactionMessage>>()) app.add_message<qn::AiReactionMessage>();
    if (!app.world().has_resource<engine::Messages<qn::EmoteMessage>>()) app.add_message<qn::EmoteMessage>();
    if (!app.world().has_resource<engine::Messages<ui_unit::CombatTextEvent>>())
        app.add_message<ui_unit::CombatTextEvent>();
    app.world().init_resource<UiErrorKeys>();
    // Starts with a null queue, which on_text_emote checks, so text emotes work before a chat
    // function is installed.
    app.world().init_resource<TextEmoteLines>();
    // on_swing_refusal is bound to both AttackSwingError and CancelCombat; a new kind sent to an
    // existing handler also needs a branch inside it, because the handlers ignore events they do
    // not recognise.
    qn::handlers::NetHandlerApp(app)
        .net_handler(K::AttackStart, "quarnel_app::creature_anim::net::on_attack_start", &on_attack_start)
        .net_handler(K::AttackStop, "quarnel_app::creature_anim::net::on_attack_stop", &on_attack_stop)
        .net_handler(K::AiReaction, "quarnel_app::creature_anim::net::on_ai_reaction", &on_ai_reaction)
        .net_handler(K::AttackSwingError, "quarnel_app::creature_anim::net::on_swing_refusal", &on_swing_refusal)
        .net_handler(K::CancelCombat, "quarnel_app::creature_anim::net::on_swing_refusal", &on_swing_refusal)
        .net_handler(K::FeignDeathResisted, "quarnel_app::creature_anim::net::on_feign_death_resisted",
                     &on_feign_death_resisted)
        .net_handler(K::MountSpecial, "quarnel_app::creature_anim::net::on_mount_special", &on_mount_special)
        .net_handler(K::TextEmote, "quarnel_app::creature_anim::net::on_text_emote", &on_text_emote)
        .net_handler(K::Emote, "quarnel_app::creature_anim::net::on_emote", &on_emote)
        .net_handler(K::PlaySpellVisual, "quarnel_app::creature_anim::net::on_play_spell_visual",
                     &on_play_spell_visual)
        .net_handler(K::AttackerState, "quarnel_app::creature_anim::net::on_attacker_state", &on_attacker_state)
        .net_handler(K::EnvironmentalDamageLog, "quarnel_app::creature_anim::net::on_environmental_damage_log",
                     &on_environmental_damage_log);
}

}  // namespace quarnel_app::creature_anim::net
