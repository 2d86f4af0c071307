// A world the container feed can run in, shared by its tests and its benchmark: update fields built
// field by field, the player's position fields, item objects, and the resources the feed reads.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "engine/ecs/world.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/pending_item_ops.hpp"
#include "quarnel_app/session/spell/cooldowns.hpp"
#include "quarnel_app/interface/ui_items/net.hpp"
#include "quarnel_app/game/ui_script/resources.hpp"

namespace quarnel_app::ui_items::feed_world {

// Field-by-field update values, with a GUID as its two halves.
struct Fields {
    std::map<uint16_t, uint32_t> values;
    Fields& set(uint16_t field, uint32_t value) {
        values[field] = value;
        return *this;
    }
    Fields& guid(uint16_t field, uint64_t guid) {
        values[field] = uint32_t(guid);
        values[uint16_t(field + 1)] = uint32_t(guid >> 32);
        return *this;
    }
    ::quarnel_app::net::ObjectFields build() const {
        return ::quarnel_app::net::ObjectFields::from_pairs(
            std::vector<std::pair<uint16_t, uint32_t>>(values.begin(), values.end()));
    }
};

// An item object of that entry and stack count.
inline Fields item_fields(uint32_t entry, uint32_t count = 1) { return Fields{}.set(2, 0x3).set(3, entry).set(14, count); }

// The player's position fields (zero-based slots) and a bag's slot fields.
constexpr uint16_t pack_field(uint32_t slot) { return uint16_t(532 + 2 * slot); }
constexpr uint16_t inv_field(uint32_t slot) { return uint16_t(486 + 2 * slot); }
constexpr uint16_t bank_field(uint32_t slot) { return uint16_t(564 + 2 * slot); }
constexpr uint16_t bank_bag_field(uint32_t slot) { return uint16_t(612 + 2 * slot); }
constexpr uint16_t keyring_field(uint32_t slot) { return uint16_t(648 + 2 * slot); }
constexpr uint16_t bag_slot_field(uint32_t slot) { return uint16_t(50 + 2 * slot); }

// The resources the feed reads, empty, with the interface clock given.
inline void init_feed_resources(engine::World& w, ui_script::UiClock clock) {
    w.init_resource<::quarnel_app::net::GuidIndex>();
    w.init_resource<items::Items>();
    w.init_resource<names::NameCache>();
    w.init_resource<spell::cooldowns::Cooldowns>();
    w.init_resource<pending_item_ops::PendingItemOps>();
    w.init_resource<EquipErrors>();
    w.init_resource<LockTransitions>();
    w.init_resource<net::BagOpens>();
    w.insert_resource(clock);
}

// An item object with that GUID, indexed at once.
inline void add_item(engine::World& w, uint64_t guid, const Fields& fields, bool container = false) {
    items::spawn_item(w, *w.res_mut<::quarnel_app::net::GuidIndex>(), guid, ::quarnel_app::net::ObjectStore{fields.build()},
                      container);
}

}  // namespace quarnel_app::ui_items::feed_world
