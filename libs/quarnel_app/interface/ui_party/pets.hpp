// The pets of party and raid members under "partypet1"-"partypet4" and "raidpet1"-"raidpet40": how a
// member's pet is found (from the member's own object in view, else from the member's last
// statistics), the pet's view (its full snapshot in view, else one made from the statistics), and the
// feeding of one pet token with "UNIT_PET" when the member's pet came, went or was replaced.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/interface/ui_unit/snapshot.hpp"

namespace quarnel_app::names {
struct NameCache;
}
namespace quarnel_app::net {
struct NetCommands;
}

namespace quarnel_app::ui_party {
struct FeedPass;
struct GroupState;
}  // namespace quarnel_app::ui_party

namespace quarnel_app::ui_party::pets {

using ui_unit::ObjectFields;
using ui_unit::UnitState;

// The objects of members and pets: the GUID index with the store query.
struct Lookup {
    engine::Option<engine::Res<::quarnel_app::net::GuidIndex>> index;
    engine::Query<const ::quarnel_app::net::ObjectStore&> stores;
    using bundle = engine::Bundle<decltype(index), decltype(stores)>;

    [[nodiscard]] const ::quarnel_app::net::GuidIndex* guid_index() const { return index ? &(*index).get() : nullptr; }
    // The store of the entity the index maps the GUID to; none without an index, for a GUID it does
    // not hold, or for an entity without a store.
    [[nodiscard]] const ::quarnel_app::net::ObjectStore* store(uint64_t guid) const;
    [[nodiscard]] const ObjectFields* fields(uint64_t guid) const {
        const auto* s = store(guid);
        return s ? &s->fields : nullptr;
    }
};

// Names of members and pets, with the channel through which an unknown pet name is asked once.
struct Names {
    engine::Res<names::NameCache> cache;
    engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>> net;
    using bundle = engine::Bundle<decltype(cache), decltype(net)>;

    [[nodiscard]] ::quarnel_app::net::NetCommands* commands();
};

// The entities whose store changed since the party feed last ran.
using ChangedStores = engine::Query<engine::Entity, engine::Changed<::quarnel_app::net::ObjectStore>>;

// What one pet token was last fed with.
struct FedPet {
    bool had_pet = false;  // the member had a pet at the last pass
    uint64_t pet = 0;      // that pet; 0 for none
    std::optional<UnitState> view;
    uint64_t owner = 0;  // the member the slot was last fed for
    bool operator==(const FedPet&) const = default;
};
using FedPets = std::array<FedPet, 4>;

// A member's pet as one pass sees it: the pet edge (any pet the member is known to have, online or
// not), the pet shown and its view.
struct PetView {
    bool has_pet = false;
    uint64_t edge_pet = 0;
    uint64_t shown = 0;
    std::optional<UnitState> view;
};

// A power value as the interface shows it: rage in tenths and happiness in thousandths come whole.
uint32_t shown_power(uint8_t power_type, uint32_t value);

// Whether the store of the member's pet changed since the feed last ran (the feed's "stores" input).
bool store_changed(const Lookup& lookup, const ChangedStores& changed, const GroupState& group, uint64_t member,
                   const ObjectFields* member_fields);

// The pet of the member `owner` (0: an empty slot), whose store is given when in view. A party slot
// shows the pet of an out-of-view member only while its statistics say it is online; a raid slot
// shows it regardless.
PetView member_pet(const FeedPass& pass, uint64_t owner, const ObjectFields* owner_fields, bool raid);

// Feeds one pet token: its view when it changed, "UNIT_PET" with the owner token when the same
// member's pet came, went or was replaced, and the unit events of a pushed view.
void feed_token(const FeedPass& pass, FedPet& slot, std::string_view pet_token, std::optional<std::string_view> owner_token,
                uint64_t owner, PetView pet);

}  // namespace quarnel_app::ui_party::pets
