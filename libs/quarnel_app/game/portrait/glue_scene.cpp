/*
 * Stands, swaps, relights and removes the background that the pre-game character is shown on. Each
 * frame sync_glue_scene compares the wanted name and flags with what CreateScene records, waits in
 * a pending swap for the new art and its matching body, and then lets build_scene fill the art
 * root. build_scene needs the loaded model and the light buffer first, and sets up once the rig is
 * finished. The stage and pet places and the revisions it leaves behind are what the character and
 * pet systems read. pillarbox_glue_scene applies the stored pillarbox to the cameras, while
 * sync_glue_ffx follows the look directly.
 */
#include "quarnel_app/game/portrait/glue_scene.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/hierarchy.hpp"
#include "quarnel_app/game/portrait/booth/scene.hpp"
#include "quarnel_app/game/portrait/framing.hpp"
#include "quarnel_app/session/vec_text.hpp"
#include "quarnel_assets/paths.hpp"
#include "quarnel_m2/models/art_extent.hpp"
#include "quarnel_protocol/messages/roster.hpp"
#include "quarnel_world/lighting/blob.hpp"
#include "quarnel_world/model_mat/batch.hpp"

namespace quarnel_app::portrait::glue_booth {

namespace {

namespace mm = quarnel_world::model_mat;
namespace da = quarnel_world::doodad_anim;
namespace pl = quarnel_world::placements;
namespace rp = quarnel_world::rig_palette;
using quarnel_assets::m2::M2Model;
using quarnel_world::lighting::blob::LightBlob;

constexpr engine::log::Target kLog{"quarnel_app::portrait::glue_booth"};

// The frame constants the art-extent line reports with (as in the camera rule).
constexpr float kAspect43 = 1.3333334f, kDiagonal169 = 2.039729f;

// A light-buffer mirror: the rows written go straight to the scene's buffer.
struct SceneBufferMirror final : rp::PaletteBuffer {
    // The device is a plain pointer and has to outlive the mirror, while the buffer is a shared
    // handle that keeps its buffer alive as long as the mirror is registered.
    engine::gpu::Device* device = nullptr;
    light::LightBuffer buffer;
    void write(size_t offset, std::span<const std::byte> bytes) override {
        if (!device || !buffer) return;
        auto w = device->queue().write_buffer(*buffer, offset, {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
        if (!w) engine::log::warn(kLog, "glue scene light {}: {}", buffer->label(), w.error().to_string());
    }
};

void clear_root(engine::Commands& commands, engine::Entity root) {
    booth::despawn_stage_children(commands, root);
    booth::clear_booth_rig(commands, root);
}

// Resizes a booth image to w × h (each at least 1), zero-filled like a fresh one; false when it
// had that size already.
bool resize_image(engine::Image& image, uint32_t w, uint32_t h) {
    w = std::max(w, 1u), h = std::max(h, 1u);
    if (image.desc.w == w && image.desc.h == h) return false;
    image.desc.w = w;
    image.desc.h = h;
    // Eight bytes a pixel: 1600 × 900 needs 11,520,000. The cast to size_t comes first so the
    // product is not worked out in 32 bits. Without a CPU copy the data is emptied, so no bytes of
    // the old size remain.
    if (image.keep_cpu) image.data.assign(size_t(w) * h * 8, 0);
    else image.data.clear();
    return true;
}

bool resize_glue_image(engine::Assets<engine::Image>& images, const Booth& glue, uint32_t w, uint32_t h) {
    // Looks through get() first and takes mutable access only when the size differs, so a steady
    // window does not touch the image each frame. A missing image counts as not resized.
    const engine::Image* now = images.get(glue.image.id());
    if (!now || (now->desc.w == std::max(w, 1u) && now->desc.h == std::max(h, 1u))) return false;
    engine::Image* image = images.get_mut(glue.image.id());
    return image && resize_image(*image, w, h);
}

// The turn of a rotation about +Y, in degrees.
float yaw_degrees(const glm::quat& q) {
    return glm::degrees(std::atan2(2.0f * (q.w * q.y + q.x * q.z), 1.0f - 2.0f * (q.x * q.x + q.y * q.y)));
}

std::optional<SceneCamera> camera_of(const M2Model& model) {
    if (!model.camera0) return std::nullopt;
    const auto& c = *model.camera0;
    return SceneCamera{c.position, c.target, c.roll, c.fov, c.near_clip, c.far_clip};
}

quarnel_assets::m2::CameraPose pose_of(const SceneCamera& c) {
    return {c.position, c.target, c.roll, c.fov, c.near, c.far};
}

SceneRig rig_for(const M2Model& model, bool ghost) { return ghost ? ghost_rig() : scene_rig(model.lights); }

LightBlob blob_for(const SceneRig& rig, std::string_view name, bool fog_on) {
    const SceneFog fog = scene_fog(name);
    return scene_light_blob(rig, fog.colour, fog.end, fog_on);
}

// Writes the blob into the scene light; without a device (a renderer-less run) there is nothing to
// write into.
void write_blob(const LightBlob& blob, const CreateScene& scene, const SceneDevice* device) {
    if (!device || !device->device || !scene.light || !scene.light->valid()) return;
    if (auto w = LightBlob::write(blob, device->device->queue(), *scene.light); !w)
        engine::log::warn(kLog, "glue scene light {}: {}", scene.light->label(), w.error().to_string());
}

bool free_uv(const quarnel_assets::model::ModelSubmesh& p) { return p.uv_offset_global && p.uv_offset_global->loop_len > 0; }
bool free_tint(const quarnel_assets::model::ModelSubmesh& p) { return p.colour_global && p.colour_global->loop_len > 0; }

// One part per submesh, its material the off-world material in the scene light.
std::vector<booth::BoothPart> background_parts(const M2Model& model, const pl::ModelKey& key, engine::Entity host,
                                               CreateScene& scene, GlueSceneStores& stores, GlueSceneMemo& memo,
                                               size_t& animated) {
    std::vector<booth::BoothPart> parts;
    if (!stores.material_cache || !stores.materials) return parts;
    const auto* statics = stores.forms ? (*stores.forms).get().static_meshes(key) : nullptr;
    const auto* skinned = stores.forms ? (*stores.forms).get().skinned_meshes(key) : nullptr;
    mm::MaterialStore& store = **stores.materials;
    const mm::LightBinding binding = stores.binding ? (*stores.binding).get() : mm::LightBinding{};
    mm::M2BatchMaterials batches(**stores.material_cache, store, binding);
    mm::ParkedLaneMaterials lanes(store);
    for (size_t i = 0; i < model.submeshes.size(); ++i) {
        const auto& sub = model.submeshes[i];
        booth::BoothPart part;
        // Meshes are matched to submeshes by index, so the order of the forms must be that of
        // model.submeshes. A missing or shorter list leaves the part's mesh at its default.
        if (statics && i < statics->size()) part.mesh = (*statics)[i].mesh;
        if (skinned && i < skinned->size()) part.skinned_mesh = (*skinned)[i];
        // The submesh's place is passed as a 16-bit number starting at 1 and capped: index 0 gives
        // 1, index 70000 gives 65535. Without the cap index 65535 would wrap to 0.
        const mm::MaterialHandle base =
            batches.off_world(sub, sub.texture, uint16_t(std::min<size_t>(i + 1, 65535)), binding, true);
        part.material = light::material_variant(memo.variants, scene.light, base, store, light::ShadingLane::Keep)
                            .value_or(base);
        part.alpha_track = sub.alpha_track;
        // The id is taken after the variant was chosen, so the animation drives the material that
        // is drawn and not the base it came from.
        const auto lane = mm::lane_id(part.material.id());
        bool registered = false;
        if (stores.uv && stores.mat_table &&
            (sub.uv_offset_seq || sub.uv_rotation_seq || sub.uv_scale_seq || free_uv(sub))) {
            const da::UvLoops loops{sub.uv_offset_seq, sub.uv_offset_global, sub.uv_rotation_seq, sub.uv_scale_seq};
            da::register_entity_uv(**stores.uv, **stores.mat_table, lanes, lane, loops, host);
            registered = true;
        }
        if (stores.tint && stores.mat_table && (sub.colour_seq || free_tint(sub))) {
            using Tint = da::TintAnimEntry;
            const auto source = sub.colour_seq ? decltype(Tint::source){Tint::Seq{sub.colour_seq, host}}
                                               : decltype(Tint::source){Tint::Loop{sub.colour_global}};
            // Uses |= so a refused tint does not erase a UV registration made above; the part
            // counts as animated if either took hold.
            registered |= da::register_tint(**stores.tint, **stores.mat_table, lanes, lane, source);
        }
        part.animated_material = registered;
        animated += registered;
        parts.push_back(std::move(part));
    }
    return parts;
}

// Only reports; the camera is not changed by it. The art is taken to reach at least the authored
// 4:3 width. With an authored half height of 0.3 and a frame end of 0.45, a half width of 0.42 is
// compared as max(0.42, 0.4) and falls short of the frame's edge, so the line says PAST; 0.5 says
// inside.
void log_art_extent(std::string_view name, const SceneCamera& camera, std::pair<float, float> extent) {
    const auto [half_w, half_h] = extent;
    const float authored = quarnel_m2::models::art_extent::authored_half_height(camera.fov);
    const float frame_end = std::tan(camera.fov / kDiagonal169 / 2.0f) * kWidestArtAspect;
    const bool past = std::max(half_w, authored * kAspect43) < frame_end;
    engine::log::info(kLog,
                      "create scene: UI_{} art extent — half_w {:.4f} (widens to {:.2f}:1), half_h {:.4f} (opens to 1:{:.2f}); "
                      "the frame ends at {:.4f} — {}",
                      name, half_w, half_w / authored, half_h, half_h / (authored * kAspect43), frame_end,
                      past ? "PAST the art (void at the frame's edges)" : "inside the art");
}

// Builds the background of `scene.art` under the art root. False while it cannot be built yet.
bool build_scene(engine::Commands& commands, GlueSceneInputs& in, GlueSceneStores& stores, GlueSceneMemo& memo,
                 CreateScene& scene, const Booth& glue, const SceneFlags& flags) {
    // The checks come before the stage is rewritten: a false return leaves up unset, and
    // sync_glue_scene tries again next frame. The light must exist before the parts, because their
    // materials are made for it.
    if (!scene.art || !in.models) return false;
    const M2Model* model = (*in.models)->get(scene.art->id());
    if (!model) return false;
    if (!in.booth_light || !(*in.booth_light)->portrait().light) return false;
    const SceneDevice* device = in.device ? &(*in.device).get() : nullptr;
    if (!ensure_scene_light(scene, device, memo)) return false;
    const std::string name = scene.name.value_or(std::string());

    // 1. The stage.
    scene.stage_position = framing::attachment_point(model->joints, model->attachments, 0).value_or(glm::vec3(0.0f));
    const StageFacing stage = bone_chain_facing(*model, 0);
    scene.stage_rotation = stage.rotation;
    scene.stage_scale = stage.scale;

    // 2. The light.
    const SceneRig rig = rig_for(*model, flags.ghost);
    const LightBlob blob = blob_for(rig, name, flags.fog_on);
    register_scene_mirrors(scene, device,
                           {stores.palette_mirrors ? &**stores.palette_mirrors : nullptr,
                            stores.tint_mirrors ? &**stores.tint_mirrors : nullptr,
                            stores.mat_mirrors ? &**stores.mat_mirrors : nullptr});
    write_blob(blob, scene, device);
    // Records what the light was built with. sync_glue_scene compares these two with the wanted
    // flags: a different fog rebuilds the background, a different ghost switch only relights it.
    scene.built_fog = flags.fog_on;
    scene.lit_ghost = flags.ghost;
    const glm::vec3 dc = LightBlob::probe_dc(blob);
    engine::log::info(kLog, "create scene: UI_{} rig — ambient {}, {} point light(s), probe dc ({:.2f},{:.2f},{:.2f})", name,
                      vec_plain(rig.ambient), blob.points.size() / 2, dc.x, dc.y, dc.z);

    // 3. The meshes.
    const pl::ModelKey key{0, scene.art->id().untyped()};
    // Has to run before background_parts, which looks the static and skinned meshes up by this key
    // and takes what it finds.
    if (stores.forms && stores.meshes)
        (*stores.forms)->ensure_now(key, pl::kStaticForm | pl::kSkinnedForm, model->submeshes, **stores.meshes);

    // 4. The parts.
    size_t animated = 0;
    const std::vector<booth::BoothPart> parts = background_parts(*model, key, scene.art_root, scene, stores, memo, animated);
    engine::log::info(kLog, "create scene: UI_{} material lane — {} of {} batches animate (UV/tint registered)", name,
                      animated, parts.size());

    // 5. The model, its emitters and its rig.
    rp::RigPalettes fallback;
    rp::RigPalettes& palettes = stores.palettes ? **stores.palettes : fallback;
    const booth::BoothModel rig_model{model->joints, model->inverse_bindposes,
                                      model->animations ? &*model->animations : nullptr};
    const creature_anim::AnimData* anim_data = in.anim_data ? &(*in.anim_data).get() : nullptr;
    booth::BoothRig built = booth::spawn_booth_model(commands, palettes, scene.art_root, glue.layers, parts, {}, rig_model,
                                                     anim_data, true, 0, {}, 1.0f);
    const booth::SpawnedEffects fx =
        booth::spawn_booth_own_emitters(commands, built, scene.art_root, glue.layers, scene.light, model->emitters);
    if (fx.emitters > 0)
        engine::log::info(kLog, "create scene: UI_{} — {} particle emitter(s) up ({} on a billboard frame)", name, fx.emitters,
                          fx.billboard_holders);
    std::move(built).finish(commands);
    // Set after finish(), since it opens the way for others: stage_place starts to use the stage,
    // the pet may be spawned, and the camera is aimed.
    scene.up = true;

    // 6. The camera and the art's extent.
    scene.camera = camera_of(*model);
    scene.art_extent = quarnel_m2::models::art_extent::shipped_glue_art_extent(name);
    if (scene.camera && scene.art_extent) log_art_extent(name, *scene.camera, *scene.art_extent);

    // 7. The pet's spot.
    scene.pet_position = framing::attachment_point(model->joints, model->attachments, 1).value_or(glm::vec3(0.0f));
    const StageFacing pet = bone_chain_facing(*model, 1);
    scene.pet_rotation = pet.rotation;
    scene.pet_scale = pet.scale;

    // 8. The pet and the character follow the new scene.
    scene.pet_revision.reset();
    ++scene.light_revision;
    engine::log::info(kLog, "create scene: UI_{} up — {} submeshes, camera {} stage {} facing {:.2f}° scale {:.3f}", name,
                      model->submeshes.size(), scene.camera.has_value(), vec_plain(scene.stage_position),
                      yaw_degrees(scene.stage_rotation), scene.stage_scale);

    // 9. The character's stage.
    apply_yaw(commands, glue.stage, scene.stage_position, scene.stage_rotation, scene.stage_scale, in.preview->yaw);
    return true;
}

// The light written again for a changed ghost switch, the background staying.
void relight(GlueSceneInputs& in, CreateScene& scene, const SceneFlags& flags) {
    if (!scene.art || !in.models || !scene.light) return;
    const M2Model* model = (*in.models)->get(scene.art->id());
    if (!model) return;
    const SceneRig rig = rig_for(*model, flags.ghost);
    const LightBlob blob = blob_for(rig, scene.name.value_or(std::string()), flags.fog_on);
    write_blob(blob, scene, in.device ? &(*in.device).get() : nullptr);
    scene.lit_ghost = flags.ghost;
    // The background keeps its parts and only the buffer's contents change; the new number makes
    // the character system rebuild for the changed light.
    ++scene.light_revision;
    engine::log::info(kLog, "glue scene: {} light — {} directional, {} point light(s)", flags.ghost ? "GHOST" : "authored",
                      rig.directional.size(), rig.point.size());
}

// scene.light stays, so the next background reuses the buffer. The empty name is what marks the
// stage as bare, and the cleared pillarbox gives the cameras the whole window again.
void tear_down(engine::Commands& commands, CreateScene& scene) {
    clear_root(commands, scene.art_root);
    scene.name.reset();
    scene.art.reset();
    scene.up = false;
    scene.camera.reset();
    scene.art_extent.reset();
    scene.pillarbox.reset();
    scene.stage_position = glm::vec3(0.0f);
    scene.stage_scale = 1.0f;
    scene.stage_rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    clear_root(commands, scene.pet_root);
    scene.pet_revision.reset();
}

}  // namespace

// Creates the buffer once and returns true at once on later calls. A failure is retried whenever
// the build is, but a flag in the memo for each cause keeps its warning to one.
bool ensure_scene_light(CreateScene& scene, const SceneDevice* device, GlueSceneMemo& memo) {
    if (scene.light) return true;
    if (!device || !device->device) {
        if (!memo.told_no_device)
            engine::log::warn(kLog, "glue scene: no render device for the scene light yet; the background waits for it");
        memo.told_no_device = true;
        return false;
    }
    auto made = LightBlob::create(*device->device, "game_create_scene_light");
    if (!made) {
        if (!memo.told_light_failed)
            engine::log::warn(kLog, "glue scene: making the scene light: {}", made.error().to_string());
        memo.told_light_failed = true;
        return false;
    }
    scene.light = std::make_shared<const engine::gpu::Buffer>(std::move(*made));
    return true;
}

void register_scene_mirrors(const CreateScene& scene, const SceneDevice* device, SceneMirrors mirrors) {
    if (!device || !device->device || !scene.light) return;
    // One mirror serves all three tables under the same key, so palette, tint and material rows
    // reach the same scene buffer. A null table is skipped.
    auto mirror = std::make_shared<SceneBufferMirror>();
    mirror->device = device->device;
    mirror->buffer = scene.light;
    const std::string key(kGlueSceneKey);
    if (mirrors.palettes) mirrors.palettes->buffers.insert_or_assign(key, mirror);
    if (mirrors.tints) mirrors.tints->buffers.insert_or_assign(key, mirror);
    if (mirrors.mat_anims) mirrors.mat_anims->buffers.insert_or_assign(key, mirror);
}

SelectLook SelectLook::from(const quarnel_protocol::messages::roster::Character& c) {
    SelectLook look;
    // The shorter of the two lists sets the end: extra equipment is dropped and places beyond it
    // stay empty. An entry with display 0 is still stored as an item, which counts when looks are
    // compared.
    for (size_t i = 0; i < c.equipment.size() && i < look.items.size(); ++i)
        look.items[i] = SelectItem{c.equipment[i].first, c.equipment[i].second};
    look.flags = c.flags;
    look.pet_display = c.pet_display_id, look.pet_level = c.pet_level, look.pet_family = c.pet_family;
    look.race = c.race;
    look.female = c.gender != 0;
    look.skin = c.skin, look.face = c.face, look.hair_style = c.hair_style, look.hair_color = c.hair_color;
    look.facial_hair = c.facial_hair;
    return look;
}

std::optional<std::string_view> scene_name(const GlueScene& scene) {
    if (std::holds_alternative<MainMenu>(scene)) return "MainMenu";
    const auto* race = std::get_if<RaceScene>(&scene);
    if (!race) return std::nullopt;
    static constexpr std::array<std::string_view, 7> kByRace{"Orc", "Dwarf", "NightElf", "Scourge", "Tauren", "Dwarf", "Orc"};
    // The table starts at race 2: race 5 gives index 3, Scourge, and race 8 index 6, Orc. Races 0
    // and 1 give negative indexes, which need the signed type, and 9 gives 7; all of these fall
    // through to Human.
    const int at = int(race->race) - 2;
    if (at >= 0 && at < int(kByRace.size())) return kByRace[size_t(at)];
    return "Human";
}

std::string background_model(std::string_view name) {
    return fmt::format("Interface\\Glues\\Models\\UI_{0}\\UI_{0}.mdx", name);
}

std::string background_url(std::string_view name) { return quarnel_assets::m2_url(background_model(name)); }

// A race scene is fogged at creation but not at selection, so going from one to the other on the
// same race changes fog_on and makes sync_glue_scene rebuild the background. The ghost flag is
// read from a listed character alone.
SceneFlags scene_flags(const GluePreview& preview) {
    SceneFlags f;
    if (std::holds_alternative<MainMenu>(preview.scene)) f.fog_on = true;
    else if (std::holds_alternative<RaceScene>(preview.scene)) f.fog_on = std::holds_alternative<CreateLook>(preview.look);
    const auto* select = std::get_if<SelectLook>(&preview.look);
    f.ghost = select && (select->flags & kGhostFlag) != 0;
    f.no_look = std::holds_alternative<NoLook>(preview.look);
    return f;
}

// Tells whether the baked body is the one the wanted scene goes with. Looks are compared in all
// their fields, so a body that differs only in hair is not yet the pair. With no look wanted, an
// unset bake look is right and a set one is still the old character.
SwapCheck swap_check(bool art_ready, const GluePreviewBake* bake, const GlueLook& wanted) {
    SwapCheck c;
    c.art_ready = art_ready;
    const bool no_look = std::holds_alternative<NoLook>(wanted);
    if (!bake || !bake->look) {
        c.has_body = false;
        c.body_ok = no_look;
    } else {
        c.has_body = !bake->parts.empty();
        c.body_ok = !no_look && *bake->look == wanted;
    }
    return c;
}

// Holds only while a body stands. Without one the swap goes ahead at once even if the art is not
// loaded, and build_scene then waits for it. With one, missing art or a wrong look holds until
// elapsed reaches the limit, so a load that fails cannot block the swap for good.
bool hold_swap(const SwapCheck& check, float elapsed) {
    return !(check.art_ready && check.body_ok) && check.has_body && elapsed < kGlueSwapHoldSecs;
}

// Walks from the attachment's joint up to the root and gathers the rotation and scale of the
// animations' global bones at time 0. Joints with no such bone add nothing, and a missing
// attachment returns the default facing.
StageFacing bone_chain_facing(const M2Model& model, uint16_t id) {
    StageFacing out;
    if (model.joints.empty()) return out;
    const auto at = std::find_if(model.attachments.begin(), model.attachments.end(),
                                 [id](const quarnel_assets::model::ModelAttachment& a) { return a.id == id; });
    if (at == model.attachments.end()) return out;
    const std::span<const quarnel_assets::model::GlobalBone> bones =
        model.animations ? std::span<const quarnel_assets::model::GlobalBone>(model.animations->global_bones)
                         : std::span<const quarnel_assets::model::GlobalBone>();
    const size_t count = model.joints.size();
    int64_t joint = at->joint;
    // A chain cannot have more links than there are joints, so the step limit ends the walk even
    // if the parents form a circle; a negative parent ends it at the root.
    for (size_t steps = 0; steps < count && joint >= 0 && size_t(joint) < count; ++steps) {
        for (const auto& bone : bones) {
            if (bone.joint != joint) continue;
            // Each parent is multiplied on the left, so the last rotation applied is the root's.
            // Only the x of a scale is used, taking it as uniform: 2 on the joint and 0.5 on its
            // parent give 1.
            if (bone.rotation) out.rotation = bone.rotation->sample(0.0f) * out.rotation;
            if (bone.scale) out.scale *= bone.scale->sample(0.0f).x;
            break;
        }
        joint = model.joints[size_t(joint)].parent;
    }
    return out;
}

engine::Transform yawed_transform(glm::vec3 position, glm::quat rotation, float scale, float yaw) {
    engine::Transform t;
    t.translation = position;
    // The yaw stands on the right, so it turns the model about its own upright axis before the
    // stage's rotation; on a tilted stage the character still spins about the tilted axis.
    t.rotation = rotation * glm::angleAxis(yaw, glm::vec3(0.0f, 1.0f, 0.0f));
    t.scale = glm::vec3(scale);
    return t;
}

void apply_yaw(engine::Commands& commands, engine::Entity entity, glm::vec3 position, glm::quat rotation, float scale,
               float yaw) {
    commands.entity(entity).insert_or_warn(yawed_transform(position, rotation, scale, yaw));
}

uint8_t glue_ffx_for(const GlueLook& look) {
    const auto* select = std::get_if<SelectLook>(&look);
    if (!select) return kFfxNoCharacter;
    return (select->flags & kGhostFlag) != 0 ? kFfxGhost : kFfxLiving;
}

void sync_glue_scene(engine::Commands commands, GlueSceneInputs in, GlueSceneStores stores, BoothCameraPlaces cameras,
                     GlueWindows windows, engine::Local<GlueSceneMemo> memo) {
    // 1. The booth.
    if (!in.booths || !in.scene) return;
    const Booth* glue = (*in.booths)->find("glue");
    if (!glue) return;
    auto& scene_res = *in.scene;
    // Writes through this reference do not mark the resource. The changed flag gathers them, and
    // an exit after a write has to call edit() itself, or systems that watch the scene for changes
    // would miss it.
    CreateScene& scene = scene_res.bypass_change_detection();
    const GluePreview& preview = in.preview.get();
    bool changed = false;

    // 2. No scene wanted.
    const std::optional<std::string_view> wanted = scene_name(preview.scene);
    if (!wanted) {
        // A background still waiting to come up is dropped too, so that a later visit starts its
        // wait afresh.
        if (scene.pending) {
            scene.pending.reset();
            scene_res.edit();
        }
        if (!scene.name) return;
        tear_down(commands, scene);
        memo->variants.clear();
        if (in.images) resize_glue_image(**in.images, *glue, kIdleGlueSide, kIdleGlueSide);
        scene_res.edit();
        return;
    }

    // 3. The window.
    float aspect = kFallbackAspect;
    if (windows.count() == 1) {
        const engine::platform::Window& window = std::get<0>(*windows.single());
        const uint32_t w = std::max(window.physical.x, 1u), h = std::max(window.physical.y, 1u);
        if (in.images) resize_glue_image(**in.images, *glue, w, h);
        aspect = window_aspect(w, h, window.scale());
        const std::optional<float> pillarbox = pillarbox_for(aspect);
        if (scene.pillarbox != pillarbox) {
            scene.pillarbox = pillarbox;
            changed = true;
        }
    }

    // 4. The flags.
    const SceneFlags flags = scene_flags(preview);
    // Without a clock the time stays 0, so a hold ends only when the pair is ready or no body
    // stands.
    const float now = in.clock ? (*in.clock)->elapsed_secs() : 0.0f;

    bool build = false;
    if (scene.name && *scene.name == *wanted) {
        // 5. The same background.
        if (scene.pending) {
            scene.pending.reset();
            changed = true;
        }
        if (scene.up && flags.fog_on != scene.built_fog) {
            // Clearing up is what lets the build below run, and the old parts go first so the new
            // ones do not stand among them. A ghost change in the same frame is covered too, as
            // build_scene takes both flags.
            scene.up = false;
            booth::despawn_stage_children(commands, scene.art_root);
            build = true;
            changed = true;
        } else if (scene.up && flags.ghost != scene.lit_ghost) {
            relight(in, scene, flags);
            changed = true;
        } else if (!scene.up) {
            build = true;
        }
    } else {
        // 6. A new background.
        std::optional<PendingSwap> pending = std::move(scene.pending);
        // Moving from an optional leaves it engaged, so it has to be reset by hand. The swap is
        // put back below only if it is still held.
        scene.pending.reset();
        if (!pending || pending->name != *wanted) {
            // Nothing can load without the asset server: the current scene stays as it is.
            if (!in.server) {
                if (changed) scene_res.edit();
                return;
            }
            // Loading and timing start together. If Orc has waited since 10.0 and Tauren is wanted
            // at 10.5, Tauren gets a full wait from 10.5.
            pending = PendingSwap{(*in.server)->load<M2Model>(background_url(*wanted)), std::string(*wanted), now};
            changed = true;
        }
        const bool art_ready = in.models && (*in.models)->get(pending->art.id()) != nullptr;
        const SwapCheck check = swap_check(art_ready, in.bake ? &(*in.bake).get() : nullptr, preview.look);
        const float elapsed = now - pending->since;
        if (hold_swap(check, elapsed)) {
            // The current background keeps standing, and with its name unchanged the character
            // system holds back its new body as well.
            scene.pending = std::move(pending);
            if (changed) scene_res.edit();
            return;
        }
        if (check.has_body && elapsed >= kGlueSwapHoldSecs)
            engine::log::warn(kLog, "glue scene: UI_{} swapping after {:.1f}s without its pair (art {}, body {}) — the bound is "
                                    "GLUE_SWAP_HOLD_SECS",
                              *wanted, elapsed, check.art_ready, check.body_ok);
        // From here the name matches the wanted one, so the character system may rebuild and later
        // frames take the same-background branch. The old art and pet are removed now, although
        // build_scene may still have to wait for the model.
        scene.name = std::string(*wanted);
        scene.art = pending->art;
        scene.up = false;
        scene.camera.reset();
        scene.art_extent.reset();
        scene.stage_position = glm::vec3(0.0f);
        clear_root(commands, scene.pet_root);
        scene.pet_revision.reset();
        clear_root(commands, scene.art_root);
        build = true;
        changed = true;
    }

    // 7. The build.
    if (build && !scene.up) changed |= build_scene(commands, in, stores, *memo, scene, *glue, flags);

    // 8. The camera.
    if (scene.up && scene.camera) aim(cameras, "glue", scene_camera(pose_of(*scene.camera), scene.art_extent, aspect));
    if (changed) scene_res.edit();
}

void pillarbox_glue_scene(engine::Option<engine::Res<CreateScene>> scene, GlueWindows windows, GlueViewCameras cameras) {
    if (!scene || windows.count() != 1) return;
    const engine::platform::Window& window = std::get<0>(*windows.single());
    const uint32_t w = std::max(window.physical.x, 1u), h = std::max(window.physical.y, 1u);
    // Stays empty when the scene has no pillarbox, and assigning that takes away a viewport left
    // from a wider window.
    std::optional<engine::Viewport> wanted;
    if (const std::optional<float> widest = (*scene)->pillarbox) {
        // The picture keeps the full height: a widest aspect of 1.5 in a 1920 × 1080 window leaves
        // 1620 columns starting at 150.
        const PillarboxColumns columns = pillarbox_columns(w, h, *widest);
        wanted = engine::Viewport{{columns.x, 0}, {columns.width, h}};
    }
    for (auto [cam, camera] : cameras) {
        if (cam.name != "glue") continue;
        const std::optional<engine::Viewport>& now = camera.get().viewport;
        // wanted is dereferenced only after both were found to be set. The comparison keeps the
        // camera from being edited on each frame.
        const bool same = now.has_value() == wanted.has_value() &&
                          (!now || (now->pos == wanted->pos && now->size == wanted->size));
        if (!same) camera.edit().viewport = wanted;
    }
}

void sync_glue_ffx(engine::Res<GluePreview> preview, engine::Option<engine::ResMut<quarnel_world::ffx_glow::GlueFfx>> ffx) {
    if (!ffx) return;
    const uint8_t v = glue_ffx_for(preview->look);
    if ((*ffx).get().v != v) (*ffx).edit().v = v;
}

}  // namespace quarnel_app::portrait::glue_booth
