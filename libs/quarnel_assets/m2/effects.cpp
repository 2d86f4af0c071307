/*
 * Turns the emitter, ribbon, light and pane camera records read from a model into the forms the
 * model asset stores, and reduces its sequences to short fact records. Textures and models named
 * by emitters and ribbons are requested through the load context during conversion. Definitions
 * arrive by value and are moved into the results only after the fields derived from them have been
 * read. Bone pivots are copied unconverted, while camera points pass through game_to_engine.
 */
#include "quarnel_assets/m2/effects.hpp"

#include "quarnel_assets/coords.hpp"
#include "quarnel_assets/m2/model.hpp"
#include "quarnel_assets/paths.hpp"

namespace quarnel_assets::m2 {

namespace {

// The signed 64-bit index lets one test cover both a negative bone and one past the end; with 3
// bones, -1 and 3 both give the zero pivot.
quarnel_m2::Vec3 pivot_of(std::span<const SkeletonBone> bones, int64_t bone) {
    return bone >= 0 && size_t(bone) < bones.size() ? bones[size_t(bone)].pivot : quarnel_m2::Vec3{0, 0, 0};
}

std::optional<engine::Handle<engine::Image>> texture_of(const std::optional<std::string>& name, engine::LoadContext& ctx) {
    if (!name) return std::nullopt;
    return ctx.load<engine::Image>("mpq://" + archive_path(*name));
}

}  // namespace

std::string m2_dep_url(std::string_view path) { return m2_url(path); }

std::vector<ModelEmitter> convert_emitters(std::vector<ParticleEmitterDef> defs, engine::LoadContext& ctx,
                                           const EffectContext& model) {
    // The skeleton owns a copy of the bones, made once before the loop and used for the host
    // lookup of every emitter.
    const quarnel_m2::models::anim::Skeleton skeleton{{model.bones.begin(), model.bones.end()}};
    std::vector<ModelEmitter> out;
    out.reserve(defs.size());
    for (auto& d : defs) {
        ModelEmitter e;
        e.texture = texture_of(d.texture, ctx);
        e.bone_pivot = pivot_of(model.bones, d.bone);
        if (d.recursion_model) e.model_at_32 = ctx.load<M2Model>(m2_dep_url(*d.recursion_model));
        if (d.geometry_model) e.model_at_24 = ctx.load<M2Model>(m2_dep_url(*d.geometry_model));
        // The host walk is bounded by the bone count, so a parent cycle ends it.
        const auto host = skeleton.billboard_host(d.bone);
        // Without a billboarded host the emitter anchors to its own bone, and anchor_kind keeps
        // its default of 255.
        e.anchor_bone = host.value_or(d.bone);
        if (host && *host < model.bones.size() && model.bones[*host].billboard) {
            e.anchor_kind = uint8_t(*model.bones[*host].billboard);
            e.host_pivot = model.bones[*host].pivot;
        }
        e.model_center = model.center;
        e.model_radius = model.radius;
        e.reach = model.reach;
        // The move comes last because the texture, the model names and the bone are read from d
        // above.
        e.definition = std::move(d);
        out.push_back(std::move(e));
    }
    return out;
}

std::vector<ModelRibbon> convert_ribbons(std::vector<RibbonEmitterDef> defs, engine::LoadContext& ctx,
                                         const EffectContext& model) {
    std::vector<ModelRibbon> out;
    out.reserve(defs.size());
    for (auto& d : defs) {
        ModelRibbon r;
        r.texture = texture_of(d.texture, ctx);
        r.bone_pivot = pivot_of(model.bones, d.bone);
        r.model_center = model.center;
        r.model_radius = model.radius;
        r.reach = model.reach;
        r.definition = std::move(d);
        out.push_back(std::move(r));
    }
    return out;
}

std::vector<ModelLight> convert_lights(std::vector<M2Light> lights, std::span<const SkeletonBone> bones) {
    std::vector<ModelLight> out;
    out.reserve(lights.size());
    // Braced initialisers run left to right, so l.bone is read for the pivot before l is moved.
    for (auto& l : lights) out.push_back({pivot_of(bones, l.bone), std::move(l)});
    return out;
}

std::vector<PaneCamera> convert_pane_cameras(std::vector<quarnel_m2::models::records::M2PaneCamera> cameras) {
    std::vector<PaneCamera> out;
    out.reserve(cameras.size());
    for (auto& c : cameras) {
        PaneCamera p;
        p.position = coords::game_to_engine(c.position);
        p.target = coords::game_to_engine(c.target);
        p.roll = c.roll;
        p.fov = c.fov;
        p.near_clip = c.near_clip;
        p.far_clip = c.far_clip;
        p.kind = c.kind;
        // Only a camera with tracks keeps its full record, held by pointer so that copies of the
        // PaneCamera share it. The fields above are copied first because this move empties c.
        if (c.tracks) p.moving = std::make_shared<const quarnel_m2::models::records::M2PaneCamera>(std::move(c));
        out.push_back(std::move(p));
    }
    return out;
}

CameraPose PaneCamera::at(uint32_t t) const {
    if (!moving) return {position, target, roll, fov, near_clip, far_clip};
    const auto pose = moving->at(t);
    return {coords::game_to_engine(pose.position), coords::game_to_engine(pose.target), pose.roll, pose.fov,
            pose.near_clip, pose.far_clip};
}

// A sequence from 1000 to 4000 ms gets a duration of 3000; one whose end precedes its start gets
// 0, where the unsigned subtraction would wrap to a huge value.
std::vector<M2SequenceInfo> sequence_infos(std::span<const quarnel_m2::models::anim::ModelAnimation> sequences) {
    std::vector<M2SequenceInfo> out;
    out.reserve(sequences.size());
    for (const auto& s : sequences)
        out.push_back({uint64_t(s.sequence), s.end_ms >= s.start_ms ? s.end_ms - s.start_ms : 0, s.start_ms, s.id,
                       uint8_t(s.looping ? 1 : 0)});
    return out;
}

}  // namespace quarnel_assets::m2
