/*
 * Takes a snapshot of the pet's statistics on each run with a script host and, when it differs
 * from the last push, remembers it, pushes it and fires events for the changed parts. The family
 * takes the longest way: the pet's fields give an entry, the name cache gives its creature record,
 * and the family tables turn that into what is shown. Nothing waits for a record: the snapshot is
 * built without one, and a later run picks it up.
 */
#include "quarnel_app/interface/ui_pet_stats/feed.hpp"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "engine/core/log.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_app::ui_pet_stats {

namespace feed_detail {

constexpr engine::log::Target kLog{"quarnel_app::ui_pet_stats"};

template <class T>
std::string or_none(const std::optional<T>& value) {
    return value ? fmt::format("{}", *value) : std::string("none");
}

void log_changes(const std::optional<PetStatsPush>& memo, const PetStatsPush& now, const StatsChanges& changed) {
    const PetStats& stats = now.stats;
    if (changed.happiness)
        engine::log::debug(kLog, "ui_pet_stats: happiness {} ({}% damage), loyalty {}", or_none(stats.happiness),
                           stats.damage_percent, or_none(stats.loyalty));
    // Compares the two pushes directly instead of using a change flag, so a first push logs the
    // family too.
    if (!memo || memo->stats.family != stats.family)
        engine::log::debug(kLog, "ui_pet_stats: pet family {}, diet [{}]", or_none(stats.family),
                           fmt::join(stats.food_types, ", "));
}

void fire_changes(quarnel_ui::script::UiScript& ui, const StatsChanges& changed) {
    using quarnel_ui::script::types::ScriptValue;
    const auto fire = [&](const char* event) { ui.fire_event(event, {ScriptValue(std::string_view("pet"))}); };
    // The flags are independent: one push can fire all three events, or none when no flag is set.
    if (changed.happiness) fire("UNIT_HAPPINESS");
    if (changed.experience) fire("UNIT_PET_EXPERIENCE");
    if (changed.training) fire("UNIT_PET_TRAINING_POINTS");
}

}  // namespace feed_detail

// Works without a command writer, passing a null sender. The writer is taken past change
// detection, so a lookup repeated each frame does not mark it as changed.
const names::CreatureRecord* CreatureRecords::record(uint32_t entry, uint64_t guid) {
    if (!names) return nullptr;
    ::quarnel_app::net::NetCommands* sender = commands ? &(*commands).bypass_change_detection() : nullptr;
    return (*names)->resolve_creature(entry, guid, sender);
}

FamilyView family_of(const ObjectFields* unit, uint64_t guid, CreatureRecords& records,
                     const PetFamilyTables* tables) {
    if (!unit) return {};
    const auto entry = unit->object_entry();
    if (!entry) return {};
    const names::CreatureRecord* record = records.record(*entry, guid);
    // A record not yet known still goes through family_view, as no family; only a unit without
    // fields or entry gets the default view.
    return family_view(tables, record ? std::optional(record->family) : std::nullopt);
}

void feed_pet_stats(ScriptHost vm, engine::Res<ui_pet::PetBar> bar, ui_pet::PetUnit unit, SelfFields self,
                    PetTables tables, CreatureRecords records,
                    engine::Local<ui_script::VmMemo<std::optional<PetStatsPush>>> memo) {
    if (!vm) return;
    quarnel_ui::script::UiScript& ui = (*vm).bypass_change_detection();
    std::optional<PetStatsPush>& pushed = memo->get(ui);

    const uint64_t pet_guid = bar->pet_guid;
    const ObjectFields* pet = pet_guid != 0 ? unit.store(pet_guid) : nullptr;
    const auto mine = self.single();
    const ObjectFields* player = mine ? &std::get<0>(*mine).fields : nullptr;
    FamilyView family = family_of(pet, pet_guid, records, tables.family_tables());
    PetStatsPush now = pet_stats_snapshot(pet, player, tables.stat_tables(), std::move(family));
    // An empty memo means nothing was pushed yet, so the first snapshot goes out even without a
    // pet.
    if (pushed && same_push(*pushed, now)) return;

    const StatsChanges changed = stats_changes(pushed, now);
    feed_detail::log_changes(pushed, now, changed);
    // Copied before the next line moves the statistics out of `now`, and after the comparison that
    // needed the previous push.
    pushed = now;
    ui.set_pet_stats(now.has_pet_ui, std::move(now.stats));
    feed_detail::fire_changes(ui, changed);
}

}  // namespace quarnel_app::ui_pet_stats
