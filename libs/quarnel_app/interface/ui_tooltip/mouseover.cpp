/*
 * Decides once per run what the world tooltip describes and tells the script host only what has
 * changed. drive_mouseover_tooltip gathers its inputs into a Run, tries the hovered unit first,
 * then the nearer of game object and corpse, and fades the tooltip when neither is there. The show
 * functions compare the subject with the remembered LastHover and record a new one only after the
 * tooltip call. A subject whose data is still missing is therefore tried again on the next run.
 * lock_lines, compare_copy and interface_point work on their arguments alone, without a Run.
 */
#include "quarnel_app/interface/ui_tooltip/mouseover.hpp"

#include <array>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "quarnel_app/session/go_templates/go_templates.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/game/target/hover_probe.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/game/ui_action/player_actions.hpp"
#include "quarnel_app/session/ui_party/group_state.hpp"
#include "quarnel_app/game/ui_script/resources.hpp"
#include "quarnel_app/interface/ui_unit/held/held_units.hpp"
#include "quarnel_app/game/world_touch/props.hpp"
#include "quarnel_protocol/messages/fields.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_tooltip {

namespace {

using quarnel_ui::script::UiScript;
using target::lock::GoLockFacts;
using target::lock::LockVerdict;

// The interface is laid out 768 units high at an interface scale of 1.
constexpr float kInterfaceHeight = 768.0f;
// A type-5 (generic) object whose template asks for it shows its tooltip at the pointer.
constexpr uint32_t kGoGeneric = 5;

// Null both for no entity and for an entity without an ObjectStore. The pointer leads into the
// component itself, so it is good only while that component stays in place.
const net::ObjectFields* fields_of(const engine::Query<const net::ObjectStore&>& stores,
                                   std::optional<engine::Entity> entity) {
    if (!entity) return nullptr;
    const auto item = stores.get(*entity);
    return item ? &std::get<0>(*item).fields : nullptr;
}

std::string hex(uint64_t guid) { return fmt::format("{:#x}", guid); }

// The hovered unit, unless a game object is strictly nearer.
std::optional<std::pair<engine::Entity, uint64_t>> unit_candidate(const target::Hovered* hovered,
                                                                  const target::HoveredObject& object) {
    return hovered ? hovered->mouseover(object) : std::nullopt;
}

}  // namespace

UnitState compare_copy(UnitState view) {
    view.health = view.max_health = 0;
    view.power = view.max_power = 0;
    return view;
}

// Works in logical pixels first, then divides by k, the logical pixels per interface unit. A
// window 1536 physical pixels high at factor 2 is 768 logical, so k is 1 at interface scale 1; a
// cursor at physical (400, 336) becomes logical (200, 168) and then (200, 600), counted from the
// bottom.
std::optional<glm::vec2> interface_point(const engine::platform::Window& window, float ui_scale,
                                         std::optional<glm::vec2> probe_point) {
    const float factor = window.scale();
    const float height = factor > 0.0f ? float(window.physical.y) / factor : 0.0f;
    float k = height > 0.0f ? height / kInterfaceHeight * ui_scale : 1.0f;
    // Catches a zero, negative or NaN interface scale, which would otherwise spoil the divisions
    // at the end.
    if (!(k > 0.0f)) k = 1.0f;
    std::optional<glm::vec2> pointer;
    // The right and bottom edges are exclusive: in a window 800 wide, x = 800 is already outside.
    // The factor test guards the division below.
    if (const auto& c = window.cursor_physical;
        c && c->x >= 0 && c->y >= 0 && c->x < double(window.physical.x) && c->y < double(window.physical.y) && factor > 0.0f)
        pointer = glm::vec2(*c) / factor;
    else if (probe_point)
        pointer = probe_point;
    if (!pointer) return std::nullopt;
    // The cursor's y grows downwards and the interface's upwards, hence the subtraction from the
    // height.
    return glm::vec2{pointer->x / k, (height - pointer->y) / k};
}

std::vector<TooltipLine> lock_lines(const Lookup& strings, const LockLineInputs& in) {
    std::vector<TooltipLine> lines;
    const bool locked = in.facts && in.facts->locked;
    if (locked) {
        TooltipTint tint = TooltipTint::Green;
        // The slots test has to come before the call: the verdict built in object_lines
        // dereferences the slots without a check of its own.
        if (in.slots && in.verdict && in.verdict().kind == LockVerdict::Kind::Refused) tint = TooltipTint::Red;
        if (auto text = keyed(strings, "LOCKED")) lines.emplace_back(std::move(*text), tint);
    }
    if (!in.slots) return lines;
    const target::lock::LockSlot& first = (*in.slots)[0];
    // Unknown facts become default ones, so the line for the first slot can still appear when no
    // "LOCKED" line could.
    const GoLockFacts facts = in.facts.value_or(GoLockFacts{});
    if (!target::lock::action_applies(first.action, facts)) return lines;
    if (first.kind == target::lock::kKeySlot) {
        const std::optional<std::string> item = in.item_name ? in.item_name(first.index) : std::nullopt;
        if (!item) return lines;
        const std::array args{Arg(*item)};
        if (auto text = keyed(strings, "LOCKED_WITH_ITEM", args)) lines.emplace_back(std::move(*text), TooltipTint::White);
    } else if (first.kind == target::lock::kLockTypeSlot && !locked) {
        const std::optional<std::string> name = in.lock_type_name ? in.lock_type_name(first.index) : std::nullopt;
        if (!name) return lines;
        const std::array args{Arg(*name)};
        if (auto text = keyed(strings, "LOCKED_WITH_SPELL", args)) lines.emplace_back(std::move(*text), TooltipTint::Red);
    }
    return lines;
}

namespace {

// Everything one run reads, gathered once so that each step below is a short function.
struct Run {
    // Run borrows everything it names from the system's parameters and memo, so it must not be
    // kept past the call that built it. The pointers are null when a resource or the player's
    // store is absent; the steps test them before use or pass them on as they are.
    UiScript& vm;
    const target::Hovered* hovered;
    const target::HoveredObject& object;
    const PrimaryWindows& windows;
    const engine::Query<const net::ObjectStore&>& stores;
    const engine::Query<const world_touch::GoAnim&>& anims;
    const net::ObjectFields* player;
    const names::NameCache* names;
    net::NetCommands* commands;
    const go_templates::GameObjectTemplates* templates;
    const items::Items* items;
    const ui_party::GroupState* group;
    const target::ReactionInputs& reaction;
    const target::GoLockInputs& locks;
    const ui_action::PlayerActions* actions;
    float ui_scale;
    // These four are references into the memo, so writing them here is what carries state over to
    // the next run.
    LastHover& last;
    std::optional<UnitState>& last_view;
    std::string& probe_text;
    bool& pushed;
    const ui_unit::SnapshotTables& tables;
};

// The full view of a held unit, not the bare snapshot: the interface asks "mouseover" for its raid
// icon, faction group and attackability as it asks any other unit token, and the bare snapshot
// would answer none, none and false for a unit that has them.
std::optional<UnitState> unit_view(const Run& r, const net::ObjectFields& fields, uint64_t guid) {
    // Without the name cache there is no view, and the driver goes on to the object and corpse
    // under the pointer.
    if (!r.names) return std::nullopt;
    static const ui_party::GroupState kNoGroup;
    const ui_unit::CreatureTypeSources creature_types = r.tables.creature_types(*r.names);
    const ui_unit::held::HeldUnits context{*r.names,
                                           r.commands,
                                           r.reaction.standings(),
                                           r.group ? *r.group : kNoGroup,
                                           r.reaction.faction_catalog(),
                                           r.player,
                                           r.tables.classes(),
                                           creature_types};
    return context.state(fields, guid);
}

// The unit's view under "mouseover" every frame; the tooltip only when its subject changed.
void show_unit(Run& r, uint64_t guid, UnitState view) {
    // The view goes in before the tooltip call, which refers to it by the token "mouseover". It
    // must also come before the move into compare_copy, which empties the local view.
    r.vm.set_unit("mouseover", view);
    r.pushed = true;
    UnitState copy = compare_copy(std::move(view));
    // Health falling from 80 to 79 leaves the copy equal and ends here; a change in another
    // compared field, or another guid, rebuilds the tooltip.
    if (r.last == LastHover::unit(guid) && r.last_view == copy) return;
    (void)r.vm.world_tooltip_unit("mouseover");
    r.last = LastHover::unit(guid);
    r.last_view = std::move(copy);
}

// Does nothing once the last subject is none, so repeated runs over empty ground send one fade.
// last_view may stay behind: the guid test in show_unit fails first, so returning to the same unit
// builds the tooltip again.
void fade(Run& r) {
    if (r.last == LastHover::none()) return;
    r.vm.world_tooltip_fade();
    r.last = LastHover::none();
}

std::optional<glm::vec2> pointer_position(const Run& r) {
    // Returns from inside the loop, so the first primary window decides and no window gives none.
    for (auto [window] : r.windows) return interface_point(window, r.ui_scale, target::hover_probe_point());
    return std::nullopt;
}

void log_probe_hold(Run& r, uint64_t guid) {
    std::string text = fmt::format("held Go({}) — plate up {}", hex(guid), r.vm.world_tooltip_up());
    // This runs on each frame the object is held under an armed probe; comparing with the last
    // text keeps an unchanged state from being logged again.
    if (text == r.probe_text) return;
    engine::log::info("hover probe/tooltip: {}", text);
    r.probe_text = std::move(text);
}

std::vector<TooltipLine> object_lines(const Run& r, const go_templates::GoTemplate& tmpl, const net::ObjectFields* fields,
                                      engine::Entity entity) {
    LockLineInputs in;
    const quarnel_formats::lock::LockCatalog* catalog = r.locks.lock_catalog();
    // Slots stay null for a template without a lock id or while the catalog is absent, and
    // lock_lines then stops after the possible "LOCKED" line.
    if (tmpl.lock_id != 0 && catalog) in.slots = catalog->slots(tmpl.lock_id);
    if (fields) {
        std::optional<uint32_t> state;
        // The animation component's wire state wins over the update field, and 0 stands in when
        // neither has one.
        if (const auto anim = r.anims.get(entity)) state = std::get<0>(*anim).wire_state;
        if (!state) state = fields->gameobject_state();
        in.facts = target::lock::go_facts(fields, state.value_or(0));
    }
    const target::lock::LockSlots* slots = in.slots;
    // Taken after in.facts is filled, because the verdict below captures this copy; taken earlier
    // it would judge default facts.
    const GoLockFacts facts = in.facts.value_or(GoLockFacts{});
    // The closures hold r by reference. That is sound because lock_lines calls them before this
    // function returns and keeps none of them.
    in.verdict = [&r, slots, facts] {
        return r.locks.resolve(*slots, r.actions ? &r.actions->known_spells : nullptr, r.player, facts);
    };
    in.item_name = [&r](uint32_t item) -> std::optional<std::string> {
        const auto* info = r.items ? r.items->template_of(item, 0, r.commands) : nullptr;
        if (!info) return std::nullopt;
        return info->name;
    };
    in.lock_type_name = [&r](uint32_t lock_type) -> std::optional<std::string> {
        const auto* types = r.locks.lock_type_catalog();
        const std::string* name = types ? types->name(lock_type) : nullptr;
        if (!name) return std::nullopt;
        return *name;
    };
    return lock_lines(global_strings(r.vm), in);
}

void show_object(Run& r, engine::Entity entity, uint64_t guid) {
    const net::ObjectFields* fields = fields_of(r.stores, entity);
    const go_templates::GoTemplate* tmpl = r.templates ? r.templates->get(guid) : nullptr;
    // Needs both the fields and the template, so an object whose template has not arrived counts
    // as not seated and reaches the request below.
    const bool seated = fields && fields->gameobject_type_id() == kGoGeneric && tmpl && tmpl->floating_tooltip;
    const std::optional<glm::vec2> at = seated ? pointer_position(r) : std::nullopt;
    // For an object already shown, the lines are left alone and a seated tooltip just follows the
    // pointer.
    if (r.last == LastHover::gameobject(guid)) {
        if (target::hover_probe_armed()) log_probe_hold(r, guid);
        if (at) r.vm.world_tooltip_move(at->x, at->y);
        return;
    }
    // A tooltip that belongs at the pointer waits until there is a position. The last subject is
    // left as it was, so the next run tries again.
    if (seated && !at) return;
    if (target::hover_probe_armed())
        engine::log::info("hover probe/tooltip: guid {} cursor_seated {} cursor_ui {} template {}", hex(guid), seated,
                          at ? fmt::format("({}, {})", at->x, at->y) : std::string("none"),
                          tmpl ? fmt::format("\"{}\"", tmpl->name) : std::string("none"));
    if (!tmpl) {
        // The object is not recorded as shown, so later runs come back here until the template is
        // known and then build the tooltip.
        if (r.templates) (void)r.templates->request(guid, r.commands);
        return;
    }
    const std::vector<TooltipLine> lines = object_lines(r, *tmpl, fields, entity);
    std::optional<std::pair<float, float>> place;
    if (at) place = std::pair{at->x, at->y};
    (void)r.vm.world_tooltip_gameobject(tmpl->name, lines, place);
    r.last = LastHover::gameobject(guid);
}

void show_corpse(Run& r, engine::Entity entity, uint64_t guid) {
    const net::ObjectFields* fields = fields_of(r.stores, entity);
    if (!fields) return;
    // Comes before the same-subject test, so a corpse already shown fades as soon as it is bones
    // with nothing to loot.
    if (fields->corpse_is_bones() && !fields->corpse_lootable()) return fade(r);
    if (r.last == LastHover::corpse(guid)) return;
    // A corpse keeps its owner where a unit keeps its charm.
    const std::optional<uint64_t> owner = fields->unit_charm();
    if (!owner || *owner == 0 || !r.names) return;
    // An unresolved owner name leaves without recording the corpse, so the line appears on a later
    // run once the name is known.
    const std::optional<std::string> name = r.names->resolve_unit(*owner, nullptr, r.commands);
    if (!name) return;
    const std::array args{Arg(*name)};
    const std::optional<std::string> text = keyed(global_strings(r.vm), "CORPSE_TOOLTIP", args);
    if (!text) return;
    (void)r.vm.world_tooltip_gameobject(*text, {}, std::nullopt);
    r.last = LastHover::corpse(guid);
}

}  // namespace

void drive_mouseover_tooltip(ScriptHost host, engine::Option<engine::Res<target::Hovered>> hovered,
                             engine::Option<engine::Res<target::HoveredObject>> hovered_object,
                             PrimaryWindows windows, engine::Query<const net::ObjectStore&> stores,
                             engine::Query<const world_touch::GoAnim&> anims, SelfStores self, HoverCaches caches,
                             target::ReactionInputs reaction, target::GoLockInputs locks,
                             engine::Option<engine::Res<ui_action::PlayerActions>> actions,
                             engine::Option<engine::Res<ui_script::UiScaleCvar>> ui_scale, HoverMemo memo,
                             ui_unit::SnapshotTables tables) {
    if (!host) return;
    UiScript& vm = (*host).bypass_change_detection();
    // Run keeps the object by reference, so the empty default needs storage that outlives the
    // initialiser.
    static const target::HoveredObject kNoObject;
    const net::ObjectFields* player = nullptr;
    if (const auto one = self.single()) player = &std::get<0>(*one).fields;
    Run r{vm,
          hovered ? &(*hovered).get() : nullptr,
          hovered_object ? (*hovered_object).get() : kNoObject,
          windows,
          stores,
          anims,
          player,
          caches.names ? &(*caches.names).get() : nullptr,
          caches.commands ? &(*caches.commands).bypass_change_detection() : nullptr,
          caches.templates ? &(*caches.templates).get() : nullptr,
          caches.items ? &(*caches.items).get() : nullptr,
          caches.group ? &(*caches.group).get() : nullptr,
          reaction,
          locks,
          actions ? &(*actions).get() : nullptr,
          ui_scale ? (*ui_scale).get().scale : 1.0f,
          memo.last_hover->get(vm),
          memo.last_unit_view->get(vm),
          *memo.probe_text,
          memo.mouseover_pushed->get(vm),
          tables};

    // A unit lacking fields or a view does not end the run; control falls through as if no unit
    // were hovered.
    if (const auto unit = unit_candidate(r.hovered, r.object)) {
        if (const net::ObjectFields* fields = fields_of(r.stores, unit->first))
            if (std::optional<UnitState> view = unit_view(r, *fields, unit->second))
                return show_unit(r, unit->second, std::move(*view));
    }
    // Clears the token once after the pointer leaves a unit, and must precede the returns below,
    // or scripts would still find the old unit while an object or corpse is shown.
    if (r.pushed) vm.set_unit("mouseover", std::nullopt);
    r.pushed = false;

    const bool has_object = r.object.entity && r.object.object;
    const bool has_corpse_entity = r.hovered && r.hovered->corpse_entity;
    // A tie goes to the corpse: with both at distance 5 the object is passed over, at 4.9 it wins.
    // The corpse test comes first because r.hovered may be null, and it is read only when a corpse
    // entity exists.
    if (has_object && (!has_corpse_entity || r.hovered->distance > r.object.distance))
        return show_object(r, *r.object.entity, *r.object.object);
    if (has_corpse_entity && r.hovered->corpse) return show_corpse(r, *r.hovered->corpse_entity, *r.hovered->corpse);
    // Reached when there is no object or corpse to show, including a corpse entity that carries no
    // guid.
    fade(r);
}

}  // namespace quarnel_app::ui_tooltip
