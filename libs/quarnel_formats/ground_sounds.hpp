// What the world asks when a creature steps, falls dead or shakes the camera: terrain types and
// footstep kits by foley material, footprint textures, death-thud kits by size and terrain, and
// the camera shakes and spell shake groups.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>

#include "engine/core/error.hpp"
#include "quarnel_formats/dbc.hpp"

namespace quarnel_formats::chain {
class Chain;
}

namespace quarnel_formats::footsteps {

// n unsigned columns "f0".."f(n-1)", one of them a string when asked.
dbc::Schema n_u32_schema(std::string_view table, size_t n, std::optional<size_t> string_column = std::nullopt);

using KitPair = std::pair<uint32_t, uint32_t>;  // (sound kit, splash or water kit)

// The public maps are filled by load_footstep_catalog(); the methods only read them and never
// change a map.
class FootstepCatalog {
public:
    [[nodiscard]] std::optional<uint32_t> terrain_of(uint32_t ground_texture) const;
    [[nodiscard]] std::optional<uint32_t> sound_class_of(uint32_t terrain_type) const;
    [[nodiscard]] bool terrain_leaves_footprints(uint32_t terrain_type) const;
    [[nodiscard]] bool leaves_footprints(std::optional<uint32_t> ground_texture) const;
    [[nodiscard]] std::optional<KitPair> resolve_terrain(uint32_t foley_material, uint32_t terrain_type) const;
    [[nodiscard]] std::optional<KitPair> resolve(uint32_t foley_material, std::optional<uint32_t> ground_texture) const;

    // Ground texture id to terrain type id, the first step of resolve().
    std::unordered_map<uint32_t, uint32_t> ground_terrain;
    // Terrain type id to sound class, the second half of the key in lookups.
    std::unordered_map<uint32_t, uint32_t> terrain_sound_class;
    // Kept apart from the sound classes because a row may supply one without the other. Only bit 0
    // is read here, for footprints.
    std::unordered_map<uint32_t, uint32_t> terrain_flags;
    // Keyed by {foley material, sound class}. A terrain type id must not be used as the second
    // part; convert it with sound_class_of() first.
    std::map<std::pair<uint32_t, uint32_t>, KitPair> lookups;
};

engine::Result<FootstepCatalog> load_footstep_catalog(const chain::Chain& chain);
engine::Result<std::unordered_map<uint32_t, std::string>> load_footprint_textures(const chain::Chain& chain);

}  // namespace quarnel_formats::footsteps

namespace quarnel_formats::death_thud {

using footsteps::KitPair;
dbc::Schema n_u32_schema(std::string_view table, size_t n);

// Takes the sound class directly, so a caller holding a terrain type has to convert it beforehand,
// for example through FootstepCatalog.
class DeathThudCatalog {
public:
    [[nodiscard]] std::set<uint32_t> size_classes() const;
    [[nodiscard]] std::optional<uint32_t> kit(uint32_t size_class, uint32_t sound_class, bool in_water) const;
    [[nodiscard]] std::optional<KitPair> resolve(uint32_t size_class, uint32_t sound_class) const;
    // Keyed by {size class, sound class}. The pair is {land kit, water kit}, where 0 means none.
    std::map<std::pair<uint32_t, uint32_t>, KitPair> lookups;
    std::set<uint32_t> terrain_sounds;
};

engine::Result<DeathThudCatalog> load_death_thud_catalog(const chain::Chain& chain);

}  // namespace quarnel_formats::death_thud

namespace quarnel_formats::camera_shakes {

// The loader initialises this by position, so the order of the members is tied to the columns of
// CameraShakes.
struct CameraShake {
    uint32_t id = 0, shake_type = 0, direction = 0;
    float amplitude = 0, frequency = 0, duration = 0, phase = 0, coefficient = 0;
};
struct SpellShakeGroup {
    uint32_t id = 0;
    // Ids to pass to CameraShakeCatalog::get(), in column order; they may name shakes that are not
    // in the catalog.
    std::array<uint32_t, 3> shake_ids{};
};

// Changes through with_row() and with_group() give a new catalog, so a shared one can be extended
// without disturbing its other users.
class CameraShakeCatalog {
public:
    [[nodiscard]] const CameraShake* get(uint32_t id) const;
    [[nodiscard]] const SpellShakeGroup* group(uint32_t id) const;
    // A reference to the live map, in no particular order; it must not outlive the catalog.
    [[nodiscard]] const std::unordered_map<uint32_t, CameraShake>& iter() const { return shakes; }
    [[nodiscard]] const std::unordered_map<uint32_t, SpellShakeGroup>& groups() const { return groups_; }
    [[nodiscard]] CameraShakeCatalog with_row(const CameraShake& shake) const;
    [[nodiscard]] CameraShakeCatalog with_group(const SpellShakeGroup& group) const;

    std::unordered_map<uint32_t, CameraShake> shakes;
    std::unordered_map<uint32_t, SpellShakeGroup> groups_;
};

engine::Result<CameraShakeCatalog> load_camera_shakes(const chain::Chain& chain);

}  // namespace quarnel_formats::camera_shakes
