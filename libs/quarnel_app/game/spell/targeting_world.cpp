/*
 * Handles a waiting spell in the 3D world: a right press cancels it, a click commits it to a
 * ground point, game object, unit or corpse, and the cursor shows beforehand whether the hovered
 * target would do. The click handlers work from PressPick, while the cursor works from the current
 * hover and occlusion resources. Bits of the SpellTargeting mask choose which kinds of target are
 * considered. Each message handler keeps its own read position in Cursors, so that a click reaches
 * both the ground and the object handler.
 */
#include "engine/core/log.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_bytes/debug_float.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/game/go_anim/clips.hpp"
#include "quarnel_app/game/target/lock.hpp"
#include "quarnel_app/game/world_touch/props.hpp"
#include "quarnel_app/session/go_templates/go_templates.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/spell/cast_send.hpp"
#include "quarnel_app/game/spell/cast_target.hpp"
#include "quarnel_app/session/spell/mods.hpp"
#include "quarnel_app/game/spell/range_units.hpp"
#include "quarnel_app/game/spell/targeting.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/session/ui_script_host.hpp"
#include "quarnel_world/wmo_portal/pick.hpp"

namespace quarnel_app::spell::targeting {

namespace world_detail {

const engine::log::Target kLog{"quarnel_app::spell::targeting"};

// Each system's place in the click and press messages.
struct Cursors {
    engine::MessageCursor right;
    // Ground and object both read WorldClick. With one shared position, whichever handler ran
    // first would hide the click from the other.
    engine::MessageCursor ground;
    engine::MessageCursor object;
};

// Creates the resource on first use. The reference leads into the world's resource, so callers use
// it within the same run.
Cursors& cursors(engine::World& w) {
    if (auto* c = w.res_mut<Cursors>()) return *c;
    w.insert_resource(Cursors{});
    return *w.res_mut<Cursors>();
}

// Consumes the unread messages; true when there was one.
template <class M>
bool take(engine::World& w, engine::MessageCursor& cursor) {
    const auto* messages = w.res<engine::Messages<M>>();
    if (!messages) return false;
    const bool any = messages->unread(cursor) > 0;
    // Jumps to the end however many messages are unread, so several clicks between two runs count
    // as one.
    cursor.next = messages->end_id();
    return any;
}

// Either bit is enough; commit_ground_cast_on_click then tells 0x0020 and 0x0040 apart.
bool wants_ground(uint16_t mask) { return (mask & 0x0060) != 0; }

// The game object of a hover or press wins over a unit, corpse or unselectable hit only when nearer.
bool object_in_front(const target::Hovered& hovered, const target::HoveredObject& object) {
    if (!object.entity) return false;
    const bool other = hovered.unit_entity || hovered.corpse_entity || hovered.unselectable;
    // With nothing else hit, the object wins at any distance. Otherwise it must be strictly
    // nearer: a unit at 12 loses to an object at 10, but at 10 against 10 the unit keeps the pick.
    return !other || hovered.distance > object.distance;
}

std::optional<glm::vec3> player_position(engine::World& w) {
    for (auto [t] : w.query<const engine::Transform&, engine::With<quarnel_app::net::SelfPlayer>>()) return t.translation;
    return std::nullopt;
}

const mods::SpellModifiers& modifiers(engine::World& w) {
    // A static empty set, so the function can return a reference even when the world holds no
    // modifiers.
    static const mods::SpellModifiers kNone;
    const auto* m = w.res<mods::SpellModifiers>();
    return m ? *m : kNone;
}

// The waiting spell opens the hovered object's lock in the object's current state (the state its
// animation shows, else the replicated one); an unknown template, lock or spell opens nothing.
bool opens_lock(engine::World& w, const ui_action::Spells* spells, uint32_t spell, const target::HoveredObject& object) {
    const auto* templates = w.res<go_templates::GameObjectTemplates>();
    const auto* locks = w.res<entities::Locks>();
    const auto* row = spells ? spells->get(spell) : nullptr;
    if (!templates || !locks || !row || !object.object) return false;
    const auto* tmpl = templates->get(*object.object);
    // A lock id of 0 means the object has no lock, which counts as nothing to open and gives
    // false.
    const auto* slots = tmpl && tmpl->lock_id != 0 ? locks->catalog.slots(tmpl->lock_id) : nullptr;
    if (!slots) return false;
    // Dereferences object.entity without a test, so the caller must have checked it;
    // drive_targeting_cursor does so through object_in_front.
    const auto* store = w.get<quarnel_app::net::ObjectStore>(*object.entity);
    const auto* fields = store ? &store->fields : nullptr;
    const auto* anim = w.get<world_touch::GoAnim>(*object.entity);
    const uint32_t state = go_anim::go_state(anim ? anim->wire_state : std::nullopt, fields);
    return target::lock::spell_opens_lock(*slots, slots->size(), *row, target::lock::go_facts(fields, state));
}

}  // namespace world_detail

void cancel_targeting_on_right_press(engine::World& w) {
    auto& cursor = world_detail::cursors(w).right;
    auto* waiting = w.res_mut<SpellTargeting>();
    // Taken before the early return, so a press made while no spell waits is used up and cannot
    // cancel a spell that starts waiting later.
    const bool pressed = world_detail::take<quarnel_world::wmo_portal::pick::WorldRightPress>(w, cursor);
    if (!waiting || !waiting->waiting() || !pressed) return;
    // A right press that drops what the cursor holds leaves the spell waiting.
    const auto* host = w.non_send_mut<ui_script::InstalledHost>();
    if (host && host->seam().cursor_payload()) return;
    engine::log::debug(world_detail::kLog, "ui_action: targeting cancelled (right-click)");
    waiting->clear();
}

void commit_ground_cast_on_click(engine::World& w) {
    auto& cursor = world_detail::cursors(w).ground;
    const auto* waiting = w.res<SpellTargeting>();
    // Consumed even if no spell waits or the spell does not want ground; an old click must not
    // place a later spell.
    const bool clicked = world_detail::take<quarnel_world::wmo_portal::pick::WorldClick>(w, cursor);
    if (!waiting || !waiting->waiting() || !clicked || !world_detail::wants_ground(waiting->mask)) return;
    const auto* press = w.res<target::PressPick>();
    // No hit point under the press means there is no place to cast at, and the spell goes on
    // waiting.
    if (!press || !press->occlusion.blocked) return;
    // The binding carries the point as converted by served_point, not the raw picked position.
    const glm::vec3 p = served_point(*press->occlusion.blocked);
    const cast_send::Point point{p.x, p.y, p.z};
    // The source bit wins when both are set: mask 0x0060 binds a source, mask 0x0040 a
    // destination.
    const TargetedBind bind = (waiting->mask & 0x0020) ? TargetedBind{cast_send::BindSource{point}}
                                                       : TargetedBind{cast_send::BindDest{point}};
    engine::log::debug(world_detail::kLog, "ui_action: ground cast {} committed at served ({}, {}, {}) as {}",
                       waiting->spell_id, quarnel_bytes::fixed_float(point.x, 2), quarnel_bytes::fixed_float(point.y, 2),
                       quarnel_bytes::fixed_float(point.z, 2), bind_debug(bind));
    cast_send::CastLadder ladder{&w};
    commit_targeted(ladder, bind);
}

// Tries the object, then the unit, then the corpse, and acts on the first that applies. A click
// that hits none of them leaves the spell waiting.
void commit_object_cast_on_click(engine::World& w) {
    auto& cursor = world_detail::cursors(w).object;
    const auto* waiting = w.res<SpellTargeting>();
    const bool clicked = world_detail::take<quarnel_world::wmo_portal::pick::WorldClick>(w, cursor);
    if (!waiting || !waiting->waiting() || !clicked) return;
    const auto* p = w.res<target::PressPick>();
    if (!p) return;
    // Copied, because the commits below work on the same world that owns the resource.
    const target::PressPick press = *p;
    cast_send::CastLadder ladder{&w};
    // Bit 0x4000 is also part of kItemBits, so a spell with it can be spent on an object here or
    // on an item in the interface.
    if ((waiting->mask & 0x4800) && press.object.object && world_detail::object_in_front(press.hovered, press.object)) {
        engine::log::debug(world_detail::kLog, "ui_action: cast {} committed at gameobject {:#x}", waiting->spell_id,
                           *press.object.object);
        commit_targeted(ladder, cast_send::BindObject{*press.object.object});
        return;
    }
    // No mask test here, unlike the object branch: the choice is passed on together with
    // BindChecks. Both the entity and the GUID must be known.
    if (press.hovered.unit_entity && press.hovered.unit) {
        bind_target_unit(ladder, BindChecks{&w}, *press.hovered.unit_entity, *press.hovered.unit);
    } else if (press.hovered.corpse_entity && press.hovered.corpse) {
        corpse::bind_target_corpse(ladder, BindChecks{&w}, *press.hovered.corpse_entity, *press.hovered.corpse);
    }
}

// Recomputes the cast cursor from what is hovered now. While no spell waits it returns at once and
// leaves WorldCursor to whatever set it.
void drive_targeting_cursor(engine::World& w) {
    const auto* waiting_res = w.res<SpellTargeting>();
    if (!waiting_res || !waiting_res->waiting()) return;
    const SpellTargeting waiting = *waiting_res;
    const auto* hovered = w.res<target::Hovered>();
    const auto* object = w.res<target::HoveredObject>();
    const auto* occlusion = w.res<target::PickOcclusion>();
    const auto* spells = w.res<ui_action::Spells>();
    const BindChecks checks{&w};
    const auto me = world_detail::player_position(w);
    // Stays false when no branch applies, so pointing at nothing suitable shows the refused
    // cursor.
    bool valid = false;
    // The first branch that matches decides, even if its answer is no: a unit that fails its test
    // is not tried again as ground. A hovered unit does not block the ground branch when the mask
    // has no unit bits.
    if ((waiting.mask & 0x4800) && hovered && object && world_detail::object_in_front(*hovered, *object)) {
        // The spell must open the object's lock as it stands now, and reach the object's position.
        const auto* t = w.alive(*object->entity) ? w.get<engine::Transform>(*object->entity) : nullptr;
        if (t && me && world_detail::opens_lock(w, spells, waiting.spell_id, *object)) {
            cast_target::RangeInputs context;
            const range_units::RangeUnits units(w);
            context.caster = units.caster();
            context.target = units.caster_attack_target();
            valid = cursor::ground_point_in_range(spells, waiting.spell_id, context, world_detail::modifiers(w), *me,
                                                  t->translation);
        }
    } else if ((waiting.mask & 0x878e) && hovered && hovered->unit_entity) {
        valid = can_target_unit(waiting, checks, *hovered->unit_entity);
    } else if ((waiting.mask & 0x8600) && hovered && hovered->corpse_entity) {
        // The bits 0x8600 are all contained in the unit mask 0x878e, so a corpse is reached only
        // when no unit is hovered.
        valid = corpse::can_target_corpse(waiting, checks, *hovered->corpse_entity);
    } else if ((waiting.mask & 0x0060) && me && occlusion && occlusion->blocked) {
        const auto* row = spells ? spells->get(waiting.spell_id) : nullptr;
        const auto* range = row ? spells->range(*row) : nullptr;
        if (!row || !range) {
            // With no spell row or range entry there is no limit to apply, and any ground hit
            // counts as valid.
            valid = true;
        } else {
            const range_units::RangeUnits units(w);
            const auto caster = units.caster().body().value_or(quarnel_formats::spells::ranges::RangeBody{});
            // If no limits can be worked out both become 0, which accepts only the player's own
            // position.
            const auto limits = world_detail::modifiers(w).min_max_range(*row, range, caster, {}).value_or(std::pair{0.0f, 0.0f});
            const glm::vec3 d = *occlusion->blocked - *me;
            const float squared = d.x * d.x + d.y * d.y + d.z * d.z;
            // Compares squares and so needs no root. With limits 8 and 30 and an offset of (12,
            // 16, 0), the value 400 lies between 64 and 900 and is valid; both ends are included.
            valid = limits.first * limits.first <= squared && squared <= limits.second * limits.second;
        }
    }
    // The first member is the refused state, hence the negation.
    const target::WorldCursor next{!valid, target::CursorKind::Cast};
    const auto* now = w.res<target::WorldCursor>();
    // An unchanged cursor is not written again.
    if (now && *now == next) return;
    if (auto* slot = w.res_mut<target::WorldCursor>()) *slot = next;
    else w.insert_resource(next);
}

}  // namespace quarnel_app::spell::targeting
