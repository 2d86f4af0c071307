/*
 * Builds a PetStatsPush from borrowed update fields and tables, and compares two of them in two
 * ways. pet_stats_snapshot fills the result in stages and returns early, so whatever a stage did
 * not reach keeps its default. same_push asks whether anything differs at all, while stats_changes
 * sorts differences into three groups and leaves out family, icon, loyalty and diet.
 */
#include "quarnel_app/interface/ui_pet_stats/snapshot.hpp"

#include <bit>
#include <tuple>
#include <utility>

namespace quarnel_app::ui_pet_stats {

namespace snapshot_detail {

// Unlike ==, this tells 0.0 from -0.0 and finds a NaN equal to itself when its bits match.
bool same_bits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }
bool same_number(float a, float b) { return a == b || same_bits(a, b); }

// With no player in view this is false, so even a hunter's pet gets the short form until the
// player's fields arrive.
bool is_hunters_pet(const ObjectFields& pet, const ObjectFields* player) {
    return player && pet.unit_is_pet_or_charm() && player->unit_class() == kHunterClass;
}

}  // namespace snapshot_detail

bool same_push(const PetStatsPush& a, const PetStatsPush& b) {
    using snapshot_detail::same_number;
    const PetStats& x = a.stats;
    const PetStats& y = b.stats;
    return a.has_pet_ui == b.has_pet_ui && x.hunter_pet == y.hunter_pet &&
           same_number(x.damage_percent, y.damage_percent) && same_number(x.loyalty_rate, y.loyalty_rate) &&
           x.happiness == y.happiness && x.loyalty == y.loyalty && x.training_points == y.training_points &&
           x.xp == y.xp && x.next_level_xp == y.next_level_xp && x.family == y.family && x.icon == y.icon &&
           x.food_types == y.food_types;
}

PetStatsPush pet_stats_snapshot(const ObjectFields* pet, const ObjectFields* player, const PetStatTables* tables,
                                FamilyView family) {
    PetStatsPush out;
    if (!pet) return out;
    PetStats& stats = out.stats;
    stats.family = std::move(family.name);
    stats.icon = std::move(family.icon);
    if (!snapshot_detail::is_hunters_pet(*pet, player)) {
        out.has_pet_ui = pet->unit_is_pet_or_charm();
        return out;
    }
    out.has_pet_ui = true;
    stats.hunter_pet = true;
    stats.food_types = std::move(family.foods);
    // Stands when the tables or the personality row are missing; the happiness level and loyalty
    // rate then keep their defaults.
    stats.damage_percent = 100.0f;
    if (const auto* personality = tables ? tables->personalities.for_pet(std::nullopt) : nullptr) {
        // A pet without a happiness value is looked up as if it were 0.
        const auto happy = personality->happiness(pet->unit_power(kHappinessPower).value_or(0));
        stats.happiness = happy.level;
        stats.damage_percent = happy.damage_percent;
        stats.loyalty_rate = happy.loyalty;
    }
    stats.loyalty = loyalty_name(tables, pet->unit_loyalty_level());
    // The interface reads the high half first, as the accessor answers them.
    const auto [high, low] = pet->unit_training_points();
    stats.training_points = {high, low};
    std::tie(stats.xp, stats.next_level_xp) = pet->unit_pet_experience();
    return out;
}

StatsChanges stats_changes(const std::optional<PetStatsPush>& memo, const PetStatsPush& now) {
    if (!memo) return {true, true, true};
    using snapshot_detail::same_bits;
    const PetStats& was = memo->stats;
    const PetStats& is = now.stats;
    StatsChanges out;
    // A rate going from 0.0 to -0.0 counts as a change here, though same_push calls those two
    // equal.
    out.happiness = was.happiness != is.happiness || !same_bits(was.damage_percent, is.damage_percent) ||
                    !same_bits(was.loyalty_rate, is.loyalty_rate);
    out.experience = was.xp != is.xp || was.next_level_xp != is.next_level_xp;
    out.training = was.training_points != is.training_points;
    return out;
}

}  // namespace quarnel_app::ui_pet_stats
