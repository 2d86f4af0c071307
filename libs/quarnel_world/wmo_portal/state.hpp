// Portal visibility of placed WMO buildings: the per-placement flood results, the per-mesh group
// membership, the camera's interior claim and the outdoor windows, with the small queries other
// plug-ins make on them. WMO data stays in the game's axes (X, Y horizontal, Z up); a file point
// (x, y, z) is the engine-local point (-y, z, -x).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <glm/glm.hpp>

#include "engine/assets/assets.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/label.hpp"
#include "quarnel_assets/wmo/model.hpp"

namespace quarnel_world::wmo_portal {

using quarnel_assets::wmo::WmoModel;

// World-from-model placement: 3x3 linear part (rotation and scale) plus translation, mapping
// engine-local model space to world space.
struct Affine {
    glm::mat3 linear{1.0f};
    glm::vec3 translation{0.0f};
    glm::vec3 apply(glm::vec3 p) const { return linear * p + translation; }
    bool operator==(const Affine&) const = default;
};

// Game-axes file point to engine-local model point and back.
inline glm::vec3 file_to_local(glm::vec3 f) { return {-f.y, f.z, -f.x}; }
inline glm::vec3 local_to_file(glm::vec3 l) { return {-l.z, -l.x, l.y}; }

// On each placed WMO's entity.
struct WmoPortalInstance {
    Affine transform;
    engine::Handle<WmoModel> model;
    std::vector<bool> visible;       // groups reached this frame
    std::vector<bool> interior_fog;  // groups reached through interior groups from the camera's own
    std::vector<bool> ever_visible;  // sticky per group
    std::vector<uint8_t> group_liquid;  // liquid kind per group, 255 for none
    uint16_t name_set = 0;

    // A placement is drawn whole until the first flood that finds its model loaded.
    static WmoPortalInstance spawned(Affine transform, engine::Handle<WmoModel> model, size_t groups,
                                     uint16_t name_set = 0);

    // The flood's write-back: each list is replaced only when its contents differ, and
    // `ever_visible` only reallocated on a length change or set where a new group shows, so the
    // caller marks the component changed exactly when this returns true.
    bool store(const std::vector<bool>& new_visible, const std::vector<bool>& new_fog);
};

// On every drawn mesh of a WMO group: the placement and the groups the mesh covers (shared, since a
// merged mesh may span cells of several groups and clones share the list).
struct WmoGroupVis {
    engine::Entity instance;
    std::shared_ptr<const std::vector<uint16_t>> groups;

    // A group past the end of `visible` counts as drawn (the flood has not sized the list yet).
    bool drawn_by(const WmoPortalInstance& inst) const;
    // A group past the end of `interior_fog` counts as not fogged.
    bool interior_fogged_by(const WmoPortalInstance& inst) const;
};

struct WmoRoom {
    engine::Entity instance;
    uint16_t group = 0;
    bool operator==(const WmoRoom&) const = default;
    std::string text() const;
};

struct InteriorClaim {
    WmoRoom room;
    bool exterior_visible = false;  // some visible group of the placement is an exterior group
    bool operator==(const InteriorClaim&) const = default;
    std::string text() const;
};

// Entities read as index and generation, "3v0".
std::string entity_text(engine::Entity e);

// The placement and group the world camera stands in, if the flood found one.
struct CameraInteriorClaim {
    std::optional<InteriorClaim> claim;
    bool operator==(const CameraInteriorClaim&) const = default;
};

// Screen rectangles in normalized device coordinates: min x, min y, max x, max y.
using NdcRect = std::array<float, 4>;

// Unrestricted: no placement claims the camera, outdoor scenery is culled by the frustum only.
// Windows: outdoor scenery shows only through these rectangles; an empty list shows none.
struct ExteriorWindows {
    struct Unrestricted {
        bool operator==(const Unrestricted&) const = default;
    };
    std::variant<Unrestricted, std::vector<NdcRect>> value = Unrestricted{};

    bool unrestricted() const { return std::holds_alternative<Unrestricted>(value); }
    const std::vector<NdcRect>* windows() const { return std::get_if<std::vector<NdcRect>>(&value); }
    // No claim gives Unrestricted; a claim gives Windows, even with no window at all.
    static ExteriorWindows from_claim(const std::optional<InteriorClaim>& claim, std::vector<NdcRect> rects);
    std::string text() const;
    bool operator==(const ExteriorWindows&) const = default;
};

// The interior fog the camera's room selects: colour (0-1), end distance, start as a fraction of
// the end.
struct WmoFogTarget {
    glm::vec3 color{0.0f};
    float end = 0;
    float start_scalar = 0;
    std::string text() const;
    bool operator==(const WmoFogTarget&) const = default;
};

// A fog that may be absent, as diagnostic lines write it: "Some(WmoFogTarget { … })" or "None".
std::string fog_target_text(const std::optional<WmoFogTarget>& target);

struct CameraWmoFog {
    std::optional<WmoFogTarget> target;
    bool operator==(const CameraWmoFog&) const = default;
};

// The flood's one-shot dump request (a file path) and the camera position it last flooded from.
struct WmoCullProbe {
    std::optional<std::filesystem::path> request;
    glm::vec3 eye{0.0f};
};

inline const engine::SetLabel WmoPvsSet = engine::declare_set("quarnel_world::wmo_portal::WmoPvsSet");

// True without a WmoGroupVis (not part of a WMO); false when the placement has no instance.
bool room_admits(const WmoGroupVis* vis, const WmoPortalInstance* inst);

// Queues the removal of the per-view visibility result: the entity still hands its inherited
// visibility to its children but is never itself tested or drawn.
engine::EntityCommands& vis_chain_only(engine::EntityCommands& cmd);

}  // namespace quarnel_world::wmo_portal
