// The spell-go and chain-target messages: a unit's spell went off. For the player's own casts
// this ends the cast in flight and the bar, starts the cooldown, arms an opened chest for looting
// and starts a deferred auto-attack; for the pet's casts it starts the pet's cooldown; for every
// caster it ends the cast, floats miss texts, records the chain hops and tells animation and spell
// visuals what happened.
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <string_view>

#include "engine/core/log.hpp"
#include "quarnel_app/game/combat_log/text.hpp"
#include "quarnel_app/game/combat_text/law.hpp"
#include "quarnel_app/game/creature_anim/auto_attack.hpp"
#include "quarnel_app/game/entities/chain_beam.hpp"
#include "quarnel_app/session/net/clock.hpp"
#include "quarnel_app/game/spell/net.hpp"
#include "quarnel_app/game/spell/net_detail.hpp"
#include "quarnel_app/game/ui_chat/combat.hpp"
#include "quarnel_assets/trace.hpp"

namespace quarnel_app::spell::net {

namespace detail {

namespace ca = creature_anim;
using K = SessionEventKind;


// Compared with the target's gameobject type in own_cast, so that opening a door or another kind
// of lock leaves the loot target alone.
constexpr uint32_t kChestType = 3;
constexpr uint8_t kReflect = 11;

void float_misses(const quarnel_protocol::events::SpellGo& m, const quarnel_formats::spells::SpellDisplay* row,
                  const Lifecycle& life, Scene& scene) {
    // A spell with a travel speed floats nothing at its go, because the missile is still on its
    // way. A spell without a row has no speed to test, so its misses do float.
    if (m.misses.empty() || (row && row->speed != 0.0f)) return;
    // Without the gates resource the default gates decide, so the text does not depend on the
    // settings being installed.
    const combat_text::law::DamageTextGates gates = scene.gates ? (*scene.gates).get() : combat_text::law::DamageTextGates{};
    // Only the player's and the pet's misses float, by the same gate and colours as their damage.
    const ui_chat::combat::QueryStores stores(scene.stores);
    const auto source = combat_log::text::classify_source(m.caster, *life.guids, life.self_guid(), stores);
    const auto style = combat_log::text::floating_style(source, combat_log::text::weapon_attack(row), gates);
    if (!style) return;
    for (const auto& miss : m.misses) {
        // A reflected spell comes back to its caster, so its text belongs over the caster and not
        // over the unit that reflected it. A pet's reflected spell floats over the pet; the
        // player's own would float over the player and is dropped by the self test below.
        const uint64_t over = miss.reason == kReflect ? m.caster : miss.guid;
        const auto text = combat_text::law::missile_text(miss.reason);
        if (!text || life.is_self(over)) continue;
        const auto unit = life.guids->find(over);
        if (!unit) continue;
        scene.combat_text.write(combat_text::CombatTextSpawn{text->text, style->colour, *unit, text->category});
    }
}

// Only writes a trace line and arms nothing. The figures are worked out again from the row, the
// extra time and the modifiers, and only while the "cd" trace is on.
void trace_cd(std::string_view who, uint32_t spell, const quarnel_formats::spells::SpellDisplay& row,
              uint32_t extra, const mods::SpellModifiers& modifiers) {
    if (!quarnel_assets::trace::enabled_for("cd")) return;
    const auto [recovery, category] = modifiers.spell_cooldowns(row, extra);
    quarnel_assets::trace::line(
        "cd", fmt::format("arm spell={} rec={}ms cat={}:{}ms ({})", spell, recovery, row.category, category, who));
}

// The player's own cast went off: steps of the own-cast branch.
void own_cast(const quarnel_protocol::events::SpellGo& m, const quarnel_formats::spells::SpellDisplay* row,
              inflight::Instant now, Lifecycle& life, Scene& scene) {
    // May be empty when the player's unit is not indexed. The bar and the auto-attack then stay as
    // they are, but the pending cast, the queued swing and the cooldowns below are still handled.
    const auto player = life.guids->find(m.caster);
    if (m.object_target && row && row->open_lock)
        if (const auto chest = life.guids->find(*m.object_target))
            if (const auto* store = scene.store(*chest); store && store->fields.gameobject_type_id() == kChestType) {
                engine::log::debug(kLog, "net: spell go — chest {:#x} becomes the loot target (kneel arm)",
                                   *m.object_target);
                scene.loot->guid = *m.object_target;
            }
    // Asks whether the player is casting this very spell. If a triggered spell goes off in the
    // middle of a longer cast, the ids differ and the bar of the longer cast runs on.
    const bool completes_bar = player && scene.casts(*player, m.spell);
    if (quarnel_app::net::cast_trace())
        engine::log::info(kLog, "cast-trace: RECV SPELL_GO — spell {} (self); completes_bar={}", m.spell,
                          completes_bar);
    if (completes_bar) life.bar->stop();
    // The pending cast and the queued swing are each cleared only when they hold this spell, so a
    // go for one spell does not release another that still waits for its answer.
    if (life.pending.get().holds(m.spell)) life.pending->clear();
    if (life.queued.get().spell == m.spell) life.queued->spell.reset();

    // An attack already running is left alone: the start happens only while nothing is engaged.
    if (row && (row->attributes_ex2 & kAttrEx2StartsAutoAttack) && scene.engaged.is_empty() && player) {
        // The first unit hit is preferred, then the unit the cast was aimed at. With hits A and B
        // the attack starts on A; with no hits and a unit target T, as after a miss, it starts on
        // T; with neither it does not start.
        const std::optional<uint64_t> target = !m.hits.empty() ? std::optional(m.hits.front()) : m.unit_target;
        if (target) {
            engine::log::debug(kLog, "net: spell go {} — deferred auto-attack start at {:#x}", m.spell, *target);
            ca::start_attack_local(*player, *target, false, false, life.auto_repeat.edit(), scene.sheaths,
                                   scene.commands, life.commands.edit());
        }
    }

    // A ranged spell passes the player's ranged attack time along with its cooldown, unless its
    // row opts out. It stays 0 for other spells and when the player's fields cannot be read.
    uint32_t extra = 0;
    if (row && (row->attributes & kAttrRanged) && !(row->attributes_ex2 & kAttrEx2NoRangedTime) && player)
        if (const auto* store = scene.store(*player)) extra = store->fields.unit_ranged_attack_time().value_or(0);

    // Set only once the source item is found and its entry is known. If any of those lookups
    // fails, the cast falls through to the plain spell cooldown below, so it is not left without
    // one.
    bool by_item = false;
    if (m.source_item)
        if (const auto item = life.guids->find(*m.source_item))
            if (const auto* store = scene.store(*item))
                if (const auto entry = store->fields.object_entry()) {
                    const quarnel_protocol::messages::items::ItemInfo* tmpl =
                        scene.items ? (*scene.items)->template_of(*entry, *m.source_item, &life.commands.edit())
                                    : nullptr;
                    by_item = true;
                    // An item can list several spells, so the one that was cast is looked up by
                    // id. The result is null when there is no template or the template does not
                    // list this spell.
                    const auto* spell_entry =
                        tmpl ? [&]() -> const quarnel_protocol::messages::items::ItemSpellEntry* {
                            for (const auto& s : tmpl->spells)
                                if (s.spell_id == m.spell) return &s;
                            return nullptr;
                        }()
                             : nullptr;
                    // The item's own cooldown and category times are used when it lists the spell,
                    // because they can differ from those in the spell's row.
                    if (spell_entry)
                        life.cooldowns->start_item(*entry,
                                                   {spell_entry->spell_id, spell_entry->cooldown_ms, spell_entry->category,
                                                    spell_entry->category_cooldown_ms},
                                                   row, now);
                    else if (row)
                        // A template not cached yet: the spell's own cooldown, without modifiers.
                        life.cooldowns->start_spell(m.spell, *row, extra, now, nullptr);
                }
    // The one path here that hands over the player's modifiers. Without a row there are no times
    // to start from, so nothing is started.
    if (!by_item && row) life.cooldowns->start_spell(m.spell, *row, extra, now, &life.modifiers.get());
    if (row) trace_cd("GO self-insert", m.spell, *row, extra, life.modifiers.get());
}

// Called for every caster whose spell has a row, so it must sort out the player's pet itself: the
// caster counts when its summoner or its creator is the player. Other casters return before the
// pet's cooldowns are touched.
void pet_cast(const quarnel_protocol::events::SpellGo& m, const quarnel_formats::spells::SpellDisplay& row,
              inflight::Instant now, Lifecycle& life, Scene& scene) {
    const auto me = life.self_guid();
    if (!me) return;
    const auto unit = life.guids->find(m.caster);
    const auto* store = unit ? scene.store(*unit) : nullptr;
    if (!store || (store->fields.unit_summoned_by() != me && store->fields.unit_created_by() != me)) return;
    life.pet_bar->pet_cooldowns.start_spell(m.spell, row, 0, now, &life.modifiers.get());
    trace_cd("GO pet-insert", m.spell, row, 0, life.modifiers.get());
}

// Turns a server position, whose height is z, into the engine's axes, whose height is y. For
// example (10, 20, 5) becomes (-20, 5, -10).
glm::vec3 engine_point(const quarnel_protocol::wire::Vector3d& d) { return {-d.y, d.z, -d.x}; }

}  // namespace detail

using namespace detail;

// Keeps the order of the message, which is the order of the hops. The caster and guids without an
// entity are left out: for guids 1, 2, 3 with caster 1 and 3 not indexed, the result holds only
// the entity of 2.
std::vector<engine::Entity> fill_chain_hops(const std::vector<uint64_t>& guids, uint64_t caster,
                                            const quarnel_app::net::GuidIndex& index) {
    std::vector<engine::Entity> hops;
    hops.reserve(guids.size());
    for (const uint64_t g : guids)
        if (g != caster)
            if (const auto e = index.find(g)) hops.push_back(*e);
    return hops;
}

void on_spell_go(Event e, Lifecycle life, Scene scene) {
    const auto* m = e->get<quarnel_protocol::events::SpellGo>();
    if (e->kind() != K::SpellGo || !m) return;
    const auto now = inflight::Clock::now();
    const auto* row = life.row(m->spell);
    life.bar.edit();
    life.pending.edit();
    life.queued.edit();
    life.cooldowns.edit();
    life.pet_bar.edit();
    scene.loot.edit();
    // Drawn once for each go and put into both the cast event and the target message below, so
    // that the two can be matched.
    const uint64_t seq = life.seq->next();
    engine::log::debug(kLog,
                       "net: spell go {} by {:#x} ({} hit(s), {} miss(es), flags {:#x}, target {}, go_target {}, "
                       "dest {}, ammo {})",
                       m->spell, m->caster, m->hits.size(), m->misses.size(), m->cast_flags, opt_guid(m->unit_target),
                       opt_guid(m->object_target), opt_dest(m->destination), opt(m->ammo));
    const auto caster = life.guids->find(m->caster);
    if (quarnel_assets::trace::enabled_for("use"))
        quarnel_assets::trace::line("use", fmt::format("SPELL_GO spell={} caster={:#x} caster_indexed={} hits={} misses={}",
                                                       m->spell, m->caster, caster.has_value(), m->hits.size(),
                                                       m->misses.size()));
    if (m->object_target) scene.lids.write(world_touch::GoLidOpen{*m->object_target, m->spell});
    // These steps run before the return for an unindexed caster, so the player's cooldowns start
    // even when the unit has no entity yet.
    if (life.is_self(m->caster)) own_cast(*m, row, now, life, scene);
    if (row) pet_cast(*m, *row, now, life, scene);
    float_misses(*m, row, life, scene);
    if (!caster) return;
    // Removed only when the spell matches, so an instant going off during a longer cast does not
    // end that cast.
    if (scene.casts(*caster, m->spell)) scene.commands.entity(*caster).remove<ca::Casting>();
    scene.commands.entity(*caster).insert(
        entities::chain_beam::ChainHops{fill_chain_hops(m->hits, m->caster, life.guids.get())});
    scene.cast_events.write(inflight::cast_event(ca::CastEvent::Kind::Go, *caster, seq, m->spell));
    ca::SpellGoTargets targets{*caster, seq, m->spell, {}, {}, std::nullopt, m->ammo};
    // Unlike the chain hops, this list keeps the caster when it is among the hits. Units without
    // an entity are skipped.
    for (const uint64_t g : m->hits)
        if (const auto h = life.guids->find(g)) targets.hits.push_back(*h);
    for (const auto& miss : m->misses)
        if (const auto t = life.guids->find(miss.guid)) targets.misses.emplace_back(*t, miss.reason);
    if (m->destination) targets.destination = engine_point(*m->destination);
    // Nothing is written when there is no destination and no hit or miss could be resolved. The go
    // event above has been written all the same, so the animation still hears of the cast.
    if (targets.destination || !targets.hits.empty() || !targets.misses.empty())
        scene.go_targets.write(std::move(targets));
}

// Fills the same component as a spell go does, but from the message's own target list; it touches
// no cast, bar or cooldown.
void on_spell_chain_targets(Event e, Lifecycle life, Scene scene) {
    const auto* m = e->get<quarnel_protocol::messages::spells::SpellChainTargets>();
    if (e->kind() != K::SpellChainTargets || !m) return;
    engine::log::debug(kLog, "net: chain targets for spell {} by {:#x} — {} hop(s)", m->spell, m->caster,
                       m->targets.size());
    if (const auto caster = life.guids->find(m->caster))
        scene.commands.entity(*caster).insert(
            entities::chain_beam::ChainHops{fill_chain_hops(m->targets, m->caster, life.guids.get())});
}

}  // namespace quarnel_app::spell::net
