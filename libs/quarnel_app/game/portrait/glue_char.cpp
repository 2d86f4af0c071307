/*
 * Two per-frame systems keep the character and its pet standing by comparing a revision with the
 * one last built, and respawn the model when they differ. sync_glue_booth remembers its build in a
 * local memo, sync_glue_pet in the scene's pet_revision; build_scene raises light_revision and
 * resets pet_revision, which brings both back to work after a new background. Both turn baked
 * records into booth records in the scene's materials, clear the old children, spawn the model and
 * its effects, then finish the rig and place the root. A missing input leaves the memory
 * untouched, so the work is tried again next frame.
 */
#include "quarnel_app/game/portrait/glue_char.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/hierarchy.hpp"
#include "quarnel_app/game/creature_anim/playback.hpp"
#include "quarnel_app/game/portrait/booth/records.hpp"
#include "quarnel_app/game/portrait/booth/scene.hpp"
#include "quarnel_app/game/portrait/framing.hpp"
#include "quarnel_app/game/portrait/glue_scene.hpp"
#include "quarnel_app/game/portrait/preview_convert.hpp"
#include "quarnel_app/game/portrait/registry.hpp"
#include "quarnel_app/session/vec_text.hpp"

namespace quarnel_app::portrait::glue_booth {

namespace {

namespace mm = quarnel_world::model_mat;

constexpr engine::log::Target kLog{"quarnel_app::portrait::glue_booth"};
constexpr std::string_view kGlue = "glue";

// The body camera used while no background frames the picture.
constexpr float kDiagonalToVertical = 1.4142135f;
// Equals 0.5 / kDiagonalToVertical, so a display without a body camera is framed as if its stored
// field of view were 0.5.
constexpr float kFallbackFov = 0.35355338f;
constexpr float kCameraNear = 0.02f;
constexpr float kCameraFar = 100.0f;
// Floor for the pet's own scale, so a zero or negative one still gives a small upright model and
// not a collapsed or mirrored one.
constexpr float kLeastPetScale = 0.01f;

// The name of the background the screens want; races 2 to 8 have their own, every other race the
// human one.
bool same_scene(const std::optional<std::string>& current, std::optional<std::string_view> wanted) {
    // Two empty names match, so no scene wanted and none standing counts as agreement. The
    // has_value() test comes first: once it holds and wanted is set, current is set too and may be
    // dereferenced.
    return current.has_value() == wanted.has_value() && (!wanted || *current == *wanted);
}

// The material drawn in the scene's light (rig lane, unfogged), or the base when no variant can be
// made.
MaterialHandle scene_lane(CreateScene& scene, const MaterialHandle& base, mm::MaterialStore& materials) {
    if (auto v = light::material_variant(scene.variants, scene.light, base, materials, light::ShadingLane::RigUnfogged))
        return *std::move(v);
    return base;
}

// Packs the tint with a full top byte and tint[0] in the next one down: components 16, 32, 48 give
// 0xFF102030. Zero stands for no ghost, and even a black tint differs from it as 0xFF000000.
uint32_t tint_word(const std::optional<GhostLook>& ghost) {
    if (!ghost) return 0;
    return 0xFF000000u | uint32_t(ghost->tint[0]) << 16 | uint32_t(ghost->tint[1]) << 8 | uint32_t(ghost->tint[2]);
}

// Where the character stands: on the background's stage while it is up, else at the origin.
struct StagePlace {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float scale = 1.0f;
};
// The up test matters during a swap: sync_glue_scene resets only stage_position then, so the
// rotation and scale still belong to the previous background until build_scene writes new ones.
StagePlace stage_place(const CreateScene* scene) {
    if (!scene || !scene->up) return {};
    return {scene->stage_position, scene->stage_rotation, scene->stage_scale};
}

// The character's records in the booth's terms.
struct CharacterRecords {
    std::vector<booth::BoothPart> parts;
    std::vector<booth::BoothRider> riders;
    std::vector<booth::BoothBillboardSpec> cards;
    std::vector<booth::BoothEffects> effects;
};
template <class Lane>
CharacterRecords character_records(const GluePreviewBake& bake, float alpha, Lane&& lane) {
    CharacterRecords out;
    out.parts.reserve(bake.parts.size());
    for (const PreviewPart& p : bake.parts) out.parts.push_back(to_booth_part(p, alpha, lane));
    out.riders.reserve(bake.riders.size());
    for (const PreviewRider& r : bake.riders) out.riders.push_back(to_booth_rider(r, alpha, lane));
    out.cards.reserve(bake.billboards.size());
    for (const PreviewBillboard& c : bake.billboards) out.cards.push_back(to_booth_billboard(c, alpha, lane));
    out.effects.reserve(bake.effects.size());
    for (const PreviewEffects& e : bake.effects) out.effects.push_back(to_booth_effects(e));
    return out;
}

// The booth log's line for each rebuild, on standard output; `by_scene`: the bake is the one
// already standing, so the scene's rebuild or relight caused it.
void print_rebake(const GluePreviewBake& bake, const CharacterRecords& records, uint64_t scene_rev, bool by_scene) {
    std::fputs(fmt::format("[booth] glue rebake display={} parts={} riders={} bake_rev={} scene_rev={} by={}\n",
                           bake.display, records.parts.size(), records.riders.size(), bake.revision, scene_rev,
                           by_scene ? "scene" : "look")
                   .c_str(),
               stdout);
    std::fflush(stdout);
}

// Takes only the transform from body_frame, asked for a square picture, and replaces its
// projection. In a square the diagonal is about 1.414 times the height, so a stored field of view
// of 1.0 becomes 0.7071.
framing::CameraPlacement body_camera(const framing::DisplayAnchors& anchors) {
    const framing::CameraPlacement body = framing::body_frame(anchors, 1.0f);
    const float fov = anchors.body_camera ? anchors.body_camera->fov / kDiagonalToVertical : kFallbackFov;
    return {body.transform, engine::Perspective{fov, 1.0f, kCameraNear, kCameraFar}};
}

}  // namespace

void sync_glue_booth(engine::Commands commands, engine::Res<GluePreview> preview, engine::Res<GluePreviewBake> bake,
                     engine::ResMut<Booths> booths, engine::Option<engine::ResMut<CreateScene>> scene,
                     engine::ResMut<light::BoothLight> light, engine::ResMut<mm::MaterialStore> materials,
                     engine::Option<engine::Res<entities::Creatures>> creatures,
                     engine::Option<engine::Res<creature_anim::AnimData>> anim_data, BoothCameraPlaces cameras,
                     engine::ResMut<quarnel_world::rig_palette::RigPalettes> palettes,
                     engine::ResMut<mm::InstanceTints> tints, engine::Local<GlueBoothMemo> memo) {
    const Booth* found = booths.get().find(kGlue);
    if (!found) return;
    const engine::Entity stage = found->stage;
    const engine::RenderLayers layers = found->layers;

    const CreateScene* seen = scene ? &(*scene).get() : nullptr;
    const bool up = seen && seen->up;
    const StagePlace place = stage_place(seen);
    const uint64_t scene_rev = seen ? seen->light_revision : 0;
    const float yaw = preview->yaw;
    const GluePreviewBake& b = *bake;
    const auto turn_stage = [&] {
        apply_yaw(commands, stage, place.position, place.rotation, place.scale, yaw);
    };

    // While a new background is held back, the new character waits with it.
    const bool paired = !seen || same_scene(seen->name, scene_name(preview->scene));
    // An empty memo, a new bake or a new light revision each force a rebuild: after building bake
    // 4 in light 2, light 3 rebuilds the same bake. An unpaired frame leaves the memo as it was,
    // so the difference is still there when the new background takes over.
    const bool rebuild = paired && (!memo->built || b.revision != memo->built->revision ||
                                    scene_rev != memo->built->scene_revision);
    if (!rebuild) {
        // An unset yaw differs from any value, so the first turn goes through. Only the yaw is
        // compared; build_scene writes the stage transform itself when it moves the stage.
        if (memo->yaw == yaw) return;
        turn_stage();
        memo->yaw = yaw;
        return;
    }
    // Called only on the two paths that finish, the empty bake and the full build. Calling it
    // before the catalogue checks would mark an unbuilt character as done and stop the retries.
    const auto remember = [&] {
        memo->built = GlueBuilt{b.revision, scene_rev};
        memo->yaw = yaw;
    };

    // An empty bake means nobody to show, which needs no catalogue: the stage is cleared once and
    // remembered, so later frames fall into the yaw-only path.
    if (b.parts.empty()) {
        booth::despawn_stage_children(commands, stage);
        booth::clear_booth_rig(commands, stage);
        Booth& glue = *booths.edit().find(kGlue);
        glue.has_rig = false;
        glue.parked = false;
        remember();
        turn_stage();
        return;
    }

    // Not ready yet: the old character stays and the next frame tries again.
    if (!creatures) return;
    const auto rig = (*creatures)->display_rig(b.display);
    const auto anchors = (*creatures)->display_anchors(b.display);
    if (!rig || !anchors) return;

    // The scene's light as soon as it has one (the portrait light before); the effects only once
    // the scene is up.
    CreateScene* lit = scene ? &(*scene).edit() : nullptr;
    const quarnel_world::lane::LightBuffer* fx_light = up && lit->light ? &lit->light : nullptr;
    const float alpha = b.ghost ? b.ghost->alpha : 1.0f;
    mm::MaterialStore& store = *materials;
    // The lane is chosen by the light alone, not by up: tear_down keeps scene.light, so a
    // character rebuilt between backgrounds still takes the scene's branch.
    const CharacterRecords records = character_records(b, alpha, [&](const MaterialHandle& base) -> MaterialHandle {
        if (lit && lit->light) return scene_lane(*lit, base, store);
        return light->portrait().variant(base, store);
    });
    // Must come before remember(): the memo still holds the previous bake here, and an equal
    // revision shows that the scene and not the look caused this rebuild.
    if (booth_log()) print_rebake(b, records, scene_rev, memo->built && memo->built->revision == b.revision);

    booth::despawn_stage_children(commands, stage);
    booth::BoothRig built =
        booth::spawn_booth_model(commands, *palettes, stage, layers, records.parts, records.riders, booth::model_of(*rig),
                                 anim_data ? &**anim_data : nullptr, true, b.grips, records.cards, alpha);
    // Written for the living as well, with 0, so the slot does not keep a ghost's tint from an
    // earlier build.
    tints->set(built.palette_slot, tint_word(b.ghost));
    const booth::SpawnedEffects fx = booth::spawn_booth_effects(commands, built, layers, fx_light, records.effects, alpha);
    if (fx.emitters > 0)
        engine::log::info(kLog, "glue booth: {} item emitter(s) up on {} effect model(s), {} on a billboard frame",
                          fx.emitters, b.effects.size(), fx.billboard_holders);
    {
        Booth& glue = *booths.edit().find(kGlue);
        // Reads the pose while built is still whole; finish() below consumes it, so the effects
        // and this flag have to come first.
        glue.has_rig = built.pose.has_value();
        glue.parked = false;
    }
    std::move(built).finish(commands);

    // Until the background is up its camera cannot frame the picture: frame the body.
    if (!up) aim(cameras, kGlue, body_camera(*anchors));

    turn_stage();
    remember();
}

// The memory of what stands is scene.pet_revision and not a local memo, so build_scene, a swap and
// tear_down can each ask for a new pet by resetting it. A relight leaves it set, and the pet is
// not respawned for that.
void sync_glue_pet(engine::Commands commands, engine::Res<GluePetBake> bake, engine::Res<Booths> booths,
                   engine::Option<engine::ResMut<CreateScene>> scene, engine::ResMut<mm::MaterialStore> materials,
                   engine::Option<engine::Res<entities::Creatures>> creatures,
                   engine::Option<engine::Res<creature_anim::AnimData>> anim_data,
                   engine::ResMut<quarnel_world::rig_palette::RigPalettes> palettes) {
    if (!scene) return;
    const Booth* glue = booths->find(kGlue);
    if (!glue) return;
    const CreateScene& seen = (*scene).get();
    const GluePetBake& b = *bake;

    if (b.display == 0 || b.parts.empty()) {
        if (!seen.pet_revision) return;
        booth::despawn_stage_children(commands, seen.pet_root);
        booth::clear_booth_rig(commands, seen.pet_root);
        (*scene).edit().pet_revision.reset();
        return;
    }
    // The pet waits for the background, and stands once per bake.
    if (!seen.up || seen.pet_revision == b.revision) return;
    if (!creatures || !seen.light) return;
    const auto rig = (*creatures)->display_rig(b.display);
    if (!rig) return;

    CreateScene& s = (*scene).edit();
    mm::MaterialStore& store = *materials;
    const auto lane = [&](const MaterialHandle& base) { return scene_lane(s, base, store); };
    std::vector<booth::BoothPart> parts;
    parts.reserve(b.parts.size());
    for (const PreviewPart& p : b.parts) {
        booth::BoothPart part = to_booth_part(p, 1.0f, lane);
        part.alpha_track = p.alpha_track;
        parts.push_back(std::move(part));
    }
    std::vector<booth::BoothBillboardSpec> cards;
    cards.reserve(b.billboards.size());
    for (const PreviewBillboard& c : b.billboards) cards.push_back(to_booth_billboard(c, 1.0f, lane));

    booth::despawn_stage_children(commands, s.pet_root);
    booth::clear_booth_rig(commands, s.pet_root);
    booth::BoothRig built = booth::spawn_booth_model(commands, *palettes, s.pet_root, glue->layers, parts, {},
                                                     booth::model_of(*rig), anim_data ? &**anim_data : nullptr, true, 0,
                                                     cards, 1.0f);
    const booth::SpawnedEffects fx =
        booth::spawn_booth_own_emitters(commands, built, s.pet_root, glue->layers, s.light, b.emitters);
    std::move(built).finish(commands);

    // A broken scale (not a number) is drawn at the least one, like a zero.
    const float model_scale = std::isnan(b.scale) ? kLeastPetScale : std::max(b.scale, kLeastPetScale);
    // The bake's scale is floored before it meets the stand's: 0 on a stand of scale 2 gives 0.01
    // × 2 = 0.02. The yaw is fixed at 0, so the screens' turning does not move the pet.
    apply_yaw(commands, s.pet_root, s.pet_position, s.pet_rotation, model_scale * s.pet_scale, 0.0f);
    s.pet_revision = b.revision;
    engine::log::info(kLog,
                      "glue pet: display {} up \u2014 {} part(s), {} camera-facing, {} emitter(s) ({} on a billboard "
                      "frame), scale {:.3f} at {}",
                      b.display, parts.size(), cards.size(), fx.emitters, fx.billboard_holders, b.scale,
                      vec_plain(s.pet_position));
}

}  // namespace quarnel_app::portrait::glue_booth
