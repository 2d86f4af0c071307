// ItemGroupSounds.dbc: the sounds played when an item of a sound group is picked up, put down or
// used.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "quarnel_formats/table.hpp"

namespace quarnel_formats::item_sounds {

enum class ItemGesture : uint8_t { Pickup = 0, PutDown = 1, Use = 2 };

class ItemGroupSoundsCatalog {
public:
    static ItemGroupSoundsCatalog from_records(const table::RecordSet& set);
    // The gesture's sound id, none for an unknown group or a 0 id.
    [[nodiscard]] std::optional<uint32_t> kit(uint32_t group, ItemGesture gesture) const;
    [[nodiscard]] size_t size() const { return groups_.size(); }

private:
    table::IdMap<std::array<uint32_t, 4>> groups_;  // Pickup, PutDown, Use, Unused3
};

table::Schema item_group_sounds_schema();
engine::Result<ItemGroupSoundsCatalog> load_item_group_sounds(const chain::Chain& chain);

}  // namespace quarnel_formats::item_sounds
