/*
 * Copies what it finds in the tables into owned strings, and answers a missing table or row with
 * empty values instead of an error.
 */
#include "quarnel_app/interface/ui_pet_stats/tables.hpp"

namespace quarnel_app::ui_pet_stats {

FamilyView family_view(const PetFamilyTables* tables, std::optional<uint32_t> family) {
    FamilyView view;
    if (!tables || !family) return view;
    const auto* row = tables->families.get(*family);
    if (!row) return view;
    view.name = row->name;
    // A known family may lack an icon; its name and foods are still returned.
    if (const auto icon = tables->families.icon(*family)) view.icon = std::string(*icon);
    for (const std::string_view food : tables->foods.for_mask(row->diet_mask)) view.foods.emplace_back(food);
    return view;
}

std::optional<std::string> loyalty_name(const PetStatTables* tables, uint32_t level) {
    if (!tables) return std::nullopt;
    const auto name = tables->loyalty.name(level);
    return name ? std::optional<std::string>(*name) : std::nullopt;
}

}  // namespace quarnel_app::ui_pet_stats
