/*
 * Rebuilds the spell tooltip views whose inputs changed and hands them to the script host.
 * feed_spell_tooltips wraps the installed host in a port and calls run_spell_tooltips, which
 * gathers the spells that are asked for or may be shown without having an entry yet, takes the
 * player's and the pet's snapshots, and lets their differences from the previous run add
 * invalidated ids. The two id lists are then sorted, freed of repeats, built and passed to the
 * port. SpellFeedMemory carries the snapshots, the modifier copy and the dependency maps from run
 * to run.
 */
#include "quarnel_app/interface/ui_tooltip/spell_feed.hpp"

#include <algorithm>

#include "engine/ecs/world.hpp"
#include "quarnel_app/game/creature_anim/types.hpp"
#include "quarnel_app/session/items/item_sub_classes.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/net/state.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/spell/mods.hpp"
#include "quarnel_app/game/ui_action/player_actions.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/interface/ui_quest/header_names.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/game/ui_spellbook/skill_lines.hpp"
#include "quarnel_app/interface/ui_spellbook/talents.hpp"
#include "quarnel_app/game/ui_trainer/trainer.hpp"
#include "quarnel_protocol/messages/fields.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_tooltip::spell_feed {

namespace feed_detail {

namespace qnet = ::quarnel_app::net;

// An id in `held` has a valid view and is skipped. Should that view be invalidated later in the
// same run, invalidate queues the id itself, so nothing is missed.
void append_missing(std::vector<uint32_t>& ids, const std::vector<uint32_t>& more, const DepsMap& held) {
    for (const uint32_t id : more)
        if (!held.contains(id)) ids.push_back(id);
}

// The rank spells of the talents of the player's class, each rank in order, unused ranks skipped.
void append_talent_spells(std::vector<uint32_t>& ids, const ui_spellbook::Talents& talents, const ObjectFields& player,
                          const DepsMap& held) {
    const uint32_t race = player.unit_race().value_or(0);
    const uint32_t cls = player.unit_class().value_or(0);
    for (const auto* tab : talents.catalog.tabs_for_class(race, cls))
        for (const auto& talent : talents.catalog.talents_in_tab(tab->id))
            for (const uint32_t spell : talent.rank_spells)
                if (spell != 0 && !held.contains(spell)) ids.push_back(spell);
}

std::vector<uint32_t> player_ids(SpellTooltipPort& port, const SpellTooltipSources& from,
                                 const ui_action::PlayerActions* actions, const ObjectFields* player,
                                 const DepsMap& held) {
    // Ids asked for go in unfiltered, so asking builds a view again even when it is held; the
    // other sources are filtered by `held`.
    std::vector<uint32_t> ids = port.take_asks(false);
    append_missing(ids, port.subjects(false), held);
    if (actions)
        for (const uint32_t id : actions->known_spells)
            if (!held.contains(id)) ids.push_back(id);
    if (from.trainer_subjects) append_missing(ids, from.trainer_subjects->tooltip_spells, held);
    if (from.talents && player) append_talent_spells(ids, *from.talents, *player, held);
    return ids;
}

std::vector<uint32_t> pet_ids(SpellTooltipPort& port, const SpellTooltipSources& from, const DepsMap& held) {
    std::vector<uint32_t> ids = port.take_asks(true);
    append_missing(ids, port.subjects(true), held);
    if (from.trainer_subjects) append_missing(ids, from.trainer_subjects->pet_spells, held);
    return ids;
}

// The area name of the hearth's bind point.
std::optional<std::string> home_name(const engine::World& w) {
    return ui_quest::home_area_name(w.res<qnet::HomeBind>(), w.res<ui_quest::QuestHeaderNamesRes>());
}

// Seen and PetSeen record the presence of a target through the optional, so an absent unit has to
// become none rather than facts with a meaningless reach.
std::optional<RangeFacts> known(RangeFacts facts) {
    if (facts.kind == spell::range_units::UnitKind::Absent) return std::nullopt;
    return facts;
}

// The modifiers compared with the feed's copy, only in frames in which the resource was written.
void modifier_changes(const engine::World& w, const spell::mods::SpellModifiers& mods, SpellFeedMemory& memory,
                      Changes& changes) {
    const engine::Tick tick = w.res_changed_tick<spell::mods::SpellModifiers>();
    // The first run has nothing to compare with, so it stores the copy and the tick and reports no
    // change.
    if (!memory.mods_copy) {
        memory.mods_copy = mods;
        memory.mods_tick = tick;
        return;
    }
    // Equal ticks skip the diff. The new tick is stored before the diff, so a write that changed
    // no value costs one comparison and is not looked at again.
    if (tick == memory.mods_tick) return;
    memory.mods_tick = tick;
    const auto [rows, family] = memory.mods_copy->diff(mods);
    changes.mods = rows;
    changes.family = family;
    memory.mods_copy = mods;
}

// The pet's facts when its entity is known, else a lone unit of reach 1.5 without a target.
struct PetFacts {
    std::optional<uint64_t> guid;
    const ObjectFields* fields = nullptr;
    RangeFacts facts = RangeFacts::no_caster();
    std::optional<RangeFacts> target;
};

// Fills in as much as is known, step by step: no pet leaves the defaults, a GUID without an entity
// still gives the GUID and perhaps the fields, and an entity that is not engaged gives its facts
// but no target.
PetFacts pet_facts(engine::World& w, const ObjectFields* player, const qnet::Objects& objects,
                   const spell::range_units::RangeUnits& units) {
    PetFacts out;
    const auto guid = player ? player->unit_pet_guid() : std::nullopt;
    if (!guid || *guid == 0) return out;
    out.guid = guid;
    if (const auto* store = objects.object(*guid)) out.fields = &store->fields;
    const auto entity = objects.entity(*guid);
    if (!entity) return out;
    out.facts = units.unit(*entity);
    if (const auto* engaged = w.get<creature_anim::Engaged>(*entity)) out.target = known(units.attack_target(engaged->victim));
    return out;
}

// std::unique removes neighbours only, so the sort has to come first: 7, 3, 7 becomes 3, 7, 7 and
// then 3, 7.
void sort_unique(std::vector<uint32_t>& ids) {
    std::ranges::sort(ids);
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

}  // namespace feed_detail

// The initialisers are positional and follow the member order. A missing resource is a null
// pointer: run_spell_tooltips stops without spells, while the trainer subjects and talents are
// tested where they are read.
SpellTooltipSources SpellTooltipSources::of(const engine::World& world) {
    return {world.res<ui_action::Spells>(), world.res<ui_trainer::TrainerTooltipSubjects>(),
            world.res<ui_spellbook::Talents>()};
}

void run_spell_tooltips(engine::World& w, SpellFeedState& state, SpellTooltipPort& port) {
    namespace qnet = ::quarnel_app::net;
    SpellFeedMemory& memory = state.get(port);
    const SpellTooltipSources from = SpellTooltipSources::of(w);
    const auto* modifiers = w.res<spell::mods::SpellModifiers>();
    const auto* templates = w.res<items::Items>();
    // Leaving before the asks are taken keeps them with the port for a later run.
    if (!from.spells || !modifiers || !templates) return;
    auto* commands = w.res_mut<qnet::NetCommands>();

    static const qnet::GuidIndex kNoObjects{};
    const auto* index = w.res<qnet::GuidIndex>();
    const qnet::Objects objects(index ? *index : kNoObjects, w.query<const qnet::ObjectStore&>(),
                                w.query<engine::Entity, engine::With<qnet::SelfPlayer>>());
    const ObjectFields* player = nullptr;
    for (auto [store] : w.query<const qnet::ObjectStore&, engine::With<qnet::SelfPlayer>>()) {
        player = &store.fields;
        break;
    }

    // Both lists are collected against the maps as they stand before this run's invalidation; ids
    // dropped further down are appended by the invalidate calls.
    std::vector<uint32_t> player_list =
        feed_detail::player_ids(port, from, w.res<ui_action::PlayerActions>(), player, memory.player_deps);
    std::vector<uint32_t> pet_list = feed_detail::pet_ids(port, from, memory.pet_deps);
    std::optional<std::string> home = feed_detail::home_name(w);

    // The player's snapshot against the last one, then the views its changes hit.
    const spell::range_units::RangeUnits units(w);
    const RangeFacts caster = units.caster();
    const std::optional<RangeFacts> target = feed_detail::known(units.caster_attack_target());
    // `home` is copied here because the view inputs take it over further down.
    Seen seen = Seen::of(player, home, caster, target, *templates, objects);
    Changes changes = memory.seen ? Changes::between(*memory.seen, seen) : Changes{};
    feed_detail::modifier_changes(w, *modifiers, memory, changes);
    // The old counts have to survive until with_reagents has compared them, so the stored map is
    // replaced only afterwards.
    ReagentMemory reagents = reread_reagents(memory.reagents, player, objects, *templates, commands);
    changes = Changes::with_reagents(std::move(changes), memory.reagents, reagents);
    memory.reagents = std::move(reagents);
    memory.seen = std::move(seen);
    invalidate(changes, memory, player_list, pet_list);

    // The pet's snapshot: any difference rebuilds every pet view.
    const feed_detail::PetFacts pet = feed_detail::pet_facts(w, player, objects, units);
    const PetSeen pet_seen = PetSeen::of(pet.guid, pet.fields, pet.facts, pet.target);
    // A first run counts as a difference. The player's changes may already have moved some pet
    // entries, and then only the rest are moved here.
    if (!memory.pet_seen || memory.pet_seen->differs(pet_seen)) {
        memory.pet_seen = pet_seen;
        invalidate_pet(memory, pet_list);
    }

    // An id can come from several sources, such as an ask and an invalidation, and would otherwise
    // be listed twice.
    feed_detail::sort_unique(player_list);
    feed_detail::sort_unique(pet_list);
    // The snapshots are stored by now, so leaving early loses no change.
    if (player_list.empty() && pet_list.empty()) return;

    const auto* subclasses = w.res<items::ItemSubClasses>();
    const auto* skill_tables = w.res<ui_spellbook::SkillLines>();
    ViewInputs inputs{
        .pet_fields = nullptr,
        .objects = &objects,
        .items = templates,
        .commands = commands,
        .modifiers = modifiers,
        .global = [&port](std::string_view key) { return port.global_text(key); },
        .home_name = std::move(home),
        .player = player,
        .subclasses = subclasses,
        .skill_lines = skill_tables ? &skill_tables->catalog : nullptr,
        .caster = caster,
        .target = target,
        .form = player ? player->unit_shapeshift_form() : uint8_t{0},
    };
    BuiltViews player_views = build_views(player_list, *from.spells, inputs, memory, false);
    // Pet fields, caster, target and form switch to the pet for the second pass, while player,
    // modifiers, items and home name are not set again.
    inputs.pet_fields = pet.fields;
    inputs.caster = pet.facts;
    inputs.target = pet.target;
    inputs.form = pet.fields ? pet.fields->unit_shapeshift_form() : uint8_t{0};
    BuiltViews pet_views = build_views(pet_list, *from.spells, inputs, memory, true);

    for (auto& [id, view] : player_views) port.set_view(false, id, std::move(view));
    for (auto& [id, view] : pet_views) port.set_view(true, id, std::move(view));
}

namespace feed_detail {

// The installed script host.
class VmPort final : public SpellTooltipPort {
public:
    explicit VmPort(quarnel_ui::script::UiScript& vm) : vm_(&vm) {}

    uint64_t session() const override { return vm_->session(); }
    std::vector<uint32_t> take_asks(bool pet) override {
        return pet ? vm_->take_pet_spell_tooltip_asks() : vm_->take_spell_tooltip_asks();
    }
    std::vector<uint32_t> subjects(bool pet) override {
        return pet ? vm_->pet_spell_tooltip_subjects() : vm_->spell_tooltip_subjects();
    }
    void set_view(bool pet, uint32_t spell_id, SpellTooltipView view) override {
        if (pet) vm_->set_pet_spell_tooltip(spell_id, std::move(view));
        else vm_->set_spell_tooltip(spell_id, std::move(view));
    }
    std::optional<std::string> global_text(std::string_view key) const override {
        return quarnel_ui::strings::global(vm_->lua(), key);
    }

private:
    quarnel_ui::script::UiScript* vm_;
};

}  // namespace feed_detail

// The port is made anew on each call, while the memory that has to last between runs sits in the
// Local state. Without a host nothing runs and that memory stays as it is.
void feed_spell_tooltips(engine::World& world, engine::Local<SpellFeedState> state) {
    quarnel_ui::script::UiScript* vm = ui_script::installed_vm(world);
    if (!vm) return;
    feed_detail::VmPort port(*vm);
    run_spell_tooltips(world, *state, port);
}

}  // namespace quarnel_app::ui_tooltip::spell_feed
