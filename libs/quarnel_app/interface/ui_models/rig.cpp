/*
 * Creates the cameras that render model tiles and the pool of light buffers those tiles draw with.
 * provide_tile_device passes the render device to the main world, setup_tiles then builds the rig
 * with the default light in slot 0, and later requests go through TileRig::slot_for, which reuses
 * a slot with a matching key or appends one. Each new slot's buffer is also registered as a mirror
 * for the rig-palette and material-animation rows. Without a device the pool still hands out
 * slots, but they hold no buffer. A twin of the atlas camera is offered to the pipeline warm-up.
 */
#include "quarnel_app/interface/ui_models/rig.hpp"

#include <cmath>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/app/app.hpp"
#include "engine/app/sub_app.hpp"
#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/command_queue.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/plugin.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/pipe_warm.hpp"
#include "quarnel_app/session/switches.hpp"
#include "quarnel_world/glow/ffx_glow.hpp"
#include "quarnel_world/lighting/sh.hpp"
#include "quarnel_world/mat_anim_table.hpp"
#include "quarnel_world/rig_palette.hpp"

namespace quarnel_app::ui_models {

namespace {

namespace rp = quarnel_world::rig_palette;
using quarnel_world::ffx_glow::FfxGlow;
using quarnel_world::lighting::blob::LightBlob;

constexpr engine::log::Target kRigLog{"quarnel_app::ui_models"};

// Range and label of the tile lights.
constexpr float kOmniRadius = 1'000'000.0f;
constexpr const char* kTileLightLabel = "game_ui_model_light";
// The light record's fog rows.
constexpr size_t kFogColourRow = 4, kFogRangeRow = 5;

glm::vec3 vec(const std::array<float, 3>& v) { return {v[0], v[1], v[2]}; }

// The unit vector of `d`, or zero when its length gives no finite positive inverse (zero, huge,
// or not a number).
glm::vec3 unit_or_zero(glm::vec3 d) {
    const float inverse = 1.0f / std::sqrt(glm::dot(d, d));
    // Both tests are needed: a zero vector gives an infinite inverse, while a length of 1e20
    // overflows when squared and gives an inverse of 0.
    if (!std::isfinite(inverse) || !(inverse > 0.0f)) return glm::vec3(0.0f);
    return d * inverse;
}

// The rig-palette and material-animation rows mirrored into a slot's buffer go straight to it.
struct TileBufferMirror final : rp::PaletteBuffer {
    // Borrowed, not owned: the device has to outlive the mirror. The buffer is shared with the
    // light slot.
    engine::gpu::Device* device = nullptr;
    quarnel_world::lane::LightBuffer buffer;
    void write(size_t offset, std::span<const std::byte> bytes) override {
        if (!device || !buffer) return;
        auto w = device->queue().write_buffer(*buffer, offset, {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
        if (!w) engine::log::warn(kRigLog, "ui_models: tile light {}: {}", buffer->label(), w.error().to_string());
    }
};

// The slot's buffer with its blob written, or none without a device or when the device refuses
// (told; the slot then draws with the world light).
quarnel_world::lane::LightBuffer make_slot_buffer(const LightBlob& blob, engine::gpu::Device* device, size_t slot) {
    if (!device) return nullptr;
    auto made = LightBlob::create(*device, kTileLightLabel);
    if (!made) {
        engine::log::warn(kRigLog, "ui_models: making light slot {}: {}", slot, made.error().to_string());
        return nullptr;
    }
    if (auto w = LightBlob::write(blob, device->queue(), *made); !w) {
        engine::log::warn(kRigLog, "ui_models: writing light slot {}: {}", slot, w.error().to_string());
        return nullptr;
    }
    return std::make_shared<const engine::gpu::Buffer>(std::move(*made));
}

void register_slot_buffer(const quarnel_world::lane::LightBuffer& buffer, size_t slot, const TileLightTargets& targets) {
    // A slot without a buffer gets no mirror, so nothing is written on its behalf.
    if (!buffer || !targets.device) return;
    auto mirror = std::make_shared<TileBufferMirror>();
    mirror->device = targets.device;
    mirror->buffer = buffer;
    // The slot indexes the name table unchecked; slot_for keeps it below kMaxTileLights.
    const std::string name = kTileLightNames[slot];
    // One mirror object serves both tables under the same name, and an earlier entry of that name
    // is replaced.
    if (targets.palettes) targets.palettes->buffers.insert_or_assign(name, mirror);
    if (targets.mat_anims) targets.mat_anims->buffers.insert_or_assign(name, mirror);
}

// Shared by the atlas camera and its warm-up twin, so both start from the same projection.
engine::Projection tile_projection() {
    return engine::Projection{engine::Ortho{glm::vec2(kTileOrthoSide, kTileOrthoSide), kTileOrthoNear, kTileOrthoFar}};
}

// The kind of 3-D camera every tile camera is: HDR target, no multisampling.
engine::Camera tile_camera(int order, bool active, std::optional<glm::vec4> clear) {
    engine::Camera cam;
    cam.order = order;
    cam.active = active;
    cam.clear = clear;
    cam.hdr = true;
    cam.msaa = 1;
    return cam;
}

constexpr FfxGlow kTileGlow{0.0f, quarnel_world::ffx_glow::Plain};

engine::Image warm_tile_image() {
    engine::Image img = engine::Image::render_target(kWarmTileImageSide, kWarmTileImageSide, engine::gpu::Format::RGBA16F);
    img.desc.label = "tile warm-up image";
    img.data.assign(size_t(kWarmTileImageSide) * kWarmTileImageSide * 8, 0);
    img.keep_cpu = true;
    img.keep_gpu = true;
    return img;
}

// Commands are only recorded until the queue is applied, so it is applied here, before the camera
// entity is handed to the caller.
pipe_warm::WarmView make_warm_tile(engine::World& w) {
    engine::CommandQueue queue;
    engine::Commands commands(w, queue);
    const WarmTileCam cam = spawn_warm_tile_cam(commands, w.init_resource<engine::Assets<engine::Image>>());
    queue.apply(w);
    return {cam.camera, cam.layers};
}

bool read_tile_trace() { return quarnel_app::switches::tile_trace.equals("1"); }
constinit engine::env::Once<bool> kTileTrace{&read_tile_trace};

}  // namespace

// Leaves TileDevice out when there is no render app or device; setup_tiles takes it as optional
// and goes on with a null device. The stored pointer refers to the render world's resource and
// does not own it.
void provide_tile_device(engine::App& app) {
    engine::SubApp* render = app.render_app();
    if (!render) return;
    auto* device = render->world().res_mut<engine::render::RenderDevice>();
    if (!device) return;
    app.world().insert_resource(TileDevice{&device->device});
}

// Three cases: a directional light gives ambient plus one probe sample, an omni light gives a
// point light with zero ambient, and a disabled light leaves both out. The fog rows are written
// last, over whatever the earlier steps put there.
LightBlob tile_light_blob(const TileLightKey& key) {
    const ModelLight& l = key.light;
    const bool directional = l.enabled && !l.omni;
    const glm::vec3 ambient = directional ? vec(l.ambient) : glm::vec3(0.0f);
    LightBlob blob = LightBlob::model(ambient, glm::vec3(0.0f), glm::vec3(0.0f, -1.0f, 0.0f));
    std::vector<quarnel_world::lighting::sh::LightSample> lights;
    if (directional) {
        const glm::vec3 n = unit_or_zero(vec(l.vector));
        // The axis change of perspective_root with the sign reversed, so the sample points back
        // towards the light: a served vector (0, 0, -1), shining down, becomes (0, 1, 0).
        lights.push_back({glm::vec3(n.y, -n.z, n.x), vec(l.diffuse)});
    }
    blob = LightBlob::probe(std::move(blob), ambient, lights);
    if (l.enabled && l.omni) {
        const glm::vec3 d = vec(l.vector);
        // An omni light's vector is a position, so it is neither normalised nor negated: (1, 2, 3)
        // becomes (-2, 3, -1).
        blob = LightBlob::point(std::move(blob), glm::vec3(-d.y, d.z, -d.x), kOmniRadius, vec(l.diffuse));
    }
    if (key.fog) {
        blob.rows[kFogColourRow] = glm::vec4(vec(key.fog->rgb()), 1.0f);
        blob.rows[kFogRangeRow] = glm::vec4(key.fog->near, key.fog->far, 0.0f, 10000.0f);
    } else {
        blob.rows[kFogColourRow] = glm::vec4(0.0f);
        blob.rows[kFogRangeRow] = glm::vec4(0.0f, 0.0f, 0.0f, 10000.0f);
    }
    return blob;
}

size_t TileRig::slot_for(const TileLightKey& key, const TileLightTargets& targets) {
    // Tested before the search because NaN is unequal even to itself: comparing values could not
    // find such a key again, and repeated requests would fill the pool. The warning is given once
    // per rig.
    if (key.has_nan()) {
        if (!told_nan)
            engine::log::warn(kRigLog, "ui_models: a pane's SetLight/fog holds a value that is not a number \xE2\x80\x94 drawn with the default light");
        told_nan = true;
        return 0;
    }
    for (size_t i = 0; i < lights.size(); ++i)
        if (lights[i].key.matches(key)) return i;
    // Reached only when no slot matches, so a full pool still serves the keys it already holds.
    // Others fall back to slot 0, the default light.
    if (lights.size() >= kMaxTileLights) {
        engine::log::warn(kRigLog, "ui_models: the light pool is full \xE2\x80\x94 a pane's SetLight/fog is not applied");
        return 0;
    }
    // Taken before the push, so the index, the mirror's name and the log text all refer to the
    // same slot. The slot is added even when its buffer could not be made, so a later request with
    // this key finds it and does not try again.
    const size_t slot = lights.size();
    quarnel_world::lane::LightBuffer buffer = make_slot_buffer(tile_light_blob(key), targets.device, slot);
    register_slot_buffer(buffer, slot, targets);
    lights.push_back(TileLight{key, std::move(buffer), {}});
    return slot;
}

void setup_tiles(engine::Commands commands, engine::Option<engine::Res<TileDevice>> device,
                 engine::Option<engine::ResMut<rp::RigPaletteMirrors>> palettes,
                 engine::Option<engine::ResMut<quarnel_world::mat_anim_table::MatAnimMirrors>> mat_anims) {
    // Built locally and inserted by the last command, after the cameras have copied what they need
    // from it. The default key has to be the first one requested, since slot_for falls back to
    // index 0.
    TileRig rig;
    rig.layers = engine::RenderLayers::only(kTileLayer);
    const TileLightTargets targets{device ? (*device)->device : nullptr, palettes ? &(*palettes).edit() : nullptr,
                                   mat_anims ? &(*mat_anims).edit() : nullptr};
    (void)rig.slot_for(default_tile_light_key(), targets);

    // Spawned inactive with a transparent black clear colour; the transform and projection are
    // starting values.
    commands.spawn(tile_camera(kTileCameraOrder, false, glm::vec4(0.0f)), engine::Camera3d{}, tile_projection(),
                   engine::Transform::from_xyz(0.0f, 0.0f, kTileCameraHeight), engine::GlobalTransform{}, rig.layers, kTileGlow,
                   engine::Name{kTileCameraName}, TileCamera{});
    // Pane camera i gets its own order and its own layer, both counted up from the first, so it
    // sees only the scene placed on that layer. These cameras have no clear colour, unlike the
    // atlas camera.
    for (size_t i = 0; i < kPaneCameras; ++i)
        commands.spawn(tile_camera(kFirstPaneCameraOrder + int(i), false, std::nullopt), engine::Camera3d{}, engine::Projection{},
                       engine::Transform{}, engine::GlobalTransform{}, engine::RenderLayers::only(unsigned(kFirstPaneLayer + i)),
                       kTileGlow, engine::Name{fmt::format("ui model pane camera {}", i)},
                       TilePerspectiveCamera{uint8_t(i)});
    commands.insert_resource(std::move(rig));
}

// Uses the same camera settings, projection kind and glow as the atlas camera, but is active at
// once and draws into a small image of its own. The camera's target keeps a handle to that image.
WarmTileCam spawn_warm_tile_cam(engine::Commands& commands, engine::Assets<engine::Image>& images) {
    engine::Handle<engine::Image> image = images.add(warm_tile_image());
    const engine::RenderLayers layers = engine::RenderLayers::only(kWarmTileLayer);
    engine::Camera cam = tile_camera(kWarmTileCameraOrder, true, glm::vec4(0.0f));
    cam.target = engine::RenderTarget::to_image(image);
    const engine::Entity camera = commands
                                      .spawn(std::move(cam), engine::Camera3d{}, tile_projection(), engine::Transform{},
                                             engine::GlobalTransform{}, layers, kTileGlow, engine::Name{kWarmTileCameraName})
                                      .id();
    return {camera, layers};
}

// Only the function is registered here; the camera is spawned when the maker is called.
void install_warm_tile_maker(engine::App& app) { app.world().init_resource<pipe_warm::WarmViewMakers>().tile = &make_warm_tile; }

bool trace_on() { return kTileTrace.get(); }

}  // namespace quarnel_app::ui_models
