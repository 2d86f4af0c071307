// A diagnostic snapshot of what the world renderer holds: drawable parts by kind and why they took
// their path, world objects no placement owns, what culling decided for the camera, live particles,
// resident assets, and how often assets were modified ("churn"). Nothing takes a census on its own;
// a diagnostic system asks for one and gets the snapshot back.
//
// The snapshot is computed over plain records of the world (`CensusWorld`) so that it can be taken
// and tested without the renderer's modules; their systems fill the records from their components.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/app/plugin.hpp"
#include "engine/assets/assets.hpp"
#include "engine/assets/server.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/fwd.hpp"

namespace quarnel_world::world_census {

enum class OwnerKind : uint8_t { Doodad, Wmo, Creature, GameObject };
enum class VisibilitySetting : uint8_t { Inherited, Hidden, Visible };

struct WorldObjectRef {
    std::string name;
    uint32_t id = 0;
    uint8_t kind = 0;  // only kinds 0 and 1 take part in the stray check
};

// One drawable model part as the census reads it.
struct PartRecord {
    engine::Entity entity;
    bool visible = false;  // view visibility computed this frame
    OwnerKind kind = OwnerKind::Doodad;
    bool exterior_scene = false;
    std::optional<WorldObjectRef> object;
    VisibilitySetting setting = VisibilitySetting::Inherited;
    bool bounded = false;
    bool billboard = false;
    std::optional<uint64_t> group_wmo;  // the WMO a group part belongs to (its placement's entity bits)
    std::optional<std::string> why;     // why the part took its drawing path
    size_t classes = 0;                 // visibility classes
};

struct InteriorClaim {
    bool inside = false;
    std::optional<uint64_t> wmo;
    uint32_t group = 0;
};

// The portal flood's diagnostic record: the eye it last flooded from and a dump request not yet
// taken.
struct CullProbe {
    std::array<float, 3> eye{};
    std::optional<std::string> request;
    bool operator==(const CullProbe&) const = default;
};

struct ChurnCensus {
    std::map<std::string, uint64_t> counts;
};

struct CensusWorld {
    std::vector<PartRecord> parts;
    std::vector<uint64_t> emitter_particles;  // particles held per emitter
    std::optional<std::set<engine::Entity>> placements_owned;
    std::optional<std::pair<uint64_t, uint64_t>> terrain;  // resident tiles, tile-map entries
    std::optional<std::pair<uint64_t, uint64_t>> ribbon_verdict;  // live, drawn
    std::optional<InteriorClaim> claim;
    // Present when the resource exists; an inner none means "unrestricted".
    std::optional<std::optional<uint64_t>> exterior_windows;
    std::optional<std::optional<std::string>> skybox;       // an inner none: the dome
    std::optional<std::optional<uint64_t>> exterior_cull;   // an inner none: unrestricted
    // The verdict's other counts: frusta, scenery (all, hidden, unbounded), units (all, hidden),
    // liquids (all, hidden); present with the verdict.
    std::optional<std::array<uint64_t, 8>> exterior_cull_counts;
    std::optional<CullProbe> cull_probe;
    const ChurnCensus* churn = nullptr;
    uint64_t m2_models = 0, parked_materials = 0, meshes = 0, images = 0, uv_anim_materials = 0,
             tint_anim_materials = 0;
};

struct KindCount {
    const char* name;
    uint64_t visible = 0, exterior = 0;
};

struct WorldCensusReport {
    std::optional<std::pair<uint64_t, uint64_t>> terrain;
    std::optional<std::pair<uint64_t, uint64_t>> ribbon_verdict;
    std::vector<std::tuple<uint32_t, std::string, uint64_t>> stray_objects;
    uint64_t stray_total = 0;
    std::vector<std::pair<std::string, uint64_t>> path_reasons;
    std::vector<std::tuple<std::string, bool, uint64_t>> exterior_drawn;
    std::vector<std::tuple<std::string, bool, uint64_t>> visible_objects;
    std::vector<std::pair<std::string, uint64_t>> churn;
    std::optional<std::string> interior_claim;
    std::optional<std::string> exterior_windows;
    std::optional<std::string> skybox;
    std::optional<std::string> exterior_cull;
    std::optional<std::array<uint64_t, 8>> exterior_cull_counts;
    std::optional<CullProbe> cull_probe;
    std::array<KindCount, 4> by_kind{{{"doodad"}, {"wmo"}, {"creature"}, {"gameobject"}}};
    std::array<uint64_t, 4> parts_by_kind{};
    uint64_t parts_total = 0, multi_class_parts = 0, visible_parts = 0;
    uint64_t exterior_parts = 0, exterior_hidden = 0, exterior_in_claim = 0, exterior_unbounded = 0;
    uint64_t emitters = 0, live_particles = 0, active_emitters = 0;
    uint64_t m2_models = 0, parked_materials = 0, meshes = 0, images = 0, uv_anim_materials = 0,
             tint_anim_materials = 0;
};

WorldCensusReport take(const CensusWorld& world);

// The records of a live world, read from the components and resources that exist: model parts
// (ModelPart, view visibility, the exterior-scene marker, WorldObject, visibility setting, bounds,
// billboard cards, WMO group membership, the label of the path the part took), particle emitters,
// the placements' owned entities, the terrain streamer's residency, the camera's interior claim,
// its skybox, the exterior windows and cull verdict, the flood's probe, the ribbon verdict, the
// asset stores, the parked materials and the material lanes. Visibility classes have no component
// yet and count zero.
CensusWorld gather(engine::World& w);
// gather then take: the census of the world as it is now.
WorldCensusReport take(engine::World& w);
uint64_t live_particles(const std::vector<uint64_t>& emitter_particles);

// One resident store's lines ("<kind> <path>", for assets with a path) and its count of pathless
// assets; `resident_assets` sorts the lines of all stores.
struct ResidentAssets {
    std::vector<std::string> lines;
    std::array<uint64_t, 3> unnamed{};  // image, mesh, model
};
template <class A>
void add_resident(ResidentAssets& out, size_t kind, const char* word, const engine::Assets<A>& store,
                  const engine::AssetServer& server) {
    for (auto id : store.ids()) {
        auto path = server.path_of(engine::UntypedAssetId{engine::type_index<A>(), id.index, id.gen});
        if (path && !path->empty()) out.lines.push_back(std::string(word) + " " + *path);
        else ++out.unnamed[kind];
    }
}
void sort_resident(ResidentAssets& out);
// The images, meshes and model materials of the world with their paths, sorted.
ResidentAssets resident_assets(engine::World& w);

// Inserts ChurnCensus and the eleven counting systems (First): "image", "mesh", "std", "terrain",
// "model", "wdl", "liquid", "sky", "celestial", "star" and "cloud", in that order.
void churn_counters(engine::App& app);
void restart_churn(ChurnCensus* churn);
// Modified messages of one kind, added to its label (nothing done for a count of zero).
void count_churn(ChurnCensus& churn, const char* label, uint64_t modified);

}  // namespace quarnel_world::world_census
