/*
 * Fills the portrait booths and the paper doll with one model named by a switch, and can save a
 * booth's picture to disk. The bake waits over as many frames as it needs for the model, both
 * light buffers and the material stores, then does all its work in a single run and marks itself
 * done. Model submeshes become two part lists, one per booth light, while the framing is worked
 * out from the model's cameras, head and bounds. The dump is independent: it keeps a booth awake
 * for a few frames and then shoots its image.
 */
#include "quarnel_app/game/portrait/test_bake.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/log.hpp"
#include "engine/scene/hierarchy.hpp"
#include "quarnel_app/game/creature_anim/playback.hpp"
#include "quarnel_app/game/portrait/booth/scene.hpp"
#include "quarnel_app/game/portrait/framing.hpp"
#include "quarnel_app/game/portrait/registry.hpp"
#include "quarnel_app/game/ui_models/dump.hpp"
#include "quarnel_app/session/vec_text.hpp"
#include "quarnel_app/session/switches.hpp"
#include "quarnel_assets/paths.hpp"
#include "quarnel_world/model_mat/batch.hpp"

namespace quarnel_app::portrait::test_bake {

namespace {

namespace mm = quarnel_world::model_mat;
namespace pl = quarnel_world::placements;
using quarnel_assets::m2::M2Model;

constexpr engine::log::Target kLog{"quarnel_app::portrait::test_bake"};

// The paper doll's turn, 0.61 rad about the vertical axis.
constexpr float kPaperDollFacing = 0.61f;

// An optional vector in its debug form, as the other traces write it.
std::string optional_vec_text(const std::optional<glm::vec3>& v) { return v ? "Some(" + vec_debug(*v) + ")" : "None"; }

framing::CameraSample sample_of(const quarnel_assets::m2::ModelCamera& c) {
    return {c.position, c.target, c.roll, c.fov, c.near_clip, c.far_clip};
}

// What the framing reads of the model.
framing::DisplayAnchors anchors_of(const M2Model& model) {
    // Fields the model has no data for keep their defaults; the framing has to cope with a missing
    // camera.
    framing::DisplayAnchors a;
    if (model.portrait_camera) a.portrait_camera = sample_of(*model.portrait_camera);
    if (model.camera1) a.body_camera = sample_of(*model.camera1);
    a.head = framing::head_anchor(model.joints, model.head_joint, model.attachments);
    if (const auto& b = model.bounds) {
        // An attachment at 1.5 gives a height of 1.5972; without the attachment the height is 0,
        // not the bare offset.
        a.height = b->attachment17_z ? *b->attachment17_z + 0.0972f : 0.0f;
        a.width = b->vertex_radius;
        // Midpoint of the box, turned from the model's axes to the engine's: (x, y, z) becomes
        // (-y, z, -x). A box from (-1, -2, 0) to (5, 4, 6) has the middle (2, 1, 3) and gives (-1,
        // 3, -2).
        a.centre = glm::vec3(-(b->bbox_min[1] + b->bbox_max[1]) / 2, (b->bbox_min[2] + b->bbox_max[2]) / 2,
                             -(b->bbox_min[0] + b->bbox_max[0]) / 2);
    }
    return a;
}

std::string bake_text(const M2Model& model, const framing::DisplayAnchors& a) {
    if (const auto& cam = model.portrait_camera)
        return fmt::format("portrait test bake: {} submeshes, AUTHORED camera eye={} target={} fov={:.3f} near={:.3f} far={:.1f}",
                           model.submeshes.size(), vec_debug(cam->position), vec_debug(cam->target), cam->fov, cam->near_clip,
                           cam->far_clip);
    return fmt::format("portrait test bake: {} submeshes, NO authored camera \u2014 heuristic head={} pivot={:.2f} foot={:.2f}",
                       model.submeshes.size(), optional_vec_text(a.head), a.height, a.width);
}

// One part list for one booth light: the model's submeshes in order, each material the off-world
// material of the submesh turned into a variant reading `light`.
std::vector<booth::BoothPart> parts_for(const M2Model& model, std::span<const pl::StaticForm> statics,
                                        std::span<const engine::Handle<engine::Mesh>> skinned,
                                        const std::optional<engine::Handle<engine::Image>>& skin, mm::M2BatchMaterials& batches,
                                        mm::LightBinding binding, const light::LightBuffer& light, mm::MaterialStore& store) {
    // The cache lives for this one list, so it holds variants for a single light and cannot hand a
    // pane material to a portrait.
    light::VariantCache variants;
    std::vector<booth::BoothPart> parts;
    parts.reserve(model.submeshes.size());
    for (size_t i = 0; i < model.submeshes.size(); ++i) {
        const auto& sub = model.submeshes[i];
        booth::BoothPart part;
        // Both spans may be empty or shorter than the submesh list, hence the index checks; entry
        // i of each belongs to submesh i.
        if (i < statics.size()) part.mesh = statics[i].mesh;
        if (i < skinned.size() && skinned[i].id().valid()) part.skinned_mesh = skinned[i];
        // Orders start at 1 and are capped before narrowing; without the cap, index 65535 would
        // give 65536 and wrap to 0.
        const uint16_t order = uint16_t(std::min<size_t>(i + 1, 65535));
        // The submesh's own texture wins; the test skin only fills in where there is none, and may
        // itself be absent.
        const mm::MaterialHandle base = batches.off_world(sub, sub.texture ? sub.texture : skin, order, binding, false);
        // When no variant can be made the part keeps the base material and is still drawn.
        part.material = light::material_variant(variants, light, base, store, light::ShadingLane::Keep).value_or(base);
        part.alpha_track = sub.alpha_track;
        parts.push_back(std::move(part));
    }
    return parts;
}

}  // namespace

// Each early return leaves done unset, so the next frame tries again. The steps that spawn, aim or
// build meshes all come after the last early return and therefore run once.
void sync_test_portraits(engine::Commands commands, engine::Res<Booths> booths, engine::Res<light::BoothLight> light,
                         TestBakeAssets assets, BoothCameraPlaces cameras, engine::Local<TestBake> state) {
    TestBake& st = *state;
    if (!test_mode(st.test)) return;
    if (st.done) return;
    engine::AssetServer* server = assets.server ? &(*assets.server).bypass_change_detection() : nullptr;

    // The load is requested once; the handle is kept in the state, and later frames only ask
    // whether the model has arrived.
    if (!st.model) {
        if (!server) return;
        st.model = server->load<M2Model>(quarnel_assets::m2_url(quarnel_app::switches::portrait_test.var().value_or("")));
    }
    const M2Model* model = assets.models ? (*assets.models)->get(st.model->id()) : nullptr;
    if (!model) return;
    const light::LightBuffer& portrait_light = light->portrait().light;
    const light::LightBuffer& pane_light = light->model_pane().light;
    // Both lights are needed before anything is baked, because each part's material variant is
    // made for a particular buffer.
    if (!portrait_light || !pane_light) return;
    if (!assets.model_materials || !assets.materials || !assets.palettes) return;

    std::optional<engine::Handle<engine::Image>> skin;
    // Reached only in the run that bakes, so the skin is requested once. The bake does not wait
    // for it: the handle goes into the materials straight away.
    if (const auto value = quarnel_app::switches::portrait_test_skin.var(); value && !value->empty() && server) {
        skin = server->load<engine::Image>("mpq://" + quarnel_assets::archive_path(*value));
    }

    std::span<const pl::StaticForm> statics;
    std::span<const engine::Handle<engine::Mesh>> skinned;
    if (assets.forms && assets.meshes) {
        pl::ModelForms& forms = (*assets.forms).bypass_change_detection();
        const pl::ModelKey key{0, st.model->id().untyped()};
        // The meshes are built within this call so that the look-ups just below can find them in
        // the same frame. The spans only view lists owned by the forms store and must not be kept
        // beyond this function.
        forms.ensure_now(key, pl::kStaticForm | pl::kSkinnedForm, model->submeshes, **assets.meshes);
        if (const auto* s = forms.static_meshes(key)) statics = *s;
        if (const auto* s = forms.skinned_meshes(key)) skinned = *s;
    }

    mm::MaterialStore& store = **assets.materials;
    mm::M2BatchMaterials batches(**assets.model_materials, store, std::nullopt);
    const mm::LightBinding binding = assets.binding ? **assets.binding : mm::LightBinding{};
    // The two lists share their meshes and differ in the light their materials read: portraits use
    // the first, the paper doll the second.
    const auto portrait_parts = parts_for(*model, statics, skinned, skin, batches, binding, portrait_light, store);
    const auto pane_parts = parts_for(*model, statics, skinned, skin, batches, binding, pane_light, store);

    const framing::DisplayAnchors anchors = anchors_of(*model);
    engine::log::info(kLog, "{}", bake_text(*model, anchors));

    const booth::BoothModel rig_model{model->joints, model->inverse_bindposes,
                                      model->animations ? &*model->animations : nullptr};
    const creature_anim::AnimData* anim_data = assets.anim_data ? &**assets.anim_data : nullptr;
    auto& palettes = **assets.palettes;
    // Replaces a booth's content: the old stage children go first, or the new model would stand
    // among them, then the model is spawned and the camera aimed. Returns null for an unknown
    // booth so that the caller can skip further steps.
    const auto bake = [&](std::string_view name, std::span<const booth::BoothPart> parts,
                          const framing::CameraPlacement& placement) -> const Booth* {
        const Booth* b = booths->find(name);
        if (!b) return nullptr;
        booth::despawn_stage_children(commands, b->stage);
        booth::BoothRig rig = booth::spawn_booth_model(commands, palettes, b->stage, b->layers, parts, {}, rig_model, anim_data,
                                                       false, 0, {}, 1.0f);
        std::move(rig).finish(commands);
        aim(cameras, name, placement);
        return b;
    };
    const framing::CameraPlacement head = framing::frame(anchors);
    for (const std::string_view name : kPortraitNames) bake(name, portrait_parts, head);
    // The doll gets a framing of the body where the portraits share one framing of the head.
    if (const Booth* doll = bake(kPaperDoll, pane_parts, framing::body_frame(anchors, 1.0f))) {
        // The turn is put on the stage root, so it carries the whole model with it; position and
        // scale are the defaults. 0.61 rad is about 35 degrees.
        engine::Transform turned;
        turned.rotation = booth::facing_rotation(kPaperDollFacing);
        commands.entity(doll->stage).insert_or_warn(turned);
    }
    st.done = true;
}

// Runs as a count over frames: once the delay has passed, steps 0, 1 and 2 each use one frame and
// step 3 shoots, so the shot comes three frames after the wake-up. Without a setting nothing
// happens and the step stays where it is.
void dump_booth_target(engine::Commands commands, engine::ResMut<Booths> booths,
                       engine::Option<engine::Res<engine::RealTime>> clock, engine::Local<BoothDumpStep> step) {
    if (step->step == BoothDumpStep::kFinished) return;
    const auto setting = ui_models::booth_dump_setting();
    if (!setting) return;
    // The delay is checked at step 0 only; once the count has begun it is not held up again.
    if (step->step == 0 && !ui_models::delay_passed(setting->seconds, clock)) return;
    Booth* booth = booths.bypass_change_detection().find(setting->booth);
    const std::string name = engine::log::quoted(setting->booth);
    // An unknown name ends the dump, so the warning appears once and not every frame.
    if (!booth) {
        engine::log::warn(kLog, "QUARNEL_BOOTH_DUMP: no booth named {}", name);
        step->step = BoothDumpStep::kFinished;
        return;
    }
    // Awake for the next frames (a longer wake is left as it is), so the target holds this frame's
    // picture when it is read back.
    if (booth->wake < 4) {
        // The look-up went past change detection, so edit() is called to mark the change, and only
        // when the wake count was really raised.
        booth->wake = 4;
        (void)booths.edit();
    }
    if (step->step < 3) {
        if (step->step == 0) engine::log::info(kLog, "QUARNEL_BOOTH_DUMP: waking booth {} for the shot", name);
        ++step->step;
        return;
    }
    // Marked finished before the shot is requested, so it is asked for once, whatever comes of it.
    step->step = BoothDumpStep::kFinished;
    engine::log::info(kLog, "QUARNEL_BOOTH_DUMP: shooting booth {} -> {}", name, setting->path);
    ui_models::shoot_target(commands, booth->image, setting->path, "QUARNEL_BOOTH_DUMP");
}

}  // namespace quarnel_app::portrait::test_bake
