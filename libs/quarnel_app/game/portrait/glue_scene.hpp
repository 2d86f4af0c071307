// The pre-game scene in the "glue" booth: the background model of the screen or of the chosen
// race, with its own light, fog and camera, the stage the character stands on and the spot of the
// pet. A new background waits (a little) for its character before it replaces the old one; the
// picture is pillarboxed in windows wider than the art.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/assets/assets.hpp"
#include "engine/assets/server.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/gpu/device.hpp"
#include "engine/render/image.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/creature_anim/playback.hpp"
#include "quarnel_app/game/portrait/booths.hpp"
#include "quarnel_app/game/portrait/create_scene.hpp"
#include "quarnel_app/game/portrait/glue_booth.hpp"
#include "quarnel_app/game/portrait/light/light.hpp"
#include "quarnel_app/game/portrait/preview_bakes.hpp"
#include "quarnel_assets/m2/model.hpp"
#include "quarnel_world/doodad_anim/lanes.hpp"
#include "quarnel_world/glow/ffx_glow.hpp"
#include "quarnel_world/mat_anim_table.hpp"
#include "quarnel_world/model_mat/instance_tint.hpp"
#include "quarnel_world/model_mat/material.hpp"
#include "quarnel_world/placements/forms.hpp"
#include "quarnel_world/rig_palette.hpp"

namespace quarnel_app::portrait::glue_booth {

// The GlueFfx value of a ghost, a living listed character, and anything else.
inline constexpr uint8_t kFfxNoCharacter = 0, kFfxLiving = 1, kFfxGhost = 2;
// The character flag of a dead character.
inline constexpr uint32_t kGhostFlag = 0x2000;
// The glue booth's image side while no scene is wanted.
inline constexpr uint32_t kIdleGlueSide = 1024;
// The window aspect assumed without exactly one primary window (4:3).
inline constexpr float kFallbackAspect = 1.3333334f;
// The key of the scene's light buffer in the palette, tint and material-animation mirrors.
inline constexpr std::string_view kGlueSceneKey = "glue_scene";

// The background's name for a wanted scene; none for no scene.
std::optional<std::string_view> scene_name(const GlueScene& scene);
// The background model of a scene name as the game data names it, and its asset path.
std::string background_model(std::string_view name);
std::string background_url(std::string_view name);

// What the request asks of the scene besides its name.
struct SceneFlags {
    bool fog_on = false;
    bool ghost = false;
    bool no_look = false;
    bool operator==(const SceneFlags&) const = default;
};
SceneFlags scene_flags(const GluePreview& preview);

// Whether a new background keeps waiting for its character this frame: its model is not loaded or
// the character bake does not show the wanted look yet, a character is coming at all, and the
// wait is shorter than kGlueSwapHoldSecs.
struct SwapCheck {
    bool art_ready = false;
    bool has_body = false;
    bool body_ok = false;
};
SwapCheck swap_check(bool art_ready, const GluePreviewBake* bake, const GlueLook& wanted);
bool hold_swap(const SwapCheck& check, float elapsed);

// The facing and uniform scale the bone chain of the first attachment `id` gives at time 0;
// (identity, 1) without the attachment or without joints.
struct StageFacing {
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float scale = 1.0f;
    bool operator==(const StageFacing&) const = default;
};
StageFacing bone_chain_facing(const quarnel_assets::m2::M2Model& model, uint16_t id);

// The stage transform: at `position`, turned by `rotation` and then by `yaw` about the model's
// own vertical axis, scaled uniformly.
engine::Transform yawed_transform(glm::vec3 position, glm::quat rotation, float scale, float yaw);
void apply_yaw(engine::Commands& commands, engine::Entity entity, glm::vec3 position, glm::quat rotation, float scale,
               float yaw);

// The full-window glow strength of the pre-game screens for the request's look.
uint8_t glue_ffx_for(const GlueLook& look);

// The render device for the scene's light buffer, put into the main world when the renderer is up.
struct SceneDevice {
    engine::gpu::Device* device = nullptr;
};

// What the scene system keeps between frames besides CreateScene: the background's own materials
// in the scene light, and which failures it has already told.
struct GlueSceneMemo {
    light::VariantCache variants;
    bool told_no_device = false;
    bool told_light_failed = false;
};

struct GlueSceneInputs {
    engine::Res<GluePreview> preview;
    engine::Option<engine::ResMut<CreateScene>> scene;
    engine::Option<engine::Res<Booths>> booths;
    engine::Option<engine::ResMut<engine::AssetServer>> server;
    engine::Option<engine::Res<engine::Assets<quarnel_assets::m2::M2Model>>> models;
    engine::Option<engine::Res<light::BoothLight>> booth_light;
    engine::Option<engine::ResMut<engine::Assets<engine::Image>>> images;
    engine::Option<engine::Res<creature_anim::AnimData>> anim_data;
    engine::Option<engine::Res<GluePreviewBake>> bake;
    engine::Option<engine::Res<engine::RealTime>> clock;
    engine::Option<engine::Res<SceneDevice>> device;
    using bundle =
        engine::Bundle<engine::Res<GluePreview>, engine::Option<engine::ResMut<CreateScene>>, engine::Option<engine::Res<Booths>>,
                       engine::Option<engine::ResMut<engine::AssetServer>>,
                       engine::Option<engine::Res<engine::Assets<quarnel_assets::m2::M2Model>>>,
                       engine::Option<engine::Res<light::BoothLight>>, engine::Option<engine::ResMut<engine::Assets<engine::Image>>>,
                       engine::Option<engine::Res<creature_anim::AnimData>>, engine::Option<engine::Res<GluePreviewBake>>,
                       engine::Option<engine::Res<engine::RealTime>>, engine::Option<engine::Res<SceneDevice>>>;
};

// The world's model-building stores the background is made with.
struct GlueSceneStores {
    engine::Option<engine::ResMut<quarnel_world::model_mat::ModelMaterials>> material_cache;
    engine::Option<engine::ResMut<quarnel_world::model_mat::MaterialStore>> materials;
    engine::Option<engine::Res<quarnel_world::model_mat::LightBinding>> binding;
    engine::Option<engine::ResMut<quarnel_world::rig_palette::RigPalettes>> palettes;
    engine::Option<engine::ResMut<quarnel_world::rig_palette::RigPaletteMirrors>> palette_mirrors;
    engine::Option<engine::ResMut<quarnel_world::placements::ModelForms>> forms;
    engine::Option<engine::ResMut<engine::Assets<engine::Mesh>>> meshes;
    engine::Option<engine::ResMut<quarnel_world::model_mat::InstanceTintMirrors>> tint_mirrors;
    engine::Option<engine::ResMut<quarnel_world::doodad_anim::UvAnimMaterials>> uv;
    engine::Option<engine::ResMut<quarnel_world::doodad_anim::TintAnimMaterials>> tint;
    engine::Option<engine::ResMut<quarnel_world::mat_anim_table::MatAnimTable>> mat_table;
    engine::Option<engine::ResMut<quarnel_world::mat_anim_table::MatAnimMirrors>> mat_mirrors;
    using bundle = engine::Bundle<engine::Option<engine::ResMut<quarnel_world::model_mat::ModelMaterials>>,
                                  engine::Option<engine::ResMut<quarnel_world::model_mat::MaterialStore>>,
                                  engine::Option<engine::Res<quarnel_world::model_mat::LightBinding>>,
                                  engine::Option<engine::ResMut<quarnel_world::rig_palette::RigPalettes>>,
                                  engine::Option<engine::ResMut<quarnel_world::rig_palette::RigPaletteMirrors>>,
                                  engine::Option<engine::ResMut<quarnel_world::placements::ModelForms>>,
                                  engine::Option<engine::ResMut<engine::Assets<engine::Mesh>>>,
                                  engine::Option<engine::ResMut<quarnel_world::model_mat::InstanceTintMirrors>>,
                                  engine::Option<engine::ResMut<quarnel_world::doodad_anim::UvAnimMaterials>>,
                                  engine::Option<engine::ResMut<quarnel_world::doodad_anim::TintAnimMaterials>>,
                                  engine::Option<engine::ResMut<quarnel_world::mat_anim_table::MatAnimTable>>,
                                  engine::Option<engine::ResMut<quarnel_world::mat_anim_table::MatAnimMirrors>>>;
};

// The scene light ("game_create_scene_light"), made on the first build; false while it cannot be
// made (without a render device, or when the device refuses; each told once).
bool ensure_scene_light(CreateScene& scene, const SceneDevice* device, GlueSceneMemo& memo);
// Puts the scene light into the palette, instance-tint and material-animation mirrors under
// kGlueSceneKey, replacing what was there; nothing without a device or a light.
struct SceneMirrors {
    quarnel_world::rig_palette::RigPaletteMirrors* palettes = nullptr;
    quarnel_world::model_mat::InstanceTintMirrors* tints = nullptr;
    quarnel_world::mat_anim_table::MatAnimMirrors* mat_anims = nullptr;
};
void register_scene_mirrors(const CreateScene& scene, const SceneDevice* device, SceneMirrors mirrors);

using GlueViewCameras = engine::Query<const BoothCam&, engine::Mut<engine::Camera>>;
using GlueWindows = engine::Query<const engine::platform::Window&, engine::With<engine::platform::PrimaryWindow>>;

// Every frame: tears the scene down when none is wanted, follows the window, swaps, builds or
// relights the background and aims the booth's camera through the background's camera.
void sync_glue_scene(engine::Commands commands, GlueSceneInputs in, GlueSceneStores stores, BoothCameraPlaces cameras,
                     GlueWindows windows, engine::Local<GlueSceneMemo> memo);

// The glue booth's cameras draw into the centred columns of the widest aspect while there is one.
void pillarbox_glue_scene(engine::Option<engine::Res<CreateScene>> scene, GlueWindows windows, GlueViewCameras cameras);

// The pre-game screens' full-window glow strength, written only when it changes.
void sync_glue_ffx(engine::Res<GluePreview> preview, engine::Option<engine::ResMut<quarnel_world::ffx_glow::GlueFfx>> ffx);

}  // namespace quarnel_app::portrait::glue_booth
