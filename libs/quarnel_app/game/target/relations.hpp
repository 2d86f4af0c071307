// How a unit stands toward the player: the seven-rung reaction ladder (0 hated … 6 revered or
// better, 3 also for a relation that cannot be told) from two units' update fields, the faction
// tables and the player's reputations, and the yes/no relations built on it. Every other module asks
// here; nothing keeps state between calls.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/ecs/commands.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/session_world.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_formats/factions.hpp"

namespace quarnel_assets {
struct WorldAssets;
}

namespace quarnel_app::target::relations {

using net::ObjectFields;
using net::Reputations;

// The faction catalog; absent when the tables could not be read.
struct Factions {
    quarnel_formats::factions::FactionCatalog catalog;
};

namespace unit_flag {
inline constexpr uint32_t kPlayerControlled = 0x8;
inline constexpr uint32_t kNotAttackableByPlayers = 0x100;
inline constexpr uint32_t kNotAttackableByNpcs = 0x200;
inline constexpr uint32_t kPvp = 0x1000;
inline constexpr uint32_t kInCombat = 0x80000;
inline constexpr uint32_t kPossessed = 0x1000000;
inline constexpr uint32_t kNotSelectable = 0x2000000;
inline constexpr uint32_t kNeverAttackable = 0x2 | 0x80 | 0x10000 | 0x100000 | kNotSelectable;
}  // namespace unit_flag
namespace player_flag {
inline constexpr uint32_t kGhost = 0x10;
inline constexpr uint32_t kFreeForAll = 0x80;
}  // namespace player_flag

// The duel state of a pair (own = the viewer, target = the unit).
struct DuelRung {
    enum class Kind : uint8_t { NotPlayerControlled, NoTeam, ArbiterMismatch, Engaged };
    Kind kind = Kind::NotPlayerControlled;
    // NotPlayerControlled: each side's 0x8 bit; NoTeam and Engaged: the duel teams; ArbiterMismatch:
    // the arbiters.
    uint64_t own = 0, target = 0;
    uint8_t rank = 0;  // Engaged: 4 on the same team, 1 on opposite ones
    bool operator==(const DuelRung&) const = default;
};

// The rung a reputation total gives.
uint8_t rung_of_total(int64_t total);

DuelRung duel_rung(const ObjectFields* unit, const ObjectFields* viewer);
// The rung's debug form: its variant and that variant's own fields, as
// "NotPlayerControlled { own: true, target: false }" or "Engaged { rank: 4, own_team: 7, target_team: 7 }".
std::string duel_rung_debug(const DuelRung& rung);
// How the unit regards the viewer.
uint8_t ring_reaction(const Factions* factions, const Reputations& reputations, const ObjectFields* unit,
                      const ObjectFields* viewer);
// How the viewer regards the unit.
uint8_t reaction_from_player(const Factions* factions, const Reputations& reputations, const ObjectFields* unit,
                             const ObjectFields* viewer);
bool ffa_reaction(const ObjectFields* unit, const ObjectFields* viewer);
// The reputation entry's at-war flag; absent when the faction has no reputation.
std::optional<bool> at_war_with(const Factions* factions, const Reputations& reputations, uint32_t faction);
bool can_attack_from_player(const Factions* factions, const Reputations& reputations, const ObjectFields* unit,
                            const ObjectFields* viewer, bool unit_is_player);
bool can_interact_from_player(const Factions* factions, const Reputations& reputations, const ObjectFields* unit,
                              const ObjectFields* viewer);
bool can_cooperate_with_player(const Factions* factions, const ObjectFields* unit, const ObjectFields* viewer);
bool plate_is_friendly(const Factions* factions, const Reputations& reputations, const ObjectFields* unit,
                       const ObjectFields* viewer, bool unit_is_player);
// The own-group mask of the unit's faction template.
std::optional<uint32_t> faction_group_mask(const Factions* factions, const ObjectFields* unit);

// Finds a unit's update fields by GUID (the owner of a pet or a totem); nothing when unknown.
using OwnerFields = std::function<const ObjectFields*(uint64_t guid)>;

// can_attack_from_player with the unit's object kind deciding whether it is a player.
bool can_attack(const ObjectFields* unit, const Factions* factions, const Reputations& reputations,
                const ObjectFields* viewer);
bool can_interact(const ObjectFields* unit, const Factions* factions, const Reputations& reputations,
                  const ObjectFields* viewer);
bool can_assist(const ObjectFields* unit, const Factions* factions, const Reputations& reputations,
                const ObjectFields* viewer, const OwnerFields& owner_fields);
bool is_selectable(const ObjectFields* unit, std::optional<uint64_t> self);
bool corpse_friendly(const ObjectFields* corpse, const Factions* factions, const ObjectFields* viewer);
bool is_possessed_by(const ObjectFields* unit, std::optional<uint64_t> guid);
// The fraction of a vendor's price taken off.
double vendor_price_discount(const Factions* factions, const Reputations& reputations, const ObjectFields* vendor,
                             const ObjectFields* viewer);

// Start-up: reads the faction catalog once the world assets are open.
void load_factions(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets);

}  // namespace quarnel_app::target::relations
