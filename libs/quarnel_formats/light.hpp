// The time-of-day lighting tables: Light.dbc spheres and global lights per map, their five
// parameter sets each (LightParams), the colour and float bands of every set and the skybox models.
// Built once at start-up, then read from any thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/error.hpp"
#include "quarnel_formats/dbc.hpp"
#include "quarnel_formats/light/atmosphere.hpp"
#include "quarnel_formats/light/tables.hpp"

namespace quarnel_formats::chain {
class Chain;
}

namespace quarnel_formats::light {

using Vec3 = std::array<float, 3>;

// The five lighting conditions of a light, by index.
inline constexpr size_t kSlots = 5;
inline constexpr std::array<std::string_view, kSlots> kSlotLabels = {"clear", "clear-underwater", "storm",
                                                                     "storm-underwater", "death"};

struct Light {
    uint32_t id = 0;
    uint32_t continent = 0;
    Vec3 position{};  // world yards (X, Y, Z)
    float inner_radius = 0;
    float outer_radius = 0;
    std::array<uint32_t, kSlots> params{};
    bool global = false;

    // params[slot], falling back to params[0]; none when both are 0.
    [[nodiscard]] std::optional<uint32_t> set_for_slot(size_t slot) const;
};

// What the camera is submerged in.
enum class Submersion : uint8_t { Dry = 0, Water = 1, Ocean = 2, Magma = 3, Slime = 4 };

// Under the ocean two factors fade with depth (negative below the surface): from (1, 1) at the
// surface to (0.5, 0.75) from 30 yards down; none for anything but the ocean.
std::optional<std::pair<float, float>> ocean_depth_factors(Submersion s, float depth);

// The light's row of Light.dbc; none when the record lacks an integer ID or continent or a float
// position or radius.
std::optional<Light> light_from(const dbc::Record& record);

class LightCatalog {
public:
    static engine::Result<LightCatalog> load(const chain::Chain& chain);

    // Set p (at least 1) at a time of day; parts the tables lack take fixed fallbacks.
    [[nodiscard]] Atmosphere sample_param(uint32_t params_id, uint32_t time) const;
    // None for id 0 or a set whose colour band 7 is missing.
    [[nodiscard]] std::optional<Atmosphere> sample_params_id(uint32_t params_id, uint32_t time) const;

    // The map's global light as base, every local sphere holding the position blended over it,
    // farthest first, each weighted between its inner and outer radius.
    [[nodiscard]] Atmosphere sample_blended(uint32_t map, Vec3 position, uint32_t time, bool storm,
                                            Submersion submersion, bool dead) const;
    // One picked light (the smallest sphere holding the position, else the global light).
    [[nodiscard]] Atmosphere sample(uint32_t map, Vec3 position, uint32_t time, bool storm) const;
    [[nodiscard]] Atmosphere sample_noon(uint32_t map, Vec3 position) const { return sample(map, position, 1440, false); }
    // The skybox of the picked light's death set (no fallback to the clear set).
    [[nodiscard]] std::optional<std::string_view> ghost_skybox(uint32_t map, Vec3 position) const;
    [[nodiscard]] const Light* pick_light(uint32_t map, Vec3 position) const;

    // Development dumps to standard output; the *_text forms answer the same text.
    [[nodiscard]] std::string debug_param_text(uint32_t params_id, uint32_t time) const;
    [[nodiscard]] std::string debug_bands_text(uint32_t map, Vec3 position, uint32_t time) const;
    [[nodiscard]] std::string debug_blend_text(uint32_t map, Vec3 position, uint32_t time) const;
    [[nodiscard]] std::string debug_slots_text(uint32_t map, Vec3 position, uint32_t time) const;
    void debug_param(uint32_t params_id, uint32_t time) const;
    void debug_bands(uint32_t map, Vec3 position, uint32_t time) const;
    void debug_blend(uint32_t map, Vec3 position, uint32_t time) const;
    void debug_slots(uint32_t map, Vec3 position, uint32_t time) const;

    std::vector<Light> lights;
    std::unordered_map<uint32_t, tables::ColorBand> color_bands;
    std::unordered_map<uint32_t, tables::FloatBand> float_bands;
    std::unordered_map<uint32_t, float> glow_by_params;
    std::unordered_map<uint32_t, float> highlight_by_params;
    std::unordered_map<uint32_t, std::array<float, 4>> alphas_by_params;
    std::unordered_map<uint32_t, uint32_t> skybox_by_params;
    std::unordered_map<uint32_t, std::string> skybox_paths;

    // LightParams rows into the per-set maps; LightSkybox rows into skybox_paths.
    void add_params_row(const dbc::Record& record);
    void add_skybox_row(const dbc::RecordSet& set, const dbc::Record& record);

private:
    [[nodiscard]] const Light* base_light(uint32_t map) const;
    [[nodiscard]] const Light* first_global(uint32_t map) const;
};

}  // namespace quarnel_formats::light
