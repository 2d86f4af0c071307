// The props of a game object drawn as a WMO (a ship, an elevator, a building): the doodads of the
// WMO's first set are looked up once per object and then spawned as children of the object, riding
// with it, as their models and mesh forms become ready, each with its parts, collider, emitters,
// ribbons and point lights, and lit by the WMO's interior lights where the WMO gives it some.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/assets/handle.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_assets/m2/model.hpp"
#include "quarnel_assets/wmo/model.hpp"
#include "quarnel_world/collision.hpp"
#include "quarnel_world/lighting/sh.hpp"
#include "quarnel_world/placements/assemble.hpp"
#include "quarnel_world/placements/prop_light.hpp"

namespace quarnel_app::entities::wmo_props {

using quarnel_assets::m2::M2Model;

// One doodad waiting to be spawned. Without `lights` it is lit like the outdoors; with them (even
// none) it is an interior prop. Light positions are in the WMO's frame, engine axes.
struct WmoProp {
    std::optional<std::vector<quarnel_world::placements::PropLobeLight>> lights;
    glm::vec3 ambient{0.0f}, diffuse{0.0f};
    engine::Transform local;
    engine::Handle<M2Model> model;
    std::string url;
};

// The props of the object not spawned yet, in doodad order.
struct WmoProps {
    std::vector<WmoProp> props;
};
// The object's props were looked up, whether or not there were any.
struct WmoPropsResolved {};

// The doodads of set 0 (cut at the list's end, empty paths skipped) as props; `load` starts a
// model's load by its asset url.
std::vector<WmoProp> resolve_props(const quarnel_assets::wmo::WmoModel& wmo,
                                   const std::function<engine::Handle<M2Model>(const std::string& url)>& load);

// What one prop's spawn asks of the world. The system's own implementation wraps the engine's
// stores and the placement spawner's pieces; tests count the calls.
class PropWorld {
public:
    virtual ~PropWorld() = default;
    virtual const M2Model* model(const engine::Handle<M2Model>& h) = 0;
    // Requests the mesh forms (static, plus skinned with a rig); whether they are built.
    virtual bool forms_ready(const engine::Handle<M2Model>& h, bool rig) = 0;
    // Whether the ground at a world point lies in the terrain's baked shadow: none while the
    // terrain there is not resident; always unshadowed without a terrain streamer.
    virtual std::optional<bool> ground_shadowed(glm::vec3 at) = 0;
    // A shared probe slot for the payload, none when the table is full.
    virtual std::optional<uint16_t> alloc_probe(const quarnel_world::lighting::sh::Probe& payload) = 0;
    virtual std::pair<uint32_t, uint32_t> probe_counts() const = 0;  // live, peak
    // The prop's parts (the placement host, when the model animates, among them).
    virtual quarnel_world::placements::ModelSpawn spawn_parts(const quarnel_world::placements::AssemblyRequest& r) = 0;
    // Starts the build of a collider in the object's frame (its shape scaled as the object is) and
    // spawns its pending entity under the object, without a static body: the collider stands and
    // moves with the object. Whether one was spawned.
    virtual bool spawn_collider(quarnel_world::collision::MeshData data, engine::Entity object) = 0;
    // The model's emitters under the object, placed in the world by `placement` (the object's
    // transform with the prop's), each following its joint's anchor on the host, else the first
    // part; how many were spawned.
    virtual size_t spawn_emitters(const M2Model& m, const engine::Transform& placement,
                                  const quarnel_world::placements::PlacementHost* host, engine::Entity first_part,
                                  engine::Entity object) = 0;
    // The model's ribbons on their joint's anchor, else the first part, sized by `local`'s scale;
    // how many were spawned.
    virtual size_t spawn_ribbons(const M2Model& m, const engine::Transform& local,
                                 const quarnel_world::placements::PlacementHost* host, engine::Entity first_part) = 0;
};

// The five counters of one object's frame, in the order the log line gives them.
struct PropCounts {
    size_t colliders = 0, emitters = 0, ribbons = 0, lights = 0, interior = 0;
    [[nodiscard]] size_t sum() const { return colliders + emitters + ribbons + lights + interior; }
};

// Not yet: keep it for the next frame (a model that never loads keeps its prop waiting for the
// object's life). Spawned: it leaves the list.
enum class PropOutcome { NotYet, Spawned };

// One prop of `object`, whose world transform is `host` (scale, rotation, translation).
PropOutcome try_spawn_prop(PropWorld& world, engine::Commands& commands, engine::Entity object,
                           const engine::Transform& host, const WmoProp& prop, PropCounts& counts);

void resolve_wmo_gameobject_props(engine::World& world);
void spawn_wmo_gameobject_props(engine::World& world);

}  // namespace quarnel_app::entities::wmo_props
