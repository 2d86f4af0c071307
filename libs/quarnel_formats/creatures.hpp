// Creature displays: which model draws a display id, with which skins, scale and humanoid
// appearance, and the model facts that sounds, shakes, footprints and breath read. Built once from
// CreatureModelData, CreatureDisplayInfo and (optionally) CreatureDisplayInfoExtra.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/error.hpp"
#include "quarnel_formats/dbc.hpp"

namespace quarnel_formats::chain {
class Chain;
}

namespace quarnel_formats::creatures {

struct ModelRow {
    std::string model_name;
    float model_scale = 1.0f;
    uint32_t flags = 0;  // 0x2: does not breathe
    int32_t size_class = -1;
    uint32_t blood_id = 0;
    int32_t footprint_texture_id = -1;
    float footprint_length = 0.0f;
    float footprint_width = 0.0f;
    float collision_height = 0.0f;
    uint32_t foley_material_id = 0;
    uint32_t footstep_shake_size = 0;
    uint32_t death_thud_shake_size = 0;
};

struct DisplayRow {
    std::array<std::optional<std::string>, 3> textures;
    uint32_t model_id = 0;
    uint32_t extended_display_info_id = 0;
    float creature_model_scale = 1.0f;
    uint32_t blood_level = 0;
    int32_t size_class = -1;
    uint32_t creature_model_alpha = 255;
};

struct NpcAppearance {
    std::optional<std::string> bake_name;
    std::array<uint32_t, 10> equipment{};
    uint8_t race = 0;
    uint8_t sex = 0;
    uint8_t skin_color = 0;
    uint8_t face_type = 0;
    uint8_t hair_style = 0;
    uint8_t hair_color = 0;
    uint8_t facial_hair = 0;
    bool operator==(const NpcAppearance&) const = default;
};

struct CreatureModel {
    std::string model_path;
    std::array<std::optional<std::string>, 3> skin_textures;
    std::optional<NpcAppearance> appearance;
    float scale = 1.0f;
    uint32_t blood_level = 0;
    uint32_t blood_id = 0;
    float collision_height = 0.0f;
};

struct Footprint {
    int32_t texture_id = 0;
    float length = 0;
    float width = 0;
};

dbc::Schema creature_model_data_schema();
dbc::Schema creature_display_info_schema();
dbc::Schema creature_display_info_extra_schema();

// Row conversions; none when the record fails the keep rule (no integer id, no model name, ...).
std::optional<std::pair<uint32_t, ModelRow>> model_row_from(const dbc::RecordSet& set, const dbc::Record& record);
std::optional<std::pair<uint32_t, DisplayRow>> display_row_from(const dbc::RecordSet& set, const dbc::Record& record);
std::optional<std::pair<uint32_t, NpcAppearance>> appearance_from(const dbc::RecordSet& set, const dbc::Record& record);

class CreatureCatalog {
public:
    std::unordered_map<uint32_t, DisplayRow> displays;
    std::unordered_map<uint32_t, ModelRow> models;
    std::unordered_map<uint32_t, NpcAppearance> appearances;

    [[nodiscard]] std::optional<CreatureModel> model(uint32_t display_id) const;
    [[nodiscard]] std::optional<uint32_t> size_class(uint32_t display_id) const;
    [[nodiscard]] std::optional<float> model_scale(uint32_t display_id) const;
    [[nodiscard]] std::optional<float> display_scale(uint32_t display_id) const;
    [[nodiscard]] std::optional<float> collision_height(uint32_t display_id) const;
    [[nodiscard]] std::optional<uint32_t> foley_material(uint32_t display_id) const;
    [[nodiscard]] std::optional<uint32_t> footstep_shake(uint32_t display_id) const;
    [[nodiscard]] std::optional<uint32_t> death_thud_shake(uint32_t display_id) const;
    [[nodiscard]] bool breathes(uint32_t display_id) const;
    [[nodiscard]] std::optional<Footprint> footprint(uint32_t display_id) const;
    [[nodiscard]] std::optional<std::pair<uint8_t, uint8_t>> display_race_sex(uint32_t display_id) const;
    [[nodiscard]] std::optional<float> display_base_alpha(uint32_t display_id) const;

    // Every model path / every display with its id, in no set order.
    [[nodiscard]] std::vector<std::string_view> model_paths() const;
    [[nodiscard]] std::vector<std::pair<uint32_t, const DisplayRow*>> display_models() const;

private:
    [[nodiscard]] const DisplayRow* display(uint32_t id) const;
    [[nodiscard]] const ModelRow* model_of(uint32_t display_id) const;
};

// The appearance table alone; its failure is not the catalog's.
engine::Result<std::unordered_map<uint32_t, NpcAppearance>> load_creature_display_info_extra(const chain::Chain& chain);

// Model data and displays are required; an appearance table that is missing or does not parse
// leaves no appearances.
engine::Result<CreatureCatalog> load_creature_catalog(const chain::Chain& chain);

}  // namespace quarnel_formats::creatures
