// The pet panel's snapshot, computed from the pet's and the player's update fields and the pet
// tables: a hunter's pet shows its happiness, loyalty, experience, training points and diet; any
// other pet only its family and icon. Also which parts of it changed against the last push, for
// the panel's three events.
#pragma once

#include <optional>

#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/interface/ui_pet_stats/tables.hpp"
#include "quarnel_ui/script/pet/state.hpp"

namespace quarnel_app::ui_pet_stats {

using ::quarnel_app::net::ObjectFields;
using quarnel_ui::script::pet::PetStats;

inline constexpr uint8_t kHunterClass = 3;
inline constexpr uint8_t kHappinessPower = 4;

// What the feed hands the interface: whether the pet panel shows at all, and what it shows.
struct PetStatsPush {
    bool has_pet_ui = false;
    PetStats stats;
};

// Equal in every field, the two rates as numbers (a rate whose bits are unchanged counts as equal
// too, so that a table's NaN does not push the same snapshot every frame).
[[nodiscard]] bool same_push(const PetStatsPush& a, const PetStatsPush& b);

// `pet` and `player` are the update fields (none when not in view); `family` is what the pet's
// creature record names (empty while the record is being asked for).
[[nodiscard]] PetStatsPush pet_stats_snapshot(const ObjectFields* pet, const ObjectFields* player,
                                              const PetStatTables* tables, FamilyView family);

struct StatsChanges {
    bool happiness = false;
    bool experience = false;
    bool training = false;
    bool operator==(const StatsChanges&) const = default;
};

// Every part counts as changed against an empty memo. Happiness compares its presence, its level
// and the two rates bit for bit.
[[nodiscard]] StatsChanges stats_changes(const std::optional<PetStatsPush>& memo, const PetStatsPush& now);

}  // namespace quarnel_app::ui_pet_stats
