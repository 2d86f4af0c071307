// Camera-facing parts: the billboard basis shared by every path, the world-space form of the
// parent-inheritance rule, and the set in which billboards and rig world matrices are placed
// (after transform propagation, before the visibility check).
#pragma once

#include <optional>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <vector>

#include <span>
#include <string>

#include "engine/app/plugin.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/scene/transform.hpp"
#include "engine/ecs/label.hpp"
#include "quarnel_assets/model/skeleton.hpp"
#include "quarnel_world/view.hpp"

namespace engine {
template <class T>
class Local;
}

namespace quarnel_world {
namespace rig_anim {
struct RigWorldScratch;
}

namespace billboard {

// a · b for affine matrices (fourth rows 0, 0, 0, 1), inlined: the rig passes do tens of thousands
// of these a frame.
[[gnu::always_inline]] inline glm::mat4 affine_mul(const glm::mat4& a, const glm::mat4& b) {
    glm::mat4 out;
    for (int c = 0; c < 3; ++c) out[c] = a[0] * b[c].x + a[1] * b[c].y + a[2] * b[c].z;
    out[3] = a[0] * b[3].x + a[1] * b[3].y + a[2] * b[3].z + a[3];
    return out;
}

using quarnel_assets::model::BillboardKind;
using quarnel_assets::model::ParentArm;

inline const engine::SetLabel BillboardPlace = engine::declare_set("BillboardPlace");

// A rig whose joints are entities of their own, with the flags of its camera-facing and
// parent-flagged joints (one entry per joint, in joint order).
struct BillboardJointRig {
    std::vector<engine::Entity> joints;
    std::vector<int16_t> parents;
    std::vector<std::optional<BillboardKind>> billboards;
    std::vector<std::optional<ParentArm>> parent_arms;
    std::vector<glm::vec3> rest_offsets;
    engine::Entity owner;
};

struct CameraBasis {
    glm::vec3 forward, right, up;
    // forward = -z axis, right = x axis, up = y axis, each divided by its length.
    static CameraBasis from(const glm::mat4& camera_global);
};

// The camera-facing rotation of `kind` for a part whose own rotation is `base` (only its lock axis
// matters).
glm::quat billboard_basis(BillboardKind kind, glm::quat base, glm::vec3 forward, glm::vec3 right, glm::vec3 up);

// The parent P as a joint with these inheritance flags sees it, given the root R and the joint's
// rest offset p: basis mode 0 keeps P's basis, 1 drops its scale, 2 its rotation, 3 both; the
// translation keeps the joint's rest origin where P would have put it, or becomes R's when the
// translation is dropped.
glm::mat4 parent_arm_matrix(bool drop_translation, uint8_t basis_mode, const glm::mat4& parent, const glm::mat4& root,
                            glm::vec3 rest_offset);
inline glm::mat4 parent_arm_matrix(const ParentArm& arm, const glm::mat4& parent, const glm::mat4& root,
                                   glm::vec3 rest_offset) {
    return parent_arm_matrix(arm.skip_translation, arm.basis_mode, parent, root, rest_offset);
}

// A separately drawn camera-facing part, placed and turned by face_billboards every frame it needs.
struct BillboardCard {
    std::optional<quarnel_assets::model::BoneScaleAnim> scale_track;        // at the card's own time
    std::optional<quarnel_assets::model::BoneScaleAnim> translation_track;  // at frame time + offset
    glm::quat rotation{1, 0, 0, 0};
    bool clock_started = false;
    uint32_t start_ms = 0;
    std::optional<engine::Entity> host;
    glm::vec3 position{0.0f};
    glm::vec3 scale{1.0f};
    int32_t time_offset = 0;  // milliseconds
    glm::vec3 pivot{0.0f};
    BillboardKind kind = BillboardKind::Spherical;

    // Placed once.
    static BillboardCard make(const quarnel_assets::model::BillboardInfo& info, const engine::Transform& placement);
    // Follows the host's global transform.
    static BillboardCard following(const quarnel_assets::model::BillboardInfo& info, engine::Entity host);
    // Sits at a joint entity, whose own transform carries the scale.
    static BillboardCard following_joint(const quarnel_assets::model::BillboardInfo& info, engine::Entity joint);
    void arm_seq_translation(std::optional<quarnel_assets::model::BoneScaleAnim> track, uint32_t start_ms);
    BillboardCard with_seq_translation(std::optional<quarnel_assets::model::BoneScaleAnim> track, uint32_t start) && {
        arm_seq_translation(std::move(track), start);
        return std::move(*this);
    }
    void re_place(const engine::Transform& placement, glm::vec3 point);
};

// None when no joint faces the camera or carries parent-inheritance flags.
std::optional<BillboardJointRig> make_joint_rig(std::span<const quarnel_assets::model::ModelJoint> joints,
                                                std::vector<engine::Entity> entities, engine::Entity owner);

// Joint-entity rigs: camera-facing and parent-flagged joints (and what hangs below them) rewritten
// in world space after propagation.
void billboard_joint_palette(engine::World& w);
// Rigs' joint worlds finished after the joint palette (rig_anim::finalize_rig_worlds), with the
// system's own scratch rows.
void finalize_rig_worlds(engine::World& w, engine::Local<rig_anim::RigWorldScratch> scratch);
// Cards: placed and turned, written only where they change (an exclusive system: "changed" is
// since its last run). A card whose host is gone is despawned.
void face_billboards(engine::World& w);

// The "card" trace writes during the first 20 ms of every 512 ms of the frame clock (the low two
// bits of the millisecond count are ignored), so a scene full of following cards stays readable.
constexpr bool card_trace_due(uint32_t now_ms) { return (now_ms & 0x1FCu) < 20; }
// The card's alpha for the trace: the mesh tag's alpha field / 63, 1 for an untagged word, -1
// without a tag.
float card_trace_alpha(const uint32_t* tag);
std::string card_trace_line(engine::Entity card, engine::Entity host, float scale_x, float alpha, glm::vec3 position);

// BillboardPlace after propagation and before the visibility check, holding billboard_joint_palette
// → finalize_rig_worlds → face_billboards.
void plugin(engine::App& app);

// Rotation of a matrix (decomposed with the x scale carrying the determinant's sign) replaced by
// the camera-facing one, translation and scale kept.
glm::mat4 face_camera(const glm::mat4& m, BillboardKind kind, const CameraBasis& cam);

}  // namespace billboard
}  // namespace quarnel_world
