/*
 * Tells the hover code what the waiting spell can take and turns a chosen unit into its cast. The
 * shared state is the SpellTargeting resource: the publishers derive small resources from it and
 * publish the empty value when no spell waits. A unit bind passes the relation check, then the
 * range check, and merge either reports the refusal or hands the bind to the cast ladder. A
 * refused bind leaves the wait untouched, so another target can be picked.
 */
#include "quarnel_app/game/spell/targeting.hpp"

#include <type_traits>
#include <variant>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/spell/cast_send.hpp"
#include "quarnel_app/game/spell/cast_target.hpp"
#include "quarnel_app/game/spell/inflight.hpp"
#include "quarnel_app/session/spell/mods.hpp"
#include "quarnel_app/game/spell/range_units.hpp"
#include "quarnel_app/session/ui_action/error_queues.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_bytes/debug_float.hpp"
#include "quarnel_protocol/messages/item_requests.hpp"
#include "quarnel_protocol/wire.hpp"

namespace quarnel_app::spell::targeting {

namespace detail {

const engine::log::Target kLog{"quarnel_app::spell::targeting"};

std::optional<engine::Entity> self_entity(engine::World& w) {
    for (auto [e] : w.query<engine::Entity, engine::With<quarnel_app::net::SelfPlayer>>()) return e;
    return std::nullopt;
}

// Liveness is checked before the store is read, so a missing or dead entity handle gives null
// instead of a lookup on it.
const quarnel_app::net::ObjectFields* store_of(engine::World& w, std::optional<engine::Entity> e) {
    const auto* s = e && w.alive(*e) ? w.get<quarnel_app::net::ObjectStore>(*e) : nullptr;
    return s ? &s->fields : nullptr;
}

// Writes the resource only when the value differs, so readers see a change only on one.
template <class T>
void publish(engine::World& w, const T& value) {
    // T needs an equality operator for this test. The first publish finds no resource and inserts
    // one; later ones write in place.
    const auto* now = w.res<T>();
    if (now && *now == value) return;
    if (auto* slot = w.res_mut<T>()) *slot = value;
    else w.insert_resource(value);
}

}  // namespace detail

uint32_t unit_pick_filter(uint16_t m) {
    if ((m & 0x878e) == 0) return 0;
    uint32_t f = 0x18;
    // One bit of 0x8600 is enough to select dead units and leave living ones out, whatever else
    // the mask holds. Mask 0x0100 gives 0x18 | 0x100000 | 0x20000 = 0x120018; mask 0x8200 gives
    // 0x18 | 0x200000 | 0x20000 | 0x40000 = 0x260018.
    f |= (m & 0x8600) ? 0x200000u : 0x100000u;
    if (m & 0x040c) f |= 0x10000u;
    if ((m & 0x0500) || (m & 0x8000)) f |= 0x20000u;
    if ((m & 0x0480) || (m & 0x0200)) f |= 0x40000u;
    return f;
}

std::string bind_debug(const TargetedBind& bind) {
    return std::visit(
        [](const auto& b) -> std::string {
            using B = std::decay_t<decltype(b)>;
            // The closing else takes the one alternative not named before it, the corpse bind, so
            // a new kind of bind needs its own branch above that.
            if constexpr (std::is_same_v<B, cast_send::BindUnit>) return fmt::format("Unit({:x})", b.guid);
            else if constexpr (std::is_same_v<B, cast_send::BindObject>) return fmt::format("Object({:x})", b.guid);
            else if constexpr (std::is_same_v<B, cast_send::BindItem>) return fmt::format("Item({:x})", b.guid);
            else if constexpr (std::is_same_v<B, cast_send::BindSource>)
                return fmt::format("Source({}, {}, {})", quarnel_bytes::debug_float(b.point.x),
                                   quarnel_bytes::debug_float(b.point.y), quarnel_bytes::debug_float(b.point.z));
            else if constexpr (std::is_same_v<B, cast_send::BindDest>)
                return fmt::format("Dest({}, {}, {})", quarnel_bytes::debug_float(b.point.x),
                                   quarnel_bytes::debug_float(b.point.y), quarnel_bytes::debug_float(b.point.z));
            else
                return fmt::format("Corpse({}, {:x})", b.kind == cast_send::CorpseTarget::Ally ? "Ally" : "Enemy", b.guid);
        },
        bind);
}

void commit_targeted(cast_send::CastLadder& ladder, const TargetedBind& bind) {
    const auto* waiting = ladder.world->res<SpellTargeting>();
    if (!waiting || !waiting->waiting()) return;
    // Spell and item are copied out first, because the commit ends the wait and `waiting` points
    // into the resource that holds them.
    const uint32_t spell = waiting->spell_id;
    const std::optional<ItemCast> item = waiting->item;
    ladder.commit_targeted(spell, item, bind);
}

bool BindChecks::unit_binds(uint32_t spell, uint16_t mask, engine::Entity entity) const {
    engine::World& w = *world;
    cast_target::CastContext c = cast_target::CastTargeting{world}.context();
    const auto me = detail::self_entity(w);
    const bool is_self = me && *me == entity;
    const auto* guid = w.alive(entity) ? w.get<quarnel_app::net::Guid>(entity) : nullptr;
    c.relations.candidate_guid = guid ? std::optional<uint64_t>(guid->value) : std::nullopt;
    // The owner is looked up through the candidate's store, so the candidate has to be set before
    // it.
    c.relations.candidate = detail::store_of(w, entity);
    c.relations.candidate_owner = cast_target::owner_store(w, c.relations.candidate);
    const auto* spells = w.res<ui_action::Spells>();
    return cast_target::unit_binds(spells ? spells->get(spell) : nullptr, mask, is_self, c.relations);
}

cast_target::RangeInputs BindChecks::range_inputs(engine::Entity entity) const {
    engine::World& w = *world;
    cast_target::RangeInputs r;
    const auto me = detail::self_entity(w);
    // A side without a transform keeps the default position. The caster's facts do not depend on
    // this lookup and fall back to reach 1.5 when there is no player.
    if (const auto* t = me ? w.get<engine::Transform>(*me) : nullptr) r.caster_position = t->translation;
    if (const auto* t = w.alive(entity) ? w.get<engine::Transform>(entity) : nullptr) r.target_position = t->translation;
    const range_units::RangeUnits units(w);
    r.caster = units.caster();
    r.target = units.unit(entity);
    return r;
}

std::optional<uint8_t> BindChecks::unit_range_refusal(uint32_t spell, engine::Entity entity) const {
    const auto* spells = world->res<ui_action::Spells>();
    const auto* row = spells ? spells->get(spell) : nullptr;
    // An empty result only means that range raises no objection; a spell without data passes here
    // without being measured.
    if (!row) return std::nullopt;
    static const mods::SpellModifiers kNoModifiers;
    const auto* modifiers = world->res<mods::SpellModifiers>();
    return range_inputs(entity).refusal(*row, spells->range(*row), modifiers ? *modifiers : kNoModifiers);
}

bool can_target_unit(const SpellTargeting& waiting, const BindChecks& checks, engine::Entity entity) {
    if (!waiting.waiting() || !checks.unit_binds(waiting.spell_id, waiting.mask, entity)) return false;
    // The same two checks as bind_target_unit in the same order, but a refusal is only returned as
    // false and never reported to the player, so this can be asked repeatedly while hovering.
    return !checks.unit_range_refusal(waiting.spell_id, entity);
}

void merge(cast_send::CastLadder& ladder, uint32_t spell, std::optional<uint8_t> refusal, const TargetedBind& bind) {
    if (refusal) {
        engine::log::debug(detail::kLog, "ui_action: cast {} not bound at {} — range ({:#x})", spell, bind_debug(bind), *refusal);
        // The refusal is queued as a local cast error under the spell's id. Without the error
        // queue it is only logged, and in both cases nothing is sent.
        if (auto* errors = ladder.world->res_mut<ui_action::CastErrors>()) errors->push_local(spell, *refusal);
        return;
    }
    engine::log::debug(detail::kLog, "ui_action: cast {} committed at {}", spell, bind_debug(bind));
    commit_targeted(ladder, bind);
}

void bind_target_unit(cast_send::CastLadder& ladder, const BindChecks& checks, engine::Entity entity, uint64_t guid) {
    const auto* waiting = ladder.world->res<SpellTargeting>();
    if (!waiting || !waiting->waiting()) return;
    const uint32_t spell = waiting->spell_id;
    // A unit that fails the relation rules is dropped silently; only a range refusal goes on to
    // merge and becomes an error.
    if (!checks.unit_binds(spell, waiting->mask, entity)) return;
    merge(ladder, spell, checks.unit_range_refusal(spell, entity), cast_send::BindUnit{guid});
}

void publish_picks_self(engine::World& w) {
    const auto* waiting = w.res<SpellTargeting>();
    bool value = false;
    if (waiting && waiting->waiting() && (waiting->mask & 0x850e)) {
        const auto* spells = w.res<ui_action::Spells>();
        const auto* row = spells ? spells->get(waiting->spell_id) : nullptr;
        // Only a known spell with this attribute bit rules the player out; a spell without a row
        // still allows the self pick. Mask 0x0002 shares a bit with 0x850e and can give true,
        // while mask 0x0080 shares none and gives false.
        value = !(row && (row->attributes_ex & 0x00080000u));
    }
    detail::publish(w, PicksSelf{value});
}

void publish_corpse_pick(engine::World& w) {
    const auto* waiting = w.res<SpellTargeting>();
    // The pick is active for every waiting spell, so readers must also test the mask to learn
    // whether a corpse is wanted.
    const CorpsePick pick = waiting && waiting->waiting() ? CorpsePick{true, waiting->mask} : CorpsePick{};
    detail::publish(w, pick);
}

void publish_unit_pick(engine::World& w) {
    const auto* waiting = w.res<SpellTargeting>();
    // Active with a zero mask is possible: a spell waiting for something other than a unit gets
    // filter 0.
    const UnitPick pick = waiting && waiting->waiting() ? UnitPick{true, unit_pick_filter(waiting->mask)} : UnitPick{};
    detail::publish(w, pick);
}

}  // namespace quarnel_app::spell::targeting
