// The display catalogs loaded once at start-up from the mounted game data, the caches of built
// displays that two of them carry, and the stand-in box drawn for a unit without a usable model.
// A table that is missing or broken logs one warning naming what degrades, and its resource is
// absent: every reader takes it as optional.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/assets/handle.hpp"
#include "engine/ecs/fwd.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "quarnel_app/game/entities/display.hpp"
#include "quarnel_app/game/portrait/framing.hpp"
#include "quarnel_formats/bank_bag_slot_prices.hpp"
#include "quarnel_formats/characters/customization.hpp"
#include "quarnel_formats/characters/geosets.hpp"
#include "quarnel_formats/characters/sections.hpp"
#include "quarnel_formats/class_tables.hpp"
#include "quarnel_formats/creature_tables.hpp"
#include "quarnel_formats/creatures.hpp"
#include "quarnel_formats/durability.hpp"
#include "quarnel_formats/item_random_properties.hpp"
#include "quarnel_formats/item_visuals.hpp"
#include "quarnel_formats/items.hpp"
#include "quarnel_formats/lock.hpp"
#include "quarnel_formats/lock_type.hpp"
#include "quarnel_formats/packages.hpp"
#include "quarnel_formats/page_text_material.hpp"
#include "quarnel_formats/stable_slot_prices.hpp"
#include "quarnel_formats/stationery.hpp"

namespace quarnel_formats::chain {
class Chain;
}

namespace quarnel_app::entities {

using display::DisplayModel;

// Tall box 2 × 4 × 2 yd, slim box 0.8 × 2 × 0.8 yd (the middle value is up), cyan and red.
struct CubeAssets {
    engine::Handle<engine::Mesh> tall, slim;
    engine::Handle<engine::StandardMaterial> cyan, red;

    struct WarmParts {
        engine::Handle<engine::Mesh> tall;
        engine::Handle<engine::StandardMaterial> cyan, red;
    };
    [[nodiscard]] WarmParts warm_parts() const { return {tall, cyan, red}; }
};

// An axis-aligned box mesh with the given half extents, centred on the origin.
engine::Mesh box_mesh(glm::vec3 half_extents);

struct Creatures {
    quarnel_formats::creatures::CreatureCatalog catalog;
    std::unordered_map<uint32_t, DisplayModel> displays;

    [[nodiscard]] std::optional<uint32_t> size_class(uint32_t id) const { return catalog.size_class(id); }
    [[nodiscard]] std::optional<uint32_t> foley_material(uint32_t id) const { return catalog.foley_material(id); }
    [[nodiscard]] std::optional<uint32_t> footstep_shake(uint32_t id) const { return catalog.footstep_shake(id); }
    [[nodiscard]] std::optional<float> collision_height(uint32_t id) const { return catalog.collision_height(id); }
    [[nodiscard]] std::optional<uint32_t> death_thud_shake(uint32_t id) const { return catalog.death_thud_shake(id); }
    [[nodiscard]] std::optional<std::pair<uint8_t, uint8_t>> display_race_sex(uint32_t id) const {
        return catalog.display_race_sex(id);
    }
    [[nodiscard]] std::optional<float> display_base_alpha(uint32_t id) const { return catalog.display_base_alpha(id); }
    [[nodiscard]] bool breathes(uint32_t id) const { return catalog.breathes(id); }
    [[nodiscard]] std::optional<quarnel_formats::creatures::Footprint> footprint(uint32_t id) const {
        return catalog.footprint(id);
    }
    // (display blood level, model blood id): the blood lookup tries the first, then the second.
    [[nodiscard]] std::optional<std::pair<uint32_t, uint32_t>> blood_candidates(uint32_t id) const;

    // The skeleton of a built display: its joints, the skin's inverse bind poses and its clips.
    struct Skeleton {
        std::span<const quarnel_assets::model::ModelJoint> joints;
        std::optional<engine::Handle<engine::SkinnedMeshInverseBindposes>> inverse_bindposes;
        const quarnel_assets::model::anims::ModelAnimations* animations = nullptr;
    };
    struct Rig {
        std::optional<engine::Handle<display::M2Model>> model;
        const std::vector<display::EntityPart>* parts = nullptr;
        std::optional<Skeleton> skeleton;
    };
    // A display already built and cached with a usable model; never builds.
    [[nodiscard]] std::optional<Rig> display_rig(uint32_t id) const;
    // The framing anchors of such a display, with the head point of its rest skeleton; never builds.
    [[nodiscard]] std::optional<portrait::framing::DisplayAnchors> display_anchors(uint32_t id) const;
};

struct GameObjects {
    quarnel_formats::gameobjects::GameObjectCatalog catalog;
    std::unordered_map<uint32_t, DisplayModel> displays;
};

struct Locks {
    quarnel_formats::lock::LockCatalog catalog;
};
struct LockTypes {
    quarnel_formats::lock_type::LockTypeCatalog catalog;
};
struct PetStatTables {
    quarnel_formats::pet_stats::PetPersonalities personalities;
    quarnel_formats::pet_stats::PetLoyaltyNames loyalty;
};
struct PetFamilyTables {
    quarnel_formats::creature_families::CreatureFamilies families;
    quarnel_formats::creature_families::PetFoodNames foods;
};
struct Characters {
    quarnel_formats::characters::geosets::CharacterGeosets geosets;
};
struct SkinSections {
    quarnel_formats::characters::sections::CharSections sections;
    // Background compositing reads files through the same chain.
    std::shared_ptr<const quarnel_formats::chain::Chain> chain;
};
struct CharCreate {
    quarnel_formats::characters::customization::CharCreateCatalog catalog;
};
struct ItemDisplays {
    quarnel_formats::items::ItemDisplayCatalog catalog;
    // By (display id << 32 | packed item model kind), see the dressing's item models.
    std::unordered_map<uint64_t, DisplayModel> models;
};
struct ItemGlows {
    quarnel_formats::item_visuals::ItemVisualCatalog catalog;
    std::unordered_map<std::string, DisplayModel> models;
};
struct Enchants {
    quarnel_formats::item_visuals::EnchantCatalog catalog;
};
struct RandomProperties {
    quarnel_formats::item_random_properties::RandomPropertyCatalog catalog;
};
struct RepairTables {
    quarnel_formats::durability::DurabilityTables tables;
};
struct BankPrices {
    quarnel_formats::bank_bag_slot_prices::BankBagSlotPrices prices;
};
struct StableSlotPrices {
    quarnel_formats::stable_slot_prices::StableSlotPrices prices;
};
struct Stationery {
    quarnel_formats::stationery::StationeryCatalog catalog;
};
struct Packages {
    std::vector<quarnel_formats::packages::PackageRow> rows;
};
struct PageMaterials {
    quarnel_formats::page_text_material::PageTextMaterialCatalog catalog;
};

// The effect models spell visuals load (keyed by model path); the spell-effect code creates the
// records, the display update finishes them.
struct SpellFx {
    std::unordered_map<std::string, DisplayModel> models;
};

// Runs the nineteen loaders in order against the chain, inserting each resource that loads and
// logging one line per loader as the table of loaders says.
void load_catalogs(engine::World& world, std::shared_ptr<const quarnel_formats::chain::Chain> chain);

// The start-up system: the stand-in box always, the catalogs when game data is mounted.
void setup_entities(engine::World& world);

}  // namespace quarnel_app::entities
