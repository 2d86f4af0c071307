// ItemDisplayInfo.dbc: how an item looks held or worn: models, textures, icon, geosets, sounds,
// glow and spell visual, by display id.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "quarnel_formats/table.hpp"

namespace quarnel_formats::items {

struct ItemDisplay {
    std::optional<std::string> left_model;   // in the M2 path form, no folder
    std::optional<std::string> right_model;
    std::optional<std::string> left_texture;
    std::optional<std::string> right_texture;
    std::optional<std::string> icon;  // "Interface\Icons\" + the stored name
    std::array<uint32_t, 3> geoset_groups{};
    uint32_t flags = 0;
    uint32_t spell_visual = 0;
    uint32_t group_sounds = 0;
    uint32_t helm_geoset_male = 0;
    uint32_t helm_geoset_female = 0;
    // Upper arm, lower arm, hand, upper torso, lower torso, upper leg, lower leg, foot.
    std::array<std::optional<std::string>, 8> body_textures{};
    uint32_t item_visual = 0;
    bool operator==(const ItemDisplay&) const = default;
};

class ItemDisplayCatalog {
public:
    static ItemDisplayCatalog from_records(const table::RecordSet& set);
    [[nodiscard]] const ItemDisplay* get(uint32_t id) const { return rows_.get(id); }
    // Every (display id, row) in file order.
    [[nodiscard]] const table::IdMap<ItemDisplay>& iter() const { return rows_; }
    [[nodiscard]] size_t size() const { return rows_.size(); }

private:
    table::IdMap<ItemDisplay> rows_;
};

table::Schema item_display_info_schema();
ItemDisplay item_display_from(const table::RecordSet& set, const table::Record& r);
engine::Result<ItemDisplayCatalog> load_item_display_catalog(const chain::Chain& chain);

}  // namespace quarnel_formats::items
