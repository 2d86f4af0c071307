// A display: the drawable form of one model as the entity layer keeps it, built once per display id
// and shared by every unit that shows it. It holds the model handle, the skin names it dresses the
// model with, copies of the model-level records the rest of the program reads, anchors derived from
// the model's bounds, an optional collider and, once built, one part per render batch.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <glm/glm.hpp>

#include "engine/assets/assets.hpp"
#include "engine/assets/handle.hpp"
#include "engine/render/image.hpp"
#include "engine/render/mesh.hpp"
#include "quarnel_app/game/entities/forms.hpp"
#include "quarnel_assets/m2/model.hpp"
#include "quarnel_assets/wmo/model.hpp"
#include "quarnel_formats/creatures.hpp"
#include "quarnel_world/model_mat/batch.hpp"
#include "quarnel_world/placements/forms.hpp"

namespace engine {
class AssetServer;
}
namespace quarnel_formats::gameobjects {
class GameObjectCatalog;
}

namespace quarnel_app::entities::display {

using quarnel_assets::m2::M2Model;
using quarnel_assets::wmo::WmoModel;
using MaterialHandle = quarnel_world::model_mat::MaterialHandle;

// Which model a display draws.
struct ModelHandle {
    std::variant<std::monostate, engine::Handle<M2Model>, engine::Handle<WmoModel>> h;
    [[nodiscard]] bool none() const { return h.index() == 0; }
    [[nodiscard]] const engine::Handle<M2Model>* m2() const { return std::get_if<1>(&h); }
    [[nodiscard]] const engine::Handle<WmoModel>* wmo() const { return std::get_if<2>(&h); }
};

// One render batch of a display.
struct EntityPart {
    std::optional<forms::PartBounds> bounds;
    std::optional<quarnel_assets::model::BillboardInfo> billboard;
    engine::Handle<engine::Mesh> mesh;
    MaterialHandle material;
    std::optional<engine::Handle<engine::Mesh>> skinned_mesh;
    std::array<std::optional<MaterialHandle>, 5> variants{};
    // The batch as the model holds it: render data and animation tracks shared, flags copied.
    quarnel_assets::model::ModelSubmesh batch;
    uint16_t geoset = 0;
    // The batch's key bytes: its additive flag (0 for a building), blend mode and two-sidedness.
    std::array<uint8_t, 3> batch_attrs{};
    bool weld_billboard = false;
    uint8_t texture_role = 255;
};

// A triangle collider in model space, engine axes.
struct TrimeshCollider {
    std::vector<glm::vec3> vertices;
    std::vector<std::array<uint32_t, 3>> triangles;
};

struct DisplayModel {
    ModelHandle handle;
    std::string folder;
    std::array<std::optional<std::string>, 3> skins{};
    std::optional<std::string> object_texture;
    std::optional<quarnel_formats::creatures::NpcAppearance> extra;
    bool is_character = false;

    // Absent: not built yet (a model that never loads keeps it so). Present and empty: nothing to draw.
    std::optional<std::vector<EntityPart>> parts;

    // Model records copied from a loaded M2.
    std::optional<quarnel_assets::model::anims::ModelAnimations> animations;
    std::vector<quarnel_assets::m2::ModelEmitter> emitters;
    std::vector<quarnel_assets::m2::ModelRibbon> ribbons;
    std::vector<quarnel_assets::m2::ModelLight> lights;
    std::vector<quarnel_assets::model::ModelJoint> pivots;
    std::optional<uint16_t> key_joint, head_joint;
    std::vector<quarnel_assets::model::ModelAttachment> attachments;
    std::vector<quarnel_assets::model::ModelMarker> markers;
    // The model's "$CCH" point: on a fishing pole, where the line leaves the tip.
    std::optional<glm::vec3> cch_marker;
    std::optional<quarnel_assets::m2::ModelCamera> portrait_camera, second_camera;
    std::optional<std::pair<quarnel_assets::m2::StringAnchor, quarnel_assets::m2::StringAnchor>> trail_anchors;
    std::optional<engine::Handle<engine::SkinnedMeshInverseBindposes>> inverse_bindposes;
    uint32_t scalar_flag = 0;
    float scalar_value = 0;

    // Anchors from the model's bounds (all zero without bounds, for WMOs and for no model).
    std::array<float, 2> camera_pivot{};
    float selection_radius = 0, overhead_fallback = 0, stand_box_height = 0;
    glm::vec3 body_center{0.0f};
    uint8_t tilt_flags = 0;

    std::optional<TrimeshCollider> collider;

    // The display has parts to draw. A loaded model without any is still attached as a model
    // (its effects and stamps), not as the stand-in box.
    [[nodiscard]] bool usable() const { return parts && !parts->empty(); }
    [[nodiscard]] bool pending() const { return !parts.has_value(); }
    [[nodiscard]] bool welds_billboard() const;
};

// A display with no model and parts absent; building it gives an empty finished display.
DisplayModel empty_shell();
// A finished display with nothing to draw.
DisplayModel no_model();

// The model path up to (not including) its last '/' or '\'; empty without one.
std::string_view model_folder(std::string_view path);
// The path begins with "character\" in any ASCII case.
bool is_character_path(std::string_view path);

DisplayModel new_creature_display(const quarnel_formats::creatures::CreatureCatalog& catalog, uint32_t display_id,
                                  engine::AssetServer& server);
DisplayModel new_gameobject_display(const quarnel_formats::gameobjects::GameObjectCatalog& catalog,
                                    uint32_t display_id, engine::AssetServer& server);

// The batch-material service as the builder sees it: absent until the shared light buffer exists.
struct BuildContext {
    engine::Assets<M2Model>& m2s;
    engine::Assets<WmoModel>& wmos;
    quarnel_world::placements::ModelForms& forms;
    engine::AssetServer& server;
    std::optional<quarnel_world::model_mat::M2BatchMaterials> materials;
    quarnel_world::model_mat::UvRegistrar* uv = nullptr;
    // A default mesh for batches the forms do not cover or whose mesh was refused.
    engine::Handle<engine::Mesh> placeholder;
};

// Builds the parts and copied records of one display in place; leaves it untouched while the
// light buffer, the model or its forms are not ready. Returns whether the display is finished.
bool build_parts(DisplayModel& display, BuildContext& ctx, bool with_collider, std::string_view label = "display");

// The material lane of batch i: i + 1, held at 65535.
inline uint16_t batch_lane(size_t i) { return uint16_t(i + 1 < 65535 ? i + 1 : 65535); }

// The texture of one M2 batch.
std::optional<engine::Handle<engine::Image>> resolve_skin(const quarnel_assets::model::ModelSubmesh& submesh,
                                                          std::string_view folder,
                                                          const std::array<std::optional<std::string>, 3>& skins,
                                                          const std::optional<std::string>& object_texture,
                                                          engine::AssetServer& server);

// The trimesh of a collision mesh in engine axes; none for at most 2 indices, and none (with one
// warning naming `what`) when an index lies past the vertex list.
std::optional<TrimeshCollider> model_local_collider(const quarnel_formats::models::collision::CollisionMesh& mesh,
                                                    std::string_view what);

// The anchors of a model's bounds.
struct Anchors {
    std::array<float, 2> camera_pivot{};
    float selection_radius = 0, overhead_fallback = 0, stand_box_height = 0;
    glm::vec3 body_center{0.0f};
};
Anchors anchors_of(const std::optional<quarnel_m2::models::bounds::M2Bounds>& bounds);

}  // namespace quarnel_app::entities::display
