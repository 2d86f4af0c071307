// The systems of BillboardPlace: joint-entity rigs, the rig world pass and the cards.
#include <chrono>
#include <set>

#include <fmt/format.h>

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/hierarchy.hpp"
#include "quarnel_assets/trace.hpp"
#include "quarnel_world/billboard.hpp"
#include "quarnel_world/mesh_tag.hpp"
#include "quarnel_world/rig_anim/pose.hpp"
#include "quarnel_world/rig_anim/world_pass.hpp"

namespace quarnel_world::billboard {

namespace {

glm::vec3 v3(const quarnel_m2::Vec3& v) { return {v[0], v[1], v[2]}; }

std::optional<CameraBasis> camera_basis(engine::World& w) {
    auto q = w.query<const engine::GlobalTransform&, engine::With<view::WorldCamera>>();
    auto one = q.single();
    if (!one) return std::nullopt;
    return CameraBasis::from(std::get<0>(*one).m);
}

}  // namespace

// The mask is applied without a shift, so the result is the field's value over 63: 63 reads as
// 1.00 and 21 as 0.33.
float card_trace_alpha(const uint32_t* tag) {
    if (!tag) return -1.0f;
    if (mesh_tag::untagged(*tag)) return 1.0f;
    return float(*tag & mesh_tag::kAlphaMask) / 63.0f;
}

// The value printed as "pivot" is the `position` argument, which face_billboards fills with the
// card's world position.
std::string card_trace_line(engine::Entity card, engine::Entity host, float scale_x, float alpha, glm::vec3 position) {
    return fmt::format("card={}v{} owner={}v{} scale={:.3f} a={:.2f} pivot=[{:.2f}, {:.2f}, {:.2f}]", card.index,
                       card.gen, host.index, host.gen, scale_x, alpha, position.x, position.y, position.z);
}

// The pivot is scaled, turned and then moved: with scale 2, no rotation and translation (10, 0,
// 0), a pivot of (1, 0, 0) lands at (12, 0, 0). No host is set, so face_billboards leaves this
// position alone.
BillboardCard BillboardCard::make(const quarnel_assets::model::BillboardInfo& info, const engine::Transform& at) {
    BillboardCard c;
    c.scale_track = info.own_track;
    c.rotation = at.rotation;
    c.position = at.translation + at.rotation * (at.scale * info.pivot);
    c.scale = at.scale;
    c.pivot = info.pivot;
    c.kind = info.kind;
    return c;
}

// Rotation, scale and position are placeholders here. The unset clock makes the first
// face_billboards pass process the card, which then takes them from the host.
BillboardCard BillboardCard::following(const quarnel_assets::model::BillboardInfo& info, engine::Entity host) {
    BillboardCard c;
    c.scale_track = info.own_track;
    c.position = info.pivot;
    c.pivot = info.pivot;
    c.kind = info.kind;
    c.host = host;
    return c;
}

BillboardCard BillboardCard::following_joint(const quarnel_assets::model::BillboardInfo& info, engine::Entity joint) {
    BillboardCard c = following(info, joint);
    // The joint's transform already brings the scale, so playing the track too would apply it
    // twice. The zero pivot puts the card on the joint's origin.
    c.scale_track.reset();
    c.pivot = glm::vec3(0.0f);
    c.position = glm::vec3(0.0f);
    return c;
}

void BillboardCard::arm_seq_translation(std::optional<quarnel_assets::model::BoneScaleAnim> track, uint32_t start) {
    // The negative offset is later added to the clock in unsigned arithmetic, which wraps to now -
    // start: armed at 5000, the track is sampled at 200 when the clock reads 5200.
    if (track) time_offset = -int32_t(start);
    translation_track = std::move(track);
}

// Changes the placement only; pivot, host, tracks and clock stay, so a running scale animation
// doesn't restart.
void BillboardCard::re_place(const engine::Transform& at, glm::vec3 point) {
    rotation = at.rotation;
    scale = at.scale;
    position = at.translation + at.rotation * (at.scale * point);
}

// Copies the per-joint data into parallel arrays. `entities` must be in the same order as
// `joints`, since index j names the same joint in all of them.
std::optional<BillboardJointRig> make_joint_rig(std::span<const quarnel_assets::model::ModelJoint> joints,
                                                std::vector<engine::Entity> entities, engine::Entity owner) {
    BillboardJointRig r;
    bool special = false;
    for (const auto& j : joints) {
        r.parents.push_back(j.parent);
        r.billboards.push_back(j.billboard);
        r.parent_arms.push_back(j.parent_arm);
        r.rest_offsets.push_back(j.rest_translation);
        special |= j.billboard.has_value() || j.parent_arm.has_value();
    }
    if (!special) return std::nullopt;
    r.joints = std::move(entities);
    r.owner = owner;
    return r;
}

// Works in two passes per rig. The first recomputes flagged joints and the joints below them, in
// joint order; the second carries the new matrices down to attached entities that aren't joints.
// Joints outside those chains keep the matrix that propagation gave them.
void billboard_joint_palette(engine::World& w) {
    const auto cam = camera_basis(w);
    if (!cam) return;
    std::vector<BillboardJointRig> rigs;
    std::set<engine::Entity> owners;
    for (auto [rig] : w.query<const BillboardJointRig&>()) {
        // Copied, so that the writes below don't happen while the query is being walked.
        rigs.push_back(rig);
        owners.insert(rig.owner);
    }
    auto global_of = [&](engine::Entity e) -> const glm::mat4* {
        if (!w.alive(e) || w.has<view::WorldCamera>(e)) return nullptr;
        const auto* g = w.get<engine::GlobalTransform>(e);
        return g ? &g->m : nullptr;
    };
    for (const auto& rig : rigs) {
        if (w.alive(rig.owner) && w.has<rig_anim::AnimParked>(rig.owner)) continue;
        // An owner without both transforms counts as absent: the root becomes the identity, and a
        // flagged root joint falls back to its own propagated matrix.
        const glm::mat4* owner_g = w.alive(rig.owner) && w.has<engine::Transform>(rig.owner) ? global_of(rig.owner) : nullptr;
        const glm::mat4 root = owner_g ? *owner_g : glm::mat4(1.0f);
        // The shortest array sets the limit, so a rig with fewer entities than joints is handled
        // as far as it goes.
        const size_t n = std::min({rig.joints.size(), rig.parents.size(), rig.billboards.size(), rig.parent_arms.size(),
                                   rig.rest_offsets.size()});
        // An entry is filled only for a joint rewritten in this pass; that is how a change reaches
        // the joints below it.
        std::vector<std::optional<glm::mat4>> result(n);
        for (size_t j = 0; j < n; ++j) {
            const int p = rig.parents[j];
            // A parent must come earlier in the list, as its entry in `result` is already settled
            // then; any other index is treated as no parent.
            const bool valid = p >= 0 && size_t(p) < j;
            const bool flagged = rig.billboards[j] || rig.parent_arms[j];
            std::optional<glm::mat4> parent;
            // Take joint 0 plain, joint 1 a billboard under 0, joint 2 plain under 1 and joint 3
            // plain under 0. Joint 0 is skipped, 1 starts from joint 0's propagated matrix, 2
            // follows the new matrix of 1, and 3 is skipped.
            if (valid && result[size_t(p)]) {
                parent = result[size_t(p)];
            } else if (!flagged) {
                continue;
            } else if (!valid) {
                parent = owner_g ? std::optional(*owner_g) : std::nullopt;
            } else if (const auto* pg = global_of(rig.joints[size_t(p)])) {
                parent = *pg;
            }
            const engine::Entity je = rig.joints[j];
            const auto* local = w.alive(je) ? w.get<engine::Transform>(je) : nullptr;
            const glm::mat4* g = local ? global_of(je) : nullptr;
            if (!local || !g) continue;
            glm::mat4 W;
            if (rig.parent_arms[j] && parent)
                W = parent_arm_matrix(*rig.parent_arms[j], *parent, root, rig.rest_offsets[j]) * local->matrix();
            else if (parent)
                W = *parent * local->matrix();
            else
                W = *g;
            // Facing comes last, so the inherited rotation matters only for the lock axis, while
            // the inherited scale and translation remain.
            if (rig.billboards[j]) W = face_camera(W, *rig.billboards[j], *cam);
            w.get_mut<engine::GlobalTransform>(je)->m = W;
            result[j] = W;
        }
        // Direct children that are joints of this rig were dealt with above. Entities that own a
        // rig are left out, and the walk doesn't descend through them.
        std::set<engine::Entity> members(rig.joints.begin(), rig.joints.end());
        std::vector<std::pair<engine::Entity, glm::mat4>> stack;
        for (size_t j = 0; j < n; ++j) {
            if (!result[j]) continue;
            if (const auto* kids = w.get<engine::Children>(rig.joints[j]))
                for (auto c : *kids)
                    if (!members.contains(c) && !owners.contains(c)) stack.emplace_back(c, *result[j]);
            while (!stack.empty()) {
                // Taken by value, because pop_back destroys the element.
                auto [e, G] = stack.back();
                stack.pop_back();
                const auto* local = w.get<engine::Transform>(e);
                // An entity lacking either transform ends its branch; nothing below it is visited.
                if (!local || !w.has<engine::GlobalTransform>(e)) continue;
                const glm::mat4 W = G * local->matrix();
                w.get_mut<engine::GlobalTransform>(e)->m = W;
                if (const auto* kids = w.get<engine::Children>(e))
                    for (auto c : *kids)
                        if (!owners.contains(c)) stack.emplace_back(c, W);
            }
        }
    }
}

// Recomputes a card when it is animated, new, or its camera or host has changed, and skips it
// otherwise. A card with a host first refreshes its placement from it; then all remaining cards
// share the same path of clock, facing rotation, tracks and transform writes. Without a single
// world camera nothing is done, not even the removal of cards whose host is gone.
void face_billboards(engine::World& w) {
    std::optional<CameraBasis> cam;
    bool cam_changed = false;
    {
        auto q = w.query<const engine::GlobalTransform&, engine::Opt<const engine::Transform>, engine::With<view::WorldCamera>>();
        auto one = q.single();
        if (!one) return;
        cam = CameraBasis::from(std::get<0>(*one).m);
        auto moved = w.query<engine::Entity, engine::Changed<engine::GlobalTransform>, engine::With<view::WorldCamera>>();
        auto turned = w.query<engine::Entity, engine::Changed<engine::Transform>, engine::With<view::WorldCamera>>();
        cam_changed = !moved.is_empty() || !turned.is_empty();
    }
    const auto* clock = w.res<engine::FrameTime>();
    const double secs = clock ? clock->elapsed_secs_f64() : 0.0;
    // Goes through 64 bits because converting a double too large for uint32_t directly is
    // undefined; this way the count wraps after about 49.7 days.
    const uint32_t now = uint32_t(uint64_t(secs * 1000.0));
    auto hosts_moved = w.query<engine::Entity, engine::Changed<engine::GlobalTransform>, engine::Without<view::WorldCamera>,
                               engine::Without<BillboardCard>>();
    std::vector<engine::Entity> gone;
    const bool trace_cards = card_trace_due(now) && quarnel_assets::trace::enabled_for("card");
    for (auto [e, card_m, local_m, global_m, tag] :
         w.query<engine::Entity, engine::Mut<BillboardCard>, engine::Mut<engine::Transform>,
                 engine::Mut<engine::GlobalTransform>, engine::Opt<const engine::MeshTag>>()) {
        const BillboardCard& seen = card_m.get();
        const bool animated = seen.scale_track || seen.translation_track;
        const bool needs = animated || !seen.clock_started || cam_changed;
        if (seen.host) {
            const engine::Entity h = *seen.host;
            // The camera and other cards don't count as hosts, in line with the filters of
            // `hosts_moved`; a card tied to one is removed like a card whose host has died.
            const auto* hg = w.alive(h) && !w.has<view::WorldCamera>(h) && !w.has<BillboardCard>(h)
                                 ? w.get<engine::GlobalTransform>(h)
                                 : nullptr;
            if (!hg) {
                // Only noted here and despawned after the loop, so entities don't vanish while the
                // query is being walked.
                gone.push_back(e);
                continue;
            }
            if (!needs && !hosts_moved.contains(h)) continue;
            const engine::Transform d = engine::GlobalTransform{hg->m}.compute_transform();
            BillboardCard& c = card_m.edit();
            c.rotation = d.rotation;
            c.scale = d.scale;
            // Worked out afresh from the constant pivot, so nothing builds up from frame to frame.
            c.position = d.translation + d.rotation * (d.scale * c.pivot);
            if (trace_cards)
                quarnel_assets::trace::line(
                    "card", card_trace_line(e, h, c.scale.x, card_trace_alpha(tag ? &tag->v : nullptr), c.position));
        } else if (!needs) {
            continue;
        }
        BillboardCard& c = card_m.edit();
        if (!c.clock_started) {
            c.clock_started = true;
            c.start_ms = now;
        }
        // Unsigned subtraction stays right across the wrap: a start of 4294967290 and a clock of
        // 10 give 16.
        const uint32_t card_time = now - c.start_ms;
        const glm::quat B = billboard_basis(c.kind, c.rotation, cam->forward, cam->right, cam->up);
        const glm::vec3 s = c.scale_track ? v3(c.scale_track->sample(card_time)) : glm::vec3(1.0f);
        // The offset is turned by the card's stored rotation, not by the facing rotation B, so the
        // camera's movement doesn't change its path.
        const glm::vec3 o = c.translation_track
                                ? c.rotation * (c.scale * v3(c.translation_track->sample(uint32_t(c.time_offset) + now)))
                                : glm::vec3(0.0f);
        engine::Transform next{c.position + o, B, c.scale * s};
        // Equal values aren't written, so a card that is recomputed but ends up in the same place
        // isn't marked as changed.
        local_m.set_if_neq(next);
        // Propagation has already run when this set does, so the global matrix is written here as
        // well; otherwise the card would be drawn with its old one. The comparison leaves out the
        // fourth row, which is constant for affine matrices.
        const engine::GlobalTransform g = engine::GlobalTransform::from(next);
        if (glm::vec3(g.m[0]) != glm::vec3(global_m.get().m[0]) || glm::vec3(g.m[1]) != glm::vec3(global_m.get().m[1]) ||
            glm::vec3(g.m[2]) != glm::vec3(global_m.get().m[2]) || glm::vec3(g.m[3]) != glm::vec3(global_m.get().m[3]))
            global_m.set(g);
    }
    for (auto e : gone) w.despawn(e);
}

void finalize_rig_worlds(engine::World& w, engine::Local<rig_anim::RigWorldScratch> scratch) {
    rig_anim::finalize_rig_worlds(w, *scratch);
}

void plugin(engine::App& app) {
    using namespace engine;
    // Before propagation these writes would be overwritten; after the visibility check they would
    // come too late for it.
    app.configure_sets(PostUpdate,
                       sets({BillboardPlace}).after(labels::TransformPropagate).before(labels::CheckVisibility));
    // The order matters: the rig pass finishes what the joint palette wrote, and cards read their
    // host's global matrix, which may be a joint's, so they come last.
    app.add_systems(PostUpdate, group(system<&billboard_joint_palette>(),
                                      system<&finalize_rig_worlds>(),
                                      system<&face_billboards>())
                                    .chain()
                                    .in_set(BillboardPlace));
}

}  // namespace quarnel_world::billboard
