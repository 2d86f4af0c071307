/*
 * Unpacks the message carried by a session event and passes it to the builders in chat and text,
 * which write to the chat log and to the floating-text, feedback and combat-text queues. A handler
 * first asks the event for its own message type and returns when it gets null. The combat handlers
 * then make a Run, which gathers the lookups the builders share, and call the chat builder before
 * the text builder where there is one. Most kinds that give only a chat line go through chat_only.
 * A Run lasts for one call, and build ties the handlers to event kinds.
 */
#include "quarnel_app/interface/combat_log/plugin.hpp"

#include <fmt/format.h>

#include "engine/scene/transform.hpp"
#include "quarnel_app/game/area/area_table.hpp"
#include "quarnel_app/interface/combat_log/progress.hpp"
#include "quarnel_app/game/combat_log/text.hpp"
#include "quarnel_app/game/combat_text/law.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/session/net/session_world.hpp"
#include "quarnel_app/game/sound/zone/area_sounds.hpp"
#include "quarnel_app/game/target/relations.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/session/ui_party/group_state.hpp"
#include "quarnel_protocol/messages/combat.hpp"
#include "quarnel_protocol/messages/progression.hpp"
#include "quarnel_protocol/messages/pvp.hpp"

namespace quarnel_app::combat_log {

namespace {

namespace msg = quarnel_protocol::messages;
using K = quarnel_protocol::events::SessionEventKind;
using StoreQuery = engine::Query<const net::ObjectStore&>;
using PoseQuery = engine::Query<const engine::Transform&>;

// What one handler hands the builders: the lookups over its queries, the chat context and the
// floating-text scene.
struct Run {
    // Must stay above scene: members are initialised in declaration order, and scene's initialiser
    // uses this member rather than the query in Sinks.
    ui_chat::combat::QueryStores<StoreQuery> stores;
    ui_chat::combat::QueryPoses<PoseQuery> poses;
    chat::Context chat;
    // Damage-text gates are optional. Without that resource the scene gets a value-initialised
    // DamageTextGates, so the builders have a set of gates to read either way.
    text::Scene scene;

    // Takes the periodic switch as an argument so that a handler which has already tested it can
    // pass the result on. Both the player's guid and the spell catalog may be missing here, as an
    // empty optional and a null pointer.
    Run(const Ctx& ctx, const Sinks& sinks, bool periodic)
        : stores(sinks.stores),
          poses(sinks.poses),
          chat(ctx.chat(periodic)),
          scene{*ctx.index, ctx.self_guid(), stores, ctx.catalog(),
                sinks.gates ? (*sinks.gates).get() : combat_text::law::DamageTextGates{}} {}
    // The usual form: the chat context carries the current setting of log_periodic.
    Run(const Ctx& ctx, const Sinks& sinks) : Run(ctx, sinks, ctx.log_periodic->on) {}
};

// The three message queues a text builder may write to, passed as one argument.
text::Writers writers(Sinks& sinks) { return {sinks.spawns, sinks.feedback, sinks.events}; }
// Pairs the name cache with the network commands. The commands are optional, so the second member
// is null when that resource is absent. Only the periodic and heal texts are given names.
text::Names names_of(Sinks& sinks) { return {*sinks.names, sinks.commands ? &(*sinks.commands).edit() : nullptr}; }

}  // namespace

// Turns the resource handles into the plain context the chat builders take. Required resources are
// dereferenced directly, while the optional factions and spells become pointers that are null when
// the resource is absent.
chat::Context Ctx::chat(bool periodic) const {
    // Designated initialisers have to follow the order in which chat::Context declares its
    // members, so a new entry goes in at its declared place.
    return {.self = self_guid(),
            .index = *index,
            .reputations = *reputations,
            .ranges = *ranges,
            .group = *group,
            .factions = factions ? &(*factions).get() : nullptr,
            .spells = catalog(),
            .log_periodic = periodic};
}

// Null when the spell table is not loaded; both the chat context and the floating-text scene get
// their catalog from here.
const quarnel_formats::spells::SpellCatalog* Ctx::catalog() const { return spells ? &(*spells)->catalog : nullptr; }

// Melee swings produce only a chat line here; no text builder is called.
void on_attacker_state(Event e, Ctx ctx, Sinks sinks) {
    const auto* m = e->get<msg::combat::AttackerState>();
    if (!m) return;
    const Run run(ctx, sinks);
    chat::attacker_state(*m, run.chat, run.stores, run.poses, sinks.chat_log.edit());
}

void on_spell_damage_log(Event e, Ctx ctx, Sinks sinks) {
    const auto* m = e->get<msg::combat::SpellDamageLog>();
    if (!m) return;
    const Run run(ctx, sinks);
    chat::spell_damage_log(*m, run.chat, run.stores, run.poses, sinks.chat_log.edit());
    // The text builder gets the same periodic switch as the chat line, taken from the context, so
    // both work from one setting.
    text::spell_damage_log(*m, run.scene, run.chat.log_periodic, writers(sinks));
}

void on_periodic_aura_log(Event e, Ctx ctx, Sinks sinks) {
    const auto* m = e->get<msg::combat::PeriodicAuraLog>();
    // With periodic logging off the handler stops before either builder, so a tick gives neither a
    // chat line nor a floating text.
    if (!m || !ctx.log_periodic->on) return;
    // The switch was found on just above, so true is passed instead of reading it again.
    const Run run(ctx, sinks, true);
    chat::periodic_aura_log(*m, run.chat, run.stores, run.poses, sinks.chat_log.edit());
    text::periodic_aura_log(*m, run.scene, names_of(sinks), writers(sinks));
}

void on_spell_heal_log(Event e, Ctx ctx, Sinks sinks) {
    const auto* m = e->get<msg::combat::SpellHealLog>();
    if (!m) return;
    const Run run(ctx, sinks);
    chat::spell_heal_log(*m, run.chat, run.stores, run.poses, sinks.chat_log.edit());
    text::spell_heal_log(*m, run.scene, names_of(sinks), writers(sinks));
}

void on_spell_energize_log(Event e, Ctx ctx, Sinks sinks) {
    const auto* m = e->get<msg::combat::SpellEnergizeLog>();
    if (!m) return;
    const Run run(ctx, sinks);
    chat::spell_energize_log(*m, run.chat, run.stores, run.poses, sinks.chat_log.edit());
    // Needs just the player's guid and the event queue: no floating text is spawned and no
    // unit-frame feedback is written for power gains.
    text::spell_energize_log(*m, run.scene.self, sinks.events);
}

void on_damage_shield(Event e, Ctx ctx, Sinks sinks) {
    const auto* m = e->get<msg::combat::DamageShield>();
    if (!m) return;
    const Run run(ctx, sinks);
    chat::damage_shield(*m, run.chat, run.stores, run.poses, sinks.chat_log.edit());
    text::damage_shield(*m, run.scene, writers(sinks));
}

void on_spell_log_miss(Event e, Ctx ctx, Sinks sinks) {
    const auto* m = e->get<msg::combat::SpellLogMiss>();
    if (!m) return;
    const Run run(ctx, sinks);
    chat::spell_log_miss(*m, run.chat, run.stores, run.poses, sinks.chat_log.edit());
    text::spell_log_miss(*m, run.scene, writers(sinks));
}

namespace {
// The handlers that only queue chat lines.
template <class M, auto Build>
void chat_only(const SessionEvent& e, const Ctx& ctx, Sinks& sinks) {
    // M has to be the type that Build takes as its first argument. Build is a template value, so
    // it must name a single function: an overloaded builder could not be deduced from its address.
    const auto* m = e.get<M>();
    if (!m) return;
    const Run run(ctx, sinks);
    Build(*m, run.chat, run.stores, run.poses, sinks.chat_log.edit());
}
}  // namespace

void on_party_kill_log(Event e, Ctx ctx, Sinks sinks) {
    chat_only<msg::combat::PartyKillLog, &chat::party_kill_log>(*e, ctx, sinks);
}
void on_spell_insta_kill_log(Event e, Ctx ctx, Sinks sinks) {
    chat_only<msg::combat::SpellInstaKillLog, &chat::spell_insta_kill_log>(*e, ctx, sinks);
}
void on_spell_dispel_log(Event e, Ctx ctx, Sinks sinks) {
    chat_only<msg::combat::SpellDispelLog, &chat::spell_dispel_log>(*e, ctx, sinks);
}
void on_dispel_failed(Event e, Ctx ctx, Sinks sinks) {
    chat_only<msg::combat::DispelFailed, &chat::dispel_failed>(*e, ctx, sinks);
}
void on_enchantment_log(Event e, Ctx ctx, Sinks sinks) {
    chat_only<msg::combat::EnchantmentLog, &chat::enchantment_log>(*e, ctx, sinks);
}
void on_spell_log_execute(Event e, Ctx ctx, Sinks sinks) {
    chat_only<msg::combat::SpellLogExecute, &chat::spell_log_execute>(*e, ctx, sinks);
}
void on_environmental_damage_log(Event e, Ctx ctx, Sinks sinks) {
    chat_only<msg::combat::EnvironmentalDamageLog, &chat::environmental_damage_log>(*e, ctx, sinks);
}

// Two event kinds share this one message type, so the payload cannot tell a resist from an
// immunity and the event's kind decides.
void on_spell_outcome_log(Event e, Ctx ctx, Sinks sinks) {
    const auto* m = e->get<msg::combat::SpellOutcomeLog>();
    if (!m) return;
    const bool immune = e->kind() == K::SpellOrDamageImmune;
    // ProcResist goes on with immune false and SpellOrDamageImmune with immune true. Another kind
    // with the same payload is dropped here instead of being logged as a resist.
    if (!immune && e->kind() != K::ProcResist) return;
    const Run run(ctx, sinks);
    chat::spell_outcome_log(*m, immune, run.chat, run.stores, run.poses, sinks.chat_log.edit());
}

void on_xp_gain(Event e, Ctx ctx, Sinks sinks) {
    const auto* m = e->get<msg::progression::XpGain>();
    if (!m) return;
    // No Run is built, as the text needs only the index and the player's guid.
    text::xp_gain(*m, *ctx.index, ctx.self_guid(), sinks.spawns, sinks.chat_log.edit());
}

void on_exploration_xp(Event e, Ctx ctx, Sinks sinks, engine::Option<engine::Res<area::AreaTableRes>> areas,
                       engine::Option<engine::Res<sound::zone::ExplorationSounds>> sounds,
                       engine::MessageWriter<net::ServerSoundMessage> played) {
    const auto* m = e->get<msg::progression::ExplorationXp>();
    if (!m) return;
    // Built directly from the query because this handler makes no Run; the stores serve to find
    // the player's race.
    const ui_chat::combat::QueryStores<StoreQuery> stores(sinks.stores);
    // The area table and the sounds are separate optional resources, so either pointer can be null
    // without the other.
    text::exploration_xp(m->area, m->experience, areas ? &(*areas).get() : nullptr,
                         sounds ? &(*sounds).get() : nullptr, *ctx.index, ctx.self_guid(), stores, played,
                         sinks.chat_log.edit());
}

void on_level_up(Event e, Sinks sinks) {
    const auto* m = e->get<msg::progression::LevelUpInfo>();
    if (!m) return;
    text::level_up(*m, sinks.chat_log.edit());
}

void on_pvp_credit(Event e, Sinks sinks) {
    const auto* m = e->get<msg::pvp::PvpCredit>();
    if (!m) return;
    // The range test comes before the narrowing cast, which would otherwise wrap: rank 255 stays
    // 255, 256 becomes 0, and 261 also becomes 0 where the cast alone would give 5.
    sinks.chat_log.edit().push_pvp_credit(m->honour, m->victim, m->rank >= 256 ? 0 : uint8_t(m->rank));
    // The event's text is the bare number, so 12 honour is sent as "12" with "HONOR_GAINED" beside
    // it.
    sinks.events.write(ui_unit::CombatTextEvent{fmt::to_string(int32_t(m->honour)), std::nullopt, "HONOR_GAINED"});
}

// Twenty registrations cover nineteen functions, since on_spell_outcome_log is entered for both
// ProcResist and SpellOrDamageImmune. Giving it a further kind takes an entry here and a change to
// the kind test inside it.
void CombatLogPlugin::build(engine::App& app) {
    net::handlers::NetHandlerApp(app)
        .net_handler(K::AttackerState, "quarnel_app::combat_log::on_attacker_state", &on_attacker_state)
        .net_handler(K::SpellDamageLog, "quarnel_app::combat_log::on_spell_damage_log", &on_spell_damage_log)
        .net_handler(K::PeriodicAuraLog, "quarnel_app::combat_log::on_periodic_aura_log", &on_periodic_aura_log)
        .net_handler(K::SpellHealLog, "quarnel_app::combat_log::on_spell_heal_log", &on_spell_heal_log)
        .net_handler(K::SpellEnergizeLog, "quarnel_app::combat_log::on_spell_energize_log", &on_spell_energize_log)
        .net_handler(K::DamageShield, "quarnel_app::combat_log::on_damage_shield", &on_damage_shield)
        .net_handler(K::SpellLogMiss, "quarnel_app::combat_log::on_spell_log_miss", &on_spell_log_miss)
        .net_handler(K::PartyKillLog, "quarnel_app::combat_log::on_party_kill_log", &on_party_kill_log)
        .net_handler(K::SpellInstaKillLog, "quarnel_app::combat_log::on_spell_insta_kill_log",
                     &on_spell_insta_kill_log)
        .net_handler(K::ProcResist, "quarnel_app::combat_log::on_spell_outcome_log", &on_spell_outcome_log)
        .net_handler(K::SpellOrDamageImmune, "quarnel_app::combat_log::on_spell_outcome_log", &on_spell_outcome_log)
        .net_handler(K::SpellDispelLog, "quarnel_app::combat_log::on_spell_dispel_log", &on_spell_dispel_log)
        .net_handler(K::DispelFailed, "quarnel_app::combat_log::on_dispel_failed", &on_dispel_failed)
        .net_handler(K::EnchantmentLog, "quarnel_app::combat_log::on_enchantment_log", &on_enchantment_log)
        .net_handler(K::SpellLogExecute, "quarnel_app::combat_log::on_spell_log_execute", &on_spell_log_execute)
        .net_handler(K::EnvironmentalDamageLog, "quarnel_app::combat_log::on_environmental_damage_log",
                     &on_environmental_damage_log)
        .net_handler(K::XpGain, "quarnel_app::combat_log::on_xp_gain", &on_xp_gain)
        .net_handler(K::ExplorationXp, "quarnel_app::combat_log::on_exploration_xp", &on_exploration_xp)
        .net_handler(K::LevelUp, "quarnel_app::combat_log::on_level_up", &on_level_up)
        .net_handler(K::PvpCredit, "quarnel_app::combat_log::on_pvp_credit", &on_pvp_credit);
}

}  // namespace quarnel_app::combat_log
