// What lies under the mouse cursor in the world: the unit, player or corpse hit on its model as it
// is posed this frame (`update_hover`), the game object hit on its pick parts and admitted by the
// mouse-over gate (`update_hovered_object`), and how far the cursor ray runs before world geometry
// marked as a pick occluder blocks it (`update_pick_occlusion`).
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include <glm/glm.hpp>

#include "engine/assets/handle.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/fwd.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/spell/targeting.hpp"
#include "quarnel_app/game/target/hover_probe.hpp"
#include "quarnel_app/game/target/state.hpp"

namespace engine {
class Mesh;
}
namespace quarnel_assets::model::anims {
struct AnimClip;
}
namespace quarnel_app::creature_anim {
struct AnimDriver;
}
namespace quarnel_formats::factions {
class FactionCatalog;
}

namespace quarnel_app::go_templates {
struct GoTemplate;
}

namespace quarnel_app::target::hover {

using Ray = engine::Ray3d;

// ---- the cursor ray ----------------------------------------------------------------------------

// The single world camera and the primary window, as the pick rays need them.
struct CursorView {
    glm::mat4 clip_from_view{1.0f};
    engine::GlobalTransform camera;
    glm::uvec4 viewport{0};  // physical pixels
    float scale = 1;
    glm::vec2 logical_size{0.0f};
    std::optional<glm::vec2> cursor;  // logical pixels, only while the cursor is inside the window

    // The ray through a logical-pixel point; none when the projection fails.
    std::optional<Ray> ray_at(glm::vec2 logical) const;
    // Where a world point lands, in logical pixels; none behind the camera.
    std::optional<glm::vec2> project(glm::vec3 world) const;
};
// None unless there is exactly one world camera (with its transform and projection) and one
// primary window.
std::optional<CursorView> cursor_view(engine::World& w);

// ---- unit hover --------------------------------------------------------------------------------

// Which units may be hovered now, with the rules of a spell waiting for a unit or corpse pick.
struct TargetHoverState {
    std::optional<uint64_t> self_guid;
    bool picks_self = false;
    spell::targeting::UnitPick unit_pick;
    spell::targeting::CorpsePick corpse_pick;
    // The relation tests a pending unit pick asks for (0x10000 party, 0x20000 assist, 0x40000
    // attack), and the corpse test of a pending corpse pick. Without them a pick that needs them
    // admits nothing.
    std::function<bool(uint32_t relation, engine::Entity unit, bool is_self, const net::ObjectStore* store)> relation;
    std::function<bool(uint16_t mask, const net::ObjectStore& corpse)> corpse_admits;

    bool is_candidate(engine::Entity unit, net::EntityKind kind, bool is_self, const net::ObjectStore* store) const;
    static TargetHoverState read(engine::World& w);
};

// Whether a hit unit may become the hovered unit (or only marks `unselectable`). `in_query` is
// false for an entity outside the unit query; `store` is its store when it has one.
bool selectable_pick(bool in_query, const net::ObjectStore* store, std::optional<uint64_t> self_guid);

// Preference in the lenient pass: 3 a living unit (or one without a store), 2 a dead unit or a
// lootable corpse, 0 any other corpse.
uint8_t hover_rank(net::EntityKind kind, const net::ObjectStore* store);

// The animation id of the driver's base state as it asks for it, before the model resolves it.
std::optional<uint16_t> base_state_anim(const creature_anim::AnimDriver& driver);

// True when the ray passes outside the clip's bounding sphere placed by the unit's transform. A
// clip with no radius never culls.
bool sphere_culls(const quarnel_assets::model::anims::AnimClip& clip, const glm::mat4& world, const Ray& ray);

// The pickable parts of a rig owner: each direct child with a mesh and a `RigPart`; for the local
// player only the visible ones.
struct PosedPart {
    engine::Entity part;
    engine::Handle<engine::Mesh> mesh;
    engine::Entity skin_owner;
};
std::vector<PosedPart> posed_parts(engine::World& w, engine::Entity owner, bool local_player);

struct RigCandidate {
    engine::Entity unit;
    uint8_t rank = 0;
    std::vector<glm::mat4> joints;
    std::vector<engine::Handle<engine::Mesh>> meshes;
};

// How far the last run got, for the benchmark and the tests.
struct HoverCounts {
    uint32_t units = 0;    // units that passed the candidate and model tests
    uint32_t culled = 0;   // of those, dropped by the bounding sphere
    uint32_t rigs = 0;     // rig candidates tested by posed mesh
};

// `update_hover` with its memory: the unit hovered last frame (stickiness in the lenient pass).
struct UnitHover {
    std::optional<engine::Entity> last;
    HoverCounts counts;
    // Stops after the sphere cull: for measuring the cheap tests alone.
    bool cull_only = false;
    void run(engine::World& w);
};

// ---- game-object hover and pick occlusion ------------------------------------------------------

// The replicated object a picked part belongs to: through a billboard card's host, then up the
// parents to the first entity with a `Guid` (at most 64 steps).
engine::Entity net_entity_of(engine::World& w, engine::Entity part);

// A game object's reaction toward the player: 3 for faction template 0, none when the catalog, the
// player's store or either template is missing; else 1 hostile, 3 neutral, 4 friendly.
std::optional<uint8_t> go_reaction(const quarnel_formats::factions::FactionCatalog* factions, uint32_t faction_template,
                                   const net::ObjectStore* player);
// Whether an object is a meeting stone for the area the player is queued for (0: no queue).
bool queued_stone(const go_templates::GoTemplate* tmpl, uint32_t queued_area);
// Whether an object found by the lenient pass counts as a proper target.
bool go_highlightable(uint32_t type, uint32_t flags, uint32_t dynamic_flags, std::optional<uint8_t> reaction,
                      bool own_channel, bool queued_stone);
// The gate for publishing an object as hovered.
bool mouseover_eligible(uint32_t type, uint32_t flags, uint32_t dynamic_flags, std::optional<bool> highlight,
                        std::optional<uint8_t> reaction, bool own_channel, bool queued_stone);

// `update_hovered_object` with its state: the pickable set, the last object, the frame counter and
// the probe's report and lock.
struct ObjectHover {
    std::vector<engine::Entity> pickable;  // set order: the order the parts were found in
    bool pickable_dirty = true;
    std::optional<engine::Entity> last;
    uint64_t frame = 0;
    hover_probe::ProbeReport report;
    hover_probe::LockedAim lock;
    void run(engine::World& w);
};

// The systems of the targeting chain. The memories of the two hovers live in the resources
// UnitHover and ObjectHover, inserted on the first run.
void update_pick_occlusion(engine::World& w);
void update_hover(engine::World& w);
void update_hovered_object(engine::World& w);
// Keeps the object hover's pickable set current: it is rebuilt only after GoPickPart came or went.
void watch_pick_parts(engine::World& w);

}  // namespace quarnel_app::target::hover
