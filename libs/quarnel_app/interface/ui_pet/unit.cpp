/*
 * Looks up update fields by GUID, through the index to an entity and on to its store, and uses the
 * pet's and the player's fields to decide whether the pet takes orders. A missing link at any step
 * yields none, which the usability test treats as not usable.
 */
#include "quarnel_app/interface/ui_pet/unit.hpp"

#include "quarnel_app/game/ui_pet/bar.hpp"

namespace quarnel_app::ui_pet {

namespace unit_detail {

// Unit flags under which a pet takes no orders.
constexpr uint32_t kUncommandable = 0x00C40000;

}  // namespace unit_detail

bool usable::actions_usable(const PetBar& bar, std::optional<uint64_t> self, const ObjectFields* player,
                            const ObjectFields* pet) {
    if (!pet || !self || !player) return false;
    if (player->unit_charmed_by()) return false;
    if (const auto sight = player->player_farsight(); sight && *sight != bar.pet_guid) return false;
    // The player's GUID is known to be present here, so a pet without an owner fails too.
    if (pet->unit_owner(true) != self) return false;
    if ((pet->unit_flags() & unit_detail::kUncommandable) != 0) return false;
    return !bar.actions_disabled();
}

std::optional<engine::Entity> PetUnit::entity(uint64_t guid) const {
    if (!index) return std::nullopt;
    const auto found = (*index)->find(guid);
    // An indexed entity counts only if the query also finds its store.
    if (!found || !stores.get(*found)) return std::nullopt;
    return found;
}

const ObjectFields* PetUnit::store(uint64_t guid) const {
    const auto found = entity(guid);
    if (!found) return nullptr;
    // Points into the store itself, not to a copy.
    return &std::get<0>(*stores.get(*found)).fields;
}

std::optional<uint64_t> PetUnit::self_guid() const { return self ? (*self)->guid : std::nullopt; }

const ObjectFields* PetUnit::usable_pet(const PetBar& bar) const {
    // GUID 0 stands for no pet and is not looked up.
    const ObjectFields* pet = bar.pet_guid != 0 ? store(bar.pet_guid) : nullptr;
    const auto me = self_guid();
    const ObjectFields* player = me ? store(*me) : nullptr;
    return usable::actions_usable(bar, me, player, pet) ? pet : nullptr;
}

}  // namespace quarnel_app::ui_pet
