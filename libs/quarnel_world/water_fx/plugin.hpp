// The foam's place in the frame: its two textures, the water it asks (the liquid's index and chunk
// records), the pass that lays patches for the viewer and every other unit, and the draw that
// groups live patches by chunk and texture into the effect lane.
//
// Files:
//   plugin.hpp/.cpp  the plug-in, the textures, the emitting pass and the push into the effect lane
//   foam.hpp/.cpp    foam and wake patches: when units leave them, how they grow and fade
// Chain, as the schedules run it:
//   Startup     setup_water_fx (after AssetSet)
//   Update      emit_water_foam (WaterFoamSet, in the Present stage)
//   PostUpdate  push_water_foam (BillboardPlace, after begin_effect_frame)
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <glm/gtc/quaternion.hpp>

#include "engine/app/plugin.hpp"
#include "engine/assets/assets.hpp"
#include "engine/ecs/label.hpp"
#include "engine/render/image.hpp"
#include "quarnel_world/lane/buffer.hpp"
#include "quarnel_world/liquid/query.hpp"
#include "quarnel_world/liquid/spatial.hpp"
#include "quarnel_world/water_fx/foam.hpp"

namespace quarnel_assets {
struct WorldAssets;
}

namespace quarnel_world::water_fx {

inline const engine::SetLabel WaterFoamSet = engine::declare_set("quarnel_world::water_fx::WaterFoamSet");

struct FoamAssets {
    engine::Handle<engine::Image> splash, wake;
};
inline constexpr std::string_view kSplashPath = "xtextures/splash/splash.blp";
inline constexpr std::string_view kWakePath = "xtextures/splash/wake.blp";

// Decodes one foam texture through the installation; none (with one warning) when it cannot.
std::optional<engine::Handle<engine::Image>> foam_image(const quarnel_assets::WorldAssets& world, std::string_view path,
                                                        engine::Assets<engine::Image>& images);

// The foam's view of the liquids: `chunk` finds an entity's chunk record (none: not a water chunk),
// `foams` whether that chunk carries foam.
using ChunkLookup = std::function<const liquid::WaterChunkInfo*(engine::Entity)>;
using FoamLookup = std::function<bool(engine::Entity)>;
FoamWater index_water(const liquid::WaterIndex& index, ChunkLookup chunk, FoamLookup foams);

// The yaw (rotation about +Y, the first angle in yaw-pitch-roll order) of a rotation.
float yaw_of(const glm::quat& q);
// A unit's motion for one frame (horizontal speed above 0.5 moves; a yaw rate above 0.35 rad/s turns).
FoamMotion unit_motion(glm::vec3 velocity, std::optional<float> prev_yaw, float yaw, float dt);
// The viewer's motion from its movement flags.
FoamMotion viewer_motion(uint32_t movement_flags, glm::vec3 velocity);

// Draws every live record whose chunk is still a water chunk, one triangle-list draw per
// (chunk, splash) group.
void draw_foam(const WaterFoam& foam, const FoamAssets& assets, const std::function<bool(engine::Entity)>& is_water,
               engine::Entity camera, float now, lane::EffectQuads& quads);

struct WaterFxPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_world::water_fx::WaterFxPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_world::water_fx
