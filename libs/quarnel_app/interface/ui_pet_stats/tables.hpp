// The two pet table resources of the pet panels, and the lookups the pet panel and the stable window
// both make in them: a family's name, icon and diet, and a loyalty level's name. The entity setup
// inserts each pair only when both of its tables load; every lookup here goes without an absent pair.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "quarnel_app/game/entities/catalogs.hpp"

namespace quarnel_app::ui_pet_stats {

// PetPersonality.dbc and PetLoyalty.dbc.
using PetStatTables = entities::PetStatTables;
// CreatureFamily.dbc and ItemPetFood.dbc.
using PetFamilyTables = entities::PetFamilyTables;

// What a family shows: its name, its icon texture and the names of the foods it eats.
struct FamilyView {
    std::optional<std::string> name;
    std::optional<std::string> icon;
    std::vector<std::string> foods;
    bool operator==(const FamilyView&) const = default;
};

// The view of family `family`; empty without the tables, without a family or for a family the
// table does not know.
[[nodiscard]] FamilyView family_view(const PetFamilyTables* tables, std::optional<uint32_t> family);

// The name of a loyalty level; none without the tables, for level 0 and for an unnamed level.
[[nodiscard]] std::optional<std::string> loyalty_name(const PetStatTables* tables, uint32_t level);

}  // namespace quarnel_app::ui_pet_stats
