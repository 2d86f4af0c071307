/*
 * Builds the booths at start-up: for each row of the booth table an image, a stage root on the
 * row's render layer and a camera that draws that layer into the image, all tied together by the
 * row's name. The image handle goes into both PortraitImages and Booths, so the two must be filled
 * together. The light buffers come separately, once a device is at hand; each is shared by the
 * light resource and a palette mirror that writes into it. A further camera serves the warm-up
 * pass, and small look-ups answer which booth a frame uses and which switches are set.
 */
#include "quarnel_app/game/portrait/registry.hpp"

#include <array>
#include <memory>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "engine/core/env.hpp"
#include "engine/core/fatal.hpp"
#include "engine/core/log.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/portrait/create_scene.hpp"
#include "quarnel_app/game/portrait/framing.hpp"
#include "quarnel_app/game/world_touch/lines.hpp"
#include "quarnel_app/session/switches.hpp"
#include "quarnel_world/glow/ffx_glow.hpp"
#include "quarnel_world/lighting/blob.hpp"

namespace quarnel_app::portrait {

namespace {

namespace rp = quarnel_world::rig_palette;
using quarnel_world::ffx_glow::FfxGlow;
using quarnel_world::lighting::blob::LightBlob;

constexpr engine::log::Target kLog{"quarnel_app::portrait"};

// The dark background of a unit portrait (sRGB 0.055, 0.045, 0.04).
glm::vec4 portrait_clear() { return world_touch::linear_opaque({0.055f, 0.045f, 0.04f}); }

// What differs between the booth cameras.
struct CameraLook {
    glm::vec4 clear{0.0f};
    std::optional<glm::vec4> output_clear;
    FfxGlow glow;
};

// The first test goes by table position, not by name: the unit portraits must be the rows below
// kPortraitBooths, and a portrait row placed later would lose its dark background. The pre-game
// booth clears to zero but gets an opaque black output clear; the remaining rows clear to zero,
// have no output clear and pass 0 instead of 1 as the first glow value.
CameraLook look_for(size_t row) {
    if (row < kPortraitBooths) return {portrait_clear(), std::nullopt, FfxGlow{1.0f, quarnel_world::ffx_glow::Plain}};
    if (kBoothTable[row].name == "glue")
        return {glm::vec4(0.0f), glm::vec4(0, 0, 0, 1), FfxGlow{1.0f, quarnel_world::ffx_glow::Glue}};
    return {glm::vec4(0.0f), std::nullopt, FfxGlow{0.0f, quarnel_world::ffx_glow::Plain}};
}

engine::Camera booth_camera(int order, const engine::Handle<engine::Image>& image, const CameraLook& look) {
    engine::Camera cam;
    cam.order = order;
    cam.active = true;
    cam.target = engine::RenderTarget::to_image(image);
    cam.clear = look.clear;
    cam.output_clear = look.output_clear;
    cam.hdr = true;
    cam.msaa = 1;
    return cam;
}

engine::Projection booth_projection() { return engine::Projection{engine::Perspective{0.5f, 1.0f, 0.02f, 100.0f}}; }

// The warm booth draws with the portrait projection, so the view class it warms is the one the
// framed portrait cameras use.
engine::Projection warm_projection() {
    // The same four values as booth_projection, but this constructor takes them in another order:
    // the 1.0 that stands second there comes last here.
    return engine::Projection{std::make_shared<framing::GamePortraitProjection>(0.5f, 0.02f, 100.0f, 1.0f)};
}

// Adds the image under a freshly reserved index; a refusal is a broken invariant.
engine::Handle<engine::Image> add_booth_image(engine::Assets<engine::Image>& images, std::string_view booth, uint32_t side) {
    engine::Handle<engine::Image> handle = images.reserve_handle();
    if (!images.insert(handle.id(), booth_image(side)))
        engine::fatal(fmt::format("booth {}: the image store refused the fresh index {}:{} for the booth image", booth,
                                  handle.id().index, handle.id().gen));
    return handle;
}

// The root starts with an identity transform and carries the booth's layer, which is how only that
// booth's camera picks it up.
engine::Entity spawn_stage(engine::Commands& commands, engine::RenderLayers layers) {
    return commands.spawn(engine::Transform{}, engine::GlobalTransform{}, engine::Visibility::Visible, layers).id();
}

// A light-buffer mirror of the rig palettes: writes go straight to the booth's buffer.
struct BufferMirror final : rp::PaletteBuffer {
    // Not owned: the device must outlive the mirror.
    engine::gpu::Device* device = nullptr;
    light::LightBuffer buffer;
    void write(size_t offset, std::span<const std::byte> bytes) override {
        // With no buffer the write is dropped without a log line; a write the queue refuses is
        // logged and the caller is not told.
        if (!buffer) return;
        auto w = device->queue().write_buffer(*buffer, offset, {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
        if (!w) engine::log::warn(kLog, "booth light {}: {}", buffer->label(), w.error().to_string());
    }
};

struct LightRow {
    std::string_view label;
    glm::vec3 ambient, diffuse, direction;
};
// The order matters: make_booth_lights takes row 0 as the portrait light and row 1 as the pane
// light, and pairs them by index with kSceneKeys. Both directions have unit length; for the
// portrait row 0.0633 + 0.2051 + 0.7316 = 1.
constexpr std::array<LightRow, 2> kLightRows{{
    {"game_portrait_light", {0.58f, 0.56f, 0.54f}, {0.85f, 0.82f, 0.78f}, {0.2515773f, -0.4528391f, 0.8553628f}},
    {"game_model_pane_light", {0.7f, 0.7f, 0.7f}, {0.8f, 0.8f, 0.64f}, {-1.0f, 0.0f, -0.0f}},
}};
constexpr std::array<std::string_view, 2> kSceneKeys{"portrait", "pane"};

// Creates the buffer and fills it once. Either step failing is logged and gives an empty optional,
// so the caller never receives a buffer whose first write was refused.
std::optional<engine::gpu::Buffer> make_light_buffer(engine::gpu::Device& device, const LightRow& row) {
    LightBlob blob = LightBlob::model(row.ambient, row.diffuse, row.direction);
    // Set after model() has filled the blob and before it is written, so this row replaces
    // whatever model() put there.
    blob.rows[19] = glm::vec4(0.0f, 0.0f, 0.0f, 0.4f);
    auto buffer = LightBlob::create(device, std::string(row.label));
    if (!buffer) {
        engine::log::warn(kLog, "booth light {}: {}", row.label, buffer.error().to_string());
        return std::nullopt;
    }
    if (auto w = LightBlob::write(blob, device.queue(), *buffer); !w) {
        engine::log::warn(kLog, "booth light {}: {}", row.label, w.error().to_string());
        return std::nullopt;
    }
    // The value is moved out of the result object, since the buffer has to change owner here.
    return std::move(*buffer);
}

bool read_booth_log() { return quarnel_app::switches::booth_log.present(); }
// constinit fixes the initialisation at compile time, so the switch can be asked for from other
// static initialisers; the environment itself is read through read_booth_log, not here.
constinit engine::env::Once<bool> kBoothLog{&read_booth_log};

}  // namespace

std::optional<std::string_view> model_pane_booth(std::string_view frame) {
    // Several frames may share a booth: CharacterModelFrame and TabardModel both give "paperdoll",
    // the two dress-up frames both give "dressup". The table is static, so the returned view stays
    // valid after the call.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kPanes{{
        {"CharacterModelFrame", "paperdoll"},
        {"TabardModel", "paperdoll"},
        {"PetModelFrame", "petdoll"},
        {"InspectModelFrame", "inspect"},
        {"PetStableModel", "stable"},
        {"DressUpModel", "dressup"},
        {"AuctionDressUpModel", "dressup"},
    }};
    for (const auto& [name, booth] : kPanes)
        if (name == frame) return booth;
    return std::nullopt;
}

engine::Image booth_image(uint32_t side) {
    engine::Image img = engine::Image::render_target(side, side, engine::gpu::Format::RGBA16F);
    img.desc.label = "booth image";
    // Four channels of two bytes make 8 bytes a pixel: a side of 256 needs 256 × 256 × 8 = 524288
    // bytes. The cast comes first so that the product is formed in size_t and not in 32 bits.
    img.data.assign(size_t(side) * side * 8, 0);
    img.keep_cpu = true;
    img.keep_gpu = true;
    return img;
}

void setup_booths(engine::Commands commands, engine::ResMut<engine::Assets<engine::Image>> images,
                  engine::ResMut<PortraitImages> portraits, engine::ResMut<Booths> booths) {
    for (size_t row = 0; row < kBoothTable.size(); ++row) {
        const BoothRow& b = kBoothTable[row];
        const std::string name(b.name);
        engine::Handle<engine::Image> image = add_booth_image(*images, b.name, b.side);
        // insert_or_assign lets a repeated name replace its entry instead of being ignored, here
        // and in the Booths map below.
        portraits->entries.insert_or_assign(name, PortraitImage{image});
        const engine::RenderLayers layers = engine::RenderLayers::only(b.layer);
        const engine::Entity stage = spawn_stage(commands, layers);
        const CameraLook look = look_for(row);
        // The camera shares its layer with the stage root, so it sees this booth's content.
        // BoothCam carries the booth's name, the link from the camera entity back to its record;
        // the record itself holds no camera.
        commands.spawn(booth_camera(b.order, image, look), engine::Camera3d{}, booth_projection(), layers, look.glow,
                       engine::Transform{}, engine::GlobalTransform{}, BoothCam{name});
        Booth record;
        record.image = image;
        record.stage = stage;
        record.layers = layers;
        booths->map.insert_or_assign(name, std::move(record));
        // The two extra roots are separate from the booth's own stage but lie on its layer, so the
        // same camera draws them and each can be handled without touching the other.
        if (b.name == "glue") {
            glue_booth::CreateScene scene;
            scene.art_root = spawn_stage(commands, layers);
            scene.pet_root = spawn_stage(commands, layers);
            commands.insert_resource(scene);
        }
    }
}

void make_booth_lights(engine::gpu::Device& device, light::BoothLight& light, rp::RigPaletteMirrors& mirrors) {
    light::BoothLight made =
        light::BoothLight::with_buffers(make_light_buffer(device, kLightRows[0]), make_light_buffer(device, kLightRows[1]));
    // The new buffer is moved into the existing rig and only the light field is replaced; whatever
    // else the rig holds stays. A rig whose buffer could not be made ends up with an empty light
    // and gets no mirror.
    for (size_t i = 0; i < light.rigs.size(); ++i) {
        light.rigs[i].light = std::move(made.rigs[i].light);  // a previous buffer goes with its last user
        if (!light.rigs[i].light) continue;
        auto mirror = std::make_shared<BufferMirror>();
        mirror->device = &device;
        // The mirror takes the handle from the rig, after the move, so both refer to one buffer
        // and a palette write reaches what the booths draw with.
        mirror->buffer = light.rigs[i].light;
        mirrors.buffers.insert_or_assign(std::string(kSceneKeys[i]), std::move(mirror));
    }
}

WarmBooth spawn_warm_booth(engine::Commands& commands, engine::Assets<engine::Image>& images) {
    engine::Handle<engine::Image> image = add_booth_image(images, "warm-up", 256);
    const engine::RenderLayers layers = engine::RenderLayers::only(kWarmBoothLayer);
    // Row 0 is a unit portrait, so the warm camera gets the clear colour and glow of the real
    // portrait cameras.
    const CameraLook look = look_for(0);
    const engine::Entity camera = commands
                                      .spawn(booth_camera(kWarmBoothOrder, image, look), engine::Camera3d{}, warm_projection(),
                                             layers, look.glow, engine::Transform{}, engine::GlobalTransform{})
                                      .id();
    return {camera, layers};
}

bool test_mode(std::optional<bool>& cache) {
    if (!cache) {
        const std::optional<std::string> value = quarnel_app::switches::portrait_test.var();
        // A variable that is set but empty counts as off. The answer lives in the caller's cache,
        // so every caller with a cache of its own reads the variable once for itself.
        cache = value && !value->empty();
    }
    return *cache;
}

bool booth_log() { return kBoothLog.get(); }

}  // namespace quarnel_app::portrait
