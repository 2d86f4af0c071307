/*
 * Decides whether a corpse suits the waiting spell and binds the spell to it. CorpseFacts reduces
 * the entity to three answers: whether it is a corpse, whether it is bones, and whether the
 * player's faction likes its race. The hover offer, the target test and the bind each weigh those
 * facts against the mask bits 0x8000 and 0x0200. Range is measured last, and a bind ends in the
 * same merge as a unit bind.
 */
#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/spell/cast_send.hpp"
#include "quarnel_app/game/spell/cast_target.hpp"
#include "quarnel_app/session/spell/mods.hpp"
#include "quarnel_app/game/spell/range_units.hpp"
#include "quarnel_app/game/spell/targeting.hpp"
#include "quarnel_app/game/target/relations.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"

namespace quarnel_app::spell::targeting {

std::optional<uint8_t> BindChecks::corpse_range_refusal(uint32_t spell, engine::Entity entity) const {
    const auto* spells = world->res<ui_action::Spells>();
    const auto* row = spells ? spells->get(spell) : nullptr;
    if (!row) return std::nullopt;
    cast_target::RangeInputs inputs = range_inputs(entity);
    // Positions stay as gathered and only the target's facts are replaced. The kind must not be
    // Absent, since absent facts have no body and the reach would be lost. A caster with reach 1.5
    // thus meets a motionless body of reach 1.5.
    inputs.target = range_units::RangeFacts{inputs.caster.combat_reach, 0, 0, 0, range_units::UnitKind::OtherUnit};
    static const mods::SpellModifiers kNoModifiers;
    const auto* modifiers = world->res<mods::SpellModifiers>();
    return inputs.refusal(*row, spells->range(*row), modifiers ? *modifiers : kNoModifiers);
}

namespace corpse {

namespace detail {

constexpr uint16_t kFriendlyCorpse = 0x8000;
constexpr uint16_t kDeadOther = 0x0200;

const quarnel_app::net::ObjectFields* player_fields(engine::World& w) {
    for (auto [store] : w.query<const quarnel_app::net::ObjectStore&, engine::With<quarnel_app::net::SelfPlayer>>())
        return &store.fields;
    return nullptr;
}

}  // namespace detail

CorpseFacts CorpseFacts::of(const quarnel_app::net::ObjectFields& corpse, const target::relations::Factions* factions,
                            const quarnel_app::net::ObjectFields* player) {
    CorpseFacts facts{Kind::Corpse, corpse.corpse_is_bones(), false};
    const auto own = player ? player->unit_faction_template() : std::nullopt;
    // Each lookup may fail, and a missing side leaves the corpse not friendly, so it can then only
    // satisfy 0x0200. The reaction is read from the player's template toward the corpse's; 4
    // counts as friendly, 3 does not.
    const auto* mine = factions && own ? factions->catalog.get_template(*own) : nullptr;
    const auto* theirs = factions ? factions->catalog.race_template(corpse.corpse_race()) : nullptr;
    facts.friendly = mine && theirs && mine->reaction_toward(*theirs) > 3;
    return facts;
}

CorpseFacts corpse_facts(const BindChecks& checks, engine::Entity entity) {
    engine::World& w = *checks.world;
    const auto* body = w.alive(entity) ? w.get<quarnel_app::net::NetEntity>(entity) : nullptr;
    const auto* store = w.alive(entity) ? w.get<quarnel_app::net::ObjectStore>(entity) : nullptr;
    // The default facts say NotCorpse, which callers must test before they trust the other two
    // fields.
    if (!body || body->kind != quarnel_app::net::EntityKind::Corpse || !store) return {};
    return CorpseFacts::of(store->fields, w.res<target::relations::Factions>(), detail::player_fields(w));
}

bool corpse_pick_admits(uint16_t mask, const quarnel_app::net::ObjectFields& corpse, const target::relations::Factions* factions,
                        const quarnel_app::net::ObjectFields* player) {
    const CorpseFacts facts = CorpseFacts::of(corpse, factions, player);
    if (facts.bones) return false;
    // 0x8000 decides alone when set: mask 0x8200 offers a friendly corpse and not an enemy one.
    // Without it, 0x0200 offers enemy corpses only.
    if (mask & detail::kFriendlyCorpse) return facts.friendly;
    return !facts.friendly && (mask & detail::kDeadOther);
}

bool can_target_corpse(const SpellTargeting& waiting, const BindChecks& checks, engine::Entity entity) {
    if (!waiting.waiting()) return false;
    const CorpseFacts facts = corpse_facts(checks, entity);
    if (facts.kind != CorpseFacts::Kind::Corpse || facts.bones) return false;
    // Here 0x8200 accepts either side, 0x8000 alone only a friendly corpse and 0x0200 alone only
    // an enemy one.
    const bool side = (waiting.mask & detail::kFriendlyCorpse) ? (facts.friendly || (waiting.mask & detail::kDeadOther))
                                                               : (!facts.friendly && (waiting.mask & detail::kDeadOther));
    return side && !checks.corpse_range_refusal(waiting.spell_id, entity);
}

void bind_target_corpse(cast_send::CastLadder& ladder, const BindChecks& checks, engine::Entity entity, uint64_t guid) {
    const auto* waiting = ladder.world->res<SpellTargeting>();
    if (!waiting || !waiting->waiting()) return;
    const CorpseFacts facts = corpse_facts(checks, entity);
    if (facts.kind != CorpseFacts::Kind::Corpse || facts.bones) return;
    const uint16_t mask = waiting->mask;
    // Holds the mask bit this corpse fulfils. Zero means the wrong side, such as a friendly corpse
    // under mask 0x0200, and the spell goes on waiting without an error.
    uint16_t satisfied = 0;
    cast_send::CorpseTarget kind = cast_send::CorpseTarget::Enemy;
    if ((mask & detail::kFriendlyCorpse) && facts.friendly) {
        satisfied = detail::kFriendlyCorpse;
        kind = cast_send::CorpseTarget::Ally;
    } else if ((mask & detail::kDeadOther) && !facts.friendly) {
        satisfied = detail::kDeadOther;
    }
    // Both corpse bits are left out of the remainder test that follows, so 0x8200 binds to either
    // side, while 0x8040 still has 0x0040 open and does not bind.
    if (satisfied == 0) return;
    // A mask that wants more than this corpse gives does not bind.
    if ((mask & uint16_t(~satisfied) & uint16_t(~(detail::kFriendlyCorpse | detail::kDeadOther))) != 0) return;
    const uint32_t spell = waiting->spell_id;
    merge(ladder, spell, checks.corpse_range_refusal(spell, entity), cast_send::BindCorpse{kind, guid});
}

}  // namespace corpse

}  // namespace quarnel_app::spell::targeting
