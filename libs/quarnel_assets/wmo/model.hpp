// The WMO building asset and its loader for the extension "wmo": one root file plus one file per
// group ("<stem>_NNN.wmo"), resolved at load into everything the world needs without opening the
// files again: the drawable batches of every group with their textures, per-group header data,
// collision triangles and merged collision meshes, floor triangles with column grids, liquids
// with shared cells drawn once, doodads with their sets, owners and interior bases, portals, fogs,
// lights, material ground kinds and colours. Geometry stays in the building's frame and the game's
// axes; placing it and converting axes happen in the world renderer.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/loader.hpp"
#include "quarnel_assets/model/submesh.hpp"
#include "quarnel_assets/wmo/grids.hpp"
#include "quarnel_assets/wmo/helpers.hpp"
#include "quarnel_formats/models/collision.hpp"
#include "quarnel_m2/models/records.hpp"

namespace quarnel_assets::wmo {

namespace root = quarnel_formats::models::wmo::root;

struct WmoGroupNav {
    uint32_t flags = 0;
    std::array<float, 3> bounds_min{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                                    std::numeric_limits<float>::infinity()};
    std::array<float, 3> bounds_max{-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                                    -std::numeric_limits<float>::infinity()};
    uint32_t group_id = 0;
    std::array<uint8_t, 4> fog_ids{};
    uint32_t liquid_type = 15;
    uint16_t portal_start = 0;
    uint16_t portal_count = 0;
};

struct WmoModel {
    std::vector<model::ModelSubmesh> submeshes;
    std::vector<uint16_t> submesh_groups;
    std::vector<WmoGroupNav> groups;  // per group
    std::vector<root::WmoGroupInfo> group_infos;
    std::vector<std::array<float, 3>> portal_vertices;
    std::vector<root::WmoPortalInfo> portals;
    std::vector<root::WmoPortalRef> portal_refs;
    std::vector<root::WmoFog> fogs;
    std::vector<quarnel_m2::models::records::WmoLight> lights;
    std::vector<std::vector<uint16_t>> group_lights;  // per group
    std::vector<root::WmoDoodad> doodads;
    std::vector<std::pair<uint32_t, uint32_t>> doodad_sets;
    std::vector<std::optional<uint16_t>> doodad_owner;                       // per doodad
    std::vector<std::shared_ptr<const std::vector<uint16_t>>> doodad_groups;  // per doodad
    std::vector<DoodadBase> doodad_bases;                                      // per doodad
    std::vector<std::optional<quarnel_formats::liquid::LiquidMesh>> liquids;   // per group
    std::vector<std::optional<FootprintTris>> footprints;                     // per group
    std::vector<std::optional<Box>> footprint_bounds;
    std::vector<std::optional<ColumnGrid>> footprint_grids;
    std::vector<std::vector<Triangle>> collision_tris;    // per group
    std::vector<std::vector<Triangle>> camera_only_tris;  // per group
    std::vector<std::optional<Box>> collision_bounds;
    std::vector<std::optional<ColumnGrid>> collision_grids;
    std::optional<quarnel_formats::models::collision::CollisionMesh> collision, camera_collision;
    std::optional<Box> bounds;
    std::vector<uint32_t> material_ground_types;
    std::vector<std::array<float, 3>> material_colors;
    std::optional<std::string> skybox;
    uint32_t wmo_id = 0;
};

// "mpq://" + stem + "_" + the group number with at least three digits + ".wmo".
std::string group_path(std::string_view stem, uint32_t group);
// The asset path lower-cased, without a trailing ".wmo".
std::string stem_of(std::string_view asset_path);

// Reads a further file of the building; none when it cannot be read.
using GroupReader = std::function<std::optional<std::vector<uint8_t>>(std::string_view url)>;
// Starts the deferred load of a texture image and returns its handle.
using TextureLoader = std::function<engine::Handle<engine::Image>(std::string_view url)>;

// The root's and the groups' readers share one work budget growing with the distinct bytes read
// (a group file read again adds nothing), and groups are handed to their readers only while the
// bytes handed stay within the bytes read; memory running out fails the load with
// "loading WMO {path}: out of memory".
engine::Result<WmoModel> load_wmo_model(std::span<const uint8_t> root_bytes, std::string_view path,
                                        const GroupReader& read, const TextureLoader& texture);

struct WmoModelLoader final : engine::AssetLoader<WmoModel> {
    std::vector<std::string> extensions() const override { return {"wmo"}; }
    engine::Result<WmoModel> load(std::vector<uint8_t> bytes, const std::monostate&, engine::LoadContext& ctx) override;
};

}  // namespace quarnel_assets::wmo
