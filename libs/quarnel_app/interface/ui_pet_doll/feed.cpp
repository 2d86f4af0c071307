/*
 * Keeps the pet panel's booth and the script host's pet statistics in step with the pet on the
 * bar. The booth is served first, before any early return for the statistics, as it must follow
 * the facing even when those stand still. The statistics are then withdrawn, left alone or pushed
 * with events, judged against the record remembered for that interpreter.
 */
#include "quarnel_app/interface/ui_pet_doll/feed.hpp"

#include <utility>

#include "engine/core/log.hpp"
#include "quarnel_app/interface/ui_char/combat_stats.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_pet_doll {

namespace feed_detail {

constexpr engine::log::Target kLog{"quarnel_app::ui_pet_doll"};

// The booth takes the frame's facing and the pet's entity, touched only when either moves.
void point_booth(engine::ResMut<portrait::PetDollBooth>& booth, float facing, std::optional<engine::Entity> pet) {
    const portrait::PetDollBooth& now = booth.get();
    // An exact float comparison is enough, because the booth holds a plain copy of the last
    // facing.
    if (now.facing == facing && now.pet == pet) return;
    portrait::PetDollBooth& edit = booth.edit();
    edit.facing = facing;
    edit.pet = pet;
}

}  // namespace feed_detail

void feed_pet_doll(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> vm,
                   engine::Res<ui_pet::PetBar> bar, ui_pet::PetUnit unit, engine::ResMut<portrait::PetDollBooth> booth,
                   engine::Local<ui_script::VmMemo<DollMemory>> memo) {
    using namespace feed_detail;
    if (!vm) return;
    quarnel_ui::script::UiScript& host = **vm;
    DollMemory& memory = memo->get(host);

    const uint64_t pet_guid = bar->pet_guid;
    // No pet gives no entity, which is passed on so that the booth lets go of the former one.
    const std::optional<engine::Entity> pet = pet_guid != 0 ? unit.entity(pet_guid) : std::nullopt;
    point_booth(booth, host.model_pane_facing(kModelFrame), pet);
    const ui_pet::ObjectFields* fields = pet_guid != 0 ? unit.store(pet_guid) : nullptr;
    std::optional<ui_char::UnitCombatStats> stats;
    if (fields) stats = ui_char::unit_combat_stats(*fields);

    if (!stats) {
        // Withdraws only once: after the reset below, later runs without statistics end here.
        if (!memory.stats) return;
        host.set_pet_combat_stats(std::nullopt);
        memory.stats.reset();
        return;
    }
    if (memory.stats == stats) return;
    host.set_pet_combat_stats(*stats);
    if (!memory.stats)
        engine::log::debug(kLog, "ui_pet_doll: pet stats resolved — {} armor, {}-{} damage", stats->resistances[0],
                           stats->min_damage, stats->max_damage);
    // Needs the old record as well as the new one, so memory is overwritten only after this call.
    ui_char::fire_stat_transitions(host, "pet", memory.stats, *stats);
    memory.stats = std::move(stats);
}

}  // namespace quarnel_app::ui_pet_doll
