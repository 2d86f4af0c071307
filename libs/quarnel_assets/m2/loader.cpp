/*
 * Builds one M2Model from the bytes of a model file. load_m2_model sets up the work budget and
 * turns memory exhaustion into a load error, while load_parts runs the readers one after another
 * over the same bytes. The order matters: submeshes and effects come first because they decide
 * whether there is motion besides the joints, the skeleton supplies joints and pivots, and the
 * animation setup then draws on all of these. Its idle sequence is finally written back into the
 * emitters.
 */
#include <fmt/format.h>

#include <new>

#include "quarnel_assets/coords.hpp"
#include "quarnel_assets/m2/anim_setup.hpp"
#include "quarnel_assets/m2/model.hpp"
#include "quarnel_assets/paths.hpp"
#include "quarnel_bytes/budget.hpp"
#include "quarnel_m2/models/anim/animations.hpp"
#include "quarnel_m2/models/anim/skeleton.hpp"
#include "quarnel_m2/models/m2_batches.hpp"
#include "quarnel_m2/models/records.hpp"

namespace quarnel_assets::m2 {

namespace {

namespace anim = quarnel_m2::models::anim;
namespace records = quarnel_m2::models::records;

// Copies the value rather than moving it, so the submesh it came from stays complete; an empty
// optional becomes a null pointer.
template <class T>
std::shared_ptr<const T> shared(const std::optional<T>& v) {
    return v ? std::make_shared<const T>(*v) : nullptr;
}

ModelCamera camera_of(const records::M2CameraPose& p) {
    return {coords::game_to_engine(p.position), coords::game_to_engine(p.target), p.roll, p.fov, p.near_clip, p.far_clip};
}

// Takes the submesh over: the texture request, billboard data, tracks and flags are derived from s
// first, and the whole of it then moves into shared storage.
ModelSubmesh submesh_of(quarnel_m2::models::types::RenderSubmesh&& s, engine::LoadContext& ctx) {
    ModelSubmesh m;
    if (s.texture) m.texture = ctx.load<engine::Image>(texture_url(*s.texture, s.wrap_x, s.wrap_y));
    m.billboard = model::billboard_info(s);
    m.alpha_track = shared(s.alpha_seqs);
    m.uv_offset_global = shared(s.uv_translation);
    m.uv_offset_seq = shared(s.uv_translation_seqs);
    m.uv_rotation_seq = shared(s.uv_rotation_seqs);
    m.uv_scale_seq = shared(s.uv_scale_seqs);
    m.colour_global = shared(s.color_anim);
    m.colour_seq = shared(s.color_seqs);
    m.ground_quad = quarnel_m2::models::types::ground_quad(s);
    m.flags = model::render_flags_of(s);
    m.submesh = std::make_shared<const quarnel_m2::models::types::RenderSubmesh>(std::move(s));
    return m;
}

}  // namespace

bool idle_pose_differs(const anim::ModelAnimation& sequence) { return !sequence.is_rest_pose(); }

namespace {

constexpr uint64_t kModelUnitsPerByte = 1;

engine::Result<M2Model> load_parts(std::span<const uint8_t> bytes, engine::LoadContext& ctx) {
    M2Model out;
    auto render = quarnel_m2::models::m2_batches::parse_m2_render_submeshes(bytes, {}, {});
    // The asset server's warning names the path; the error is the parse error with its causes.
    if (!render) return std::unexpected(std::move(render.error()));

    if (auto b = quarnel_m2::models::bounds::parse_m2_bounds(bytes)) out.bounds = *b;
    // Without bounds the centre and radius stay zero, and the emitters and ribbons receive those
    // zeros.
    glm::vec3 center(0.0f);
    float radius = 0;
    if (out.bounds) {
        const auto& b = *out.bounds;
        // The midpoint of the box is taken in game axes and converted as one point: corners (-1,
        // -2, 0) and (3, 2, 4) give (1, 0, 2) before conversion.
        center = coords::game_to_engine(coords::GameVec3{(b.bbox_min[0] + b.bbox_max[0]) * 0.5f,
                                                        (b.bbox_min[1] + b.bbox_max[1]) * 0.5f,
                                                        (b.bbox_min[2] + b.bbox_max[2]) * 0.5f});
        radius = b.bounding_radius;
    }
    // Must be taken before the loop below, which moves the submeshes out of render.
    const float reach = quarnel_m2::models::m2_batches::m2_owner_reach(*render);

    // A hull without indices is dropped, so a collision that is present always has some.
    if (auto hull = quarnel_formats::models::collision::parse_m2_collision_hull(bytes); hull && !hull->indices.empty())
        out.collision = std::move(*hull);

    bool effect_motion = false;
    out.submeshes.reserve(render->size());
    for (auto& s : *render) {
        // Read before submesh_of takes s. The per-sequence texture and colour tracks do not count
        // here, only the alpha track and the two global curves.
        effect_motion = effect_motion || s.alpha_seqs || s.uv_translation || s.color_anim;
        out.submeshes.push_back(submesh_of(std::move(s), ctx));
    }

    auto lights = records::parse_m2_lights(bytes);
    // If the skeleton cannot be read the bones stay empty, and effects and lights then fall back
    // to zero pivots.
    std::vector<anim::SkeletonBone> bones;
    if (auto sk = anim::parse_m2_skeleton(bytes)) bones = std::move(sk->bones);

    // Holds a span over bones, so that vector must not be resized while the conversions use it.
    const EffectContext effects{bones, reach, center, radius};
    out.emitters = convert_emitters(quarnel_m2::particles::parse_m2_particle_emitters(bytes), ctx, effects);
    out.ribbons = convert_ribbons(quarnel_m2::ribbons::parse_m2_ribbon_emitters(bytes), ctx, effects);
    out.lights = convert_lights(std::move(lights), bones);
    effect_motion = effect_motion || !out.emitters.empty() || !out.ribbons.empty();

    auto skeleton = model::build_skeleton(bones);
    out.joints = std::move(skeleton.joints);
    out.lower_spine_joint = skeleton.lower_spine_joint;
    out.head_joint = skeleton.head_joint;
    out.inverse_bindposes = ctx.add_labeled<engine::SkinnedMeshInverseBindposes>(
        "inverse_bindposes", engine::SkinnedMeshInverseBindposes{std::move(skeleton.inverse_bind)});

    // Computed once for the attachments, the markers and the animation setup, which all index the
    // same bones.
    const auto pivots = model::skeleton_pivots(bones);
    // The raw attachments are kept beside the built ones because the animation setup takes them in
    // their file form.
    std::vector<anim::M2Attachment> attachments;
    if (auto a = anim::parse_m2_attachments(bytes)) attachments = std::move(*a);
    out.attachments = model::build_attachments(attachments, pivots);
    if (auto m = anim::parse_m2_event_markers(bytes)) out.markers = model::build_markers(*m, pivots);

    // A model without sequences leaves first_sequence_seconds empty rather than zero.
    const auto sequences = anim::parse_m2_animations(bytes);
    if (!sequences.empty()) out.first_sequence_seconds = sequences.front().duration;
    out.sequences = sequence_infos(sequences);

    // Most members are spans over locals and out.joints, so none of those may change or go away
    // before setup_animations returns. The two lookup tables are owned and moved in; a table that
    // cannot be read stays empty.
    AnimSetupInput in;
    in.file = bytes;
    in.sequences = sequences;
    in.bones = bones;
    in.joints = out.joints;
    in.attachments = attachments;
    in.pivots = pivots;
    if (auto p = anim::parse_m2_playable_animation_lookup(bytes)) in.playable = std::move(*p);
    if (auto l = anim::parse_m2_animation_lookup(bytes)) in.animation_lookup = std::move(*l);
    in.effect_motion = effect_motion;
    out.animations = setup_animations(std::move(in), ctx);

    // The emitters idle on the sequence the clip lookup names as the idle clip.
    const uint64_t idle = out.animations ? out.animations->idle_seq().value_or(0) : 0;
    // Filled in afterwards because the emitters are converted before the animations exist: whether
    // there are any feeds effect_motion, which the setup needs. Without animations or an idle clip
    // the value is 0.
    for (auto& e : out.emitters) e.idle_sequence = idle;

    if (auto c = records::parse_m2_portrait_camera(bytes)) out.portrait_camera = camera_of(*c);
    if (auto c = records::parse_m2_camera(bytes, 0)) out.camera0 = camera_of(*c);
    if (auto c = records::parse_m2_camera(bytes, 1)) out.camera1 = camera_of(*c);
    out.pane_cameras = convert_pane_cameras(records::parse_m2_pane_cameras(bytes));

    if (auto s = anim::parse_m2_string_anchors(bytes))
        out.string_anchors = std::pair{StringAnchor{s->top.bone, coords::game_to_engine(s->top.position)},
                                       StringAnchor{s->bottom.bone, coords::game_to_engine(s->bottom.position)}};
    if (auto c = anim::parse_m2_cch_marker(bytes)) out.cch_point = coords::game_to_engine(c->position);
    // Reads bytes 16 to 19 as a little-endian number, so 01 02 00 00 gives 0x0201, or 513. A file
    // shorter than 20 bytes keeps the default of 0.
    if (bytes.size() >= 20)
        out.header_flags = uint32_t(bytes[16]) | uint32_t(bytes[17]) << 8 | uint32_t(bytes[18]) << 16 |
                           uint32_t(bytes[19]) << 24;
    return out;
}

}  // namespace

engine::Result<M2Model> load_m2_model(std::span<const uint8_t> bytes, engine::LoadContext& ctx) {
    // Only std::bad_alloc becomes a load error here; other exceptions pass through to the caller.
    // The partly built model is destroyed as the stack unwinds.
    try {
        // Every reader below walks the same file, and a hostile one points all its records at the
        // same bytes: they share one budget, that of the file, instead of each spending its own.
        // Together they spend well under a unit a byte on sound models (a tenth to a third on the
        // fixture models, however many sequences and keys), and a unit builds a few dozen bytes at
        // most, so one unit a byte keeps a hostile model's load within a few dozen times its size.
        quarnel_bytes::LoadBudget budget(kModelUnitsPerByte);
        budget.add_input(bytes);
        return load_parts(bytes, ctx);
    } catch (const std::bad_alloc&) {
        return engine::failf("loading M2 {}: out of memory", ctx.path());
    }
}

}  // namespace quarnel_assets::m2
