// Item visuals and enchantments: the effect models drawn on a weapon (ItemVisuals.dbc with the
// model paths of ItemVisualEffects.dbc) and each enchantment's item visual, name and flags
// (SpellItemEnchantment.dbc).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_formats/table.hpp"

namespace quarnel_formats::item_visuals {

using EffectPaths = std::array<std::optional<std::string>, 5>;

class ItemVisualCatalog {
public:
    static ItemVisualCatalog from_tables(const table::RecordSet& effects, const table::RecordSet& visuals);
    // None for ids that read as 0 or negative as a signed number, without a lookup.
    [[nodiscard]] const EffectPaths* effects(uint32_t id) const;
    [[nodiscard]] size_t size() const { return visuals_.size(); }

private:
    table::IdMap<EffectPaths> visuals_;
};

class EnchantCatalog {
public:
    static EnchantCatalog from_records(const table::RecordSet& set);
    [[nodiscard]] std::optional<uint32_t> visual(uint32_t id) const;
    [[nodiscard]] const std::string* name(uint32_t id) const { return names_.get(id); }
    [[nodiscard]] bool binds_the_item(uint32_t id) const;
    [[nodiscard]] bool tooltip_hides_name(uint32_t id) const;
    [[nodiscard]] bool has_row(uint32_t id) const { return flags_.contains(id); }
    [[nodiscard]] size_t named_count() const { return names_.size(); }
    // Every (enchantment, item visual) in file order.
    [[nodiscard]] const std::vector<std::pair<uint32_t, uint32_t>>& iter_visuals() const { return visuals_.entries(); }

private:
    table::IdMap<uint32_t> visuals_;
    table::IdMap<std::string> names_;
    table::IdMap<uint32_t> flags_;
};

table::Schema item_visual_effects_schema();
table::Schema item_visuals_schema();
table::Schema spell_item_enchantment_schema();
engine::Result<ItemVisualCatalog> load_item_visual_catalog(const chain::Chain& chain);
engine::Result<EnchantCatalog> load_enchant_catalog(const chain::Chain& chain);

}  // namespace quarnel_formats::item_visuals
