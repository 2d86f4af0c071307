// Finding the pet's and the player's update fields, and whether the pet may be commanded at all.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/types.hpp"

namespace quarnel_app::ui_pet {

struct PetBar;
using ::quarnel_app::net::ObjectFields;

// The pet's unit flags that make a unit a possession of its controller.
inline constexpr uint32_t kPossessedFlag = 0x01000000;

namespace usable {

// Whether the pet's actions are usable, in this order: the pet has fields; the player's GUID and
// fields are known; nobody charms the player; the player's far sight is none or the pet; the pet's
// owner (its charmer, else its summoner) is the player; the pet's flags carry none of 0x00C40000;
// the mode word does not disable the actions.
[[nodiscard]] bool actions_usable(const PetBar& bar, std::optional<uint64_t> self, const ObjectFields* player,
                                  const ObjectFields* pet);

}  // namespace usable

struct PetUnit {
    engine::Option<engine::Res<::quarnel_app::net::GuidIndex>> index;
    engine::Query<const ::quarnel_app::net::ObjectStore&> stores;
    engine::Option<engine::Res<::quarnel_app::net::SelfGuid>> self;
    using bundle = engine::Bundle<decltype(index), decltype(stores), decltype(self)>;

    // The update fields of the object with that GUID, or none.
    [[nodiscard]] const ObjectFields* store(uint64_t guid) const;
    // The entity of that GUID when it carries update fields.
    [[nodiscard]] std::optional<engine::Entity> entity(uint64_t guid) const;
    [[nodiscard]] std::optional<uint64_t> self_guid() const;
    // The pet's fields when its actions are usable.
    [[nodiscard]] const ObjectFields* usable_pet(const PetBar& bar) const;
    [[nodiscard]] bool actions_usable(const PetBar& bar) const { return usable_pet(bar) != nullptr; }
};

}  // namespace quarnel_app::ui_pet
