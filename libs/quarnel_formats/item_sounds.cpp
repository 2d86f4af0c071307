/*
 * Reads the sound-group table into a map from group id to four sound ids, from which a gesture
 * picks one. The loader supplies the schema and from_records copies the columns by position.
 */
#include "quarnel_formats/item_sounds.hpp"

namespace quarnel_formats::item_sounds {

table::Schema item_group_sounds_schema() {
    table::Schema s("ItemGroupSounds");
    for (const char* name : {"ID", "Pickup", "PutDown", "Use", "Unused3"}) s.add_field(name, table::FieldType::U32);
    return s;
}

ItemGroupSoundsCatalog ItemGroupSoundsCatalog::from_records(const table::RecordSet& set) {
    ItemGroupSoundsCatalog c;
    c.groups_.reserve(set.size());
    for (const auto r : set.records()) {
        if (auto id = table::id_of(r)) {
            // Columns 1 to 4 become array places 0 to 3, which must agree with the ItemGesture
            // values: Use is 2 and so finds column 3.
            c.groups_.insert(*id, {table::u32(r, 1), table::u32(r, 2), table::u32(r, 3), table::u32(r, 4)});
        }
    }
    return c;
}

std::optional<uint32_t> ItemGroupSoundsCatalog::kit(uint32_t group, ItemGesture gesture) const {
    const auto* sounds = groups_.get(group);
    if (sounds == nullptr) return std::nullopt;
    const uint32_t id = (*sounds)[static_cast<size_t>(gesture)];
    // A stored 0 means no sound, so callers get the same answer as for an unknown group.
    return id == 0 ? std::nullopt : std::optional(id);
}

engine::Result<ItemGroupSoundsCatalog> load_item_group_sounds(const chain::Chain& chain) {
    constexpr std::string_view path = "DBFilesClient\\ItemGroupSounds.dbc";
    auto set =
        table::load(chain, path, "reading " + std::string(path), item_group_sounds_schema(), "ItemGroupSounds");
    if (!set) return std::unexpected(std::move(set.error()));
    return ItemGroupSoundsCatalog::from_records(*set);
}

}  // namespace quarnel_formats::item_sounds
