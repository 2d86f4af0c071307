// The looping sounds of the liquids near the player: for each of the four liquid classes the
// nearest surface within reach picks a loop from SoundWaterType, at most two loops play, each on an
// invisible emitter that glides along the shore with the player but keeps its distance, fading in
// and out and cross-fading when the liquid under a class changes. Diving stops them all.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include <glm/glm.hpp>

#include "engine/ecs/entity.hpp"
#include "engine/ecs/fwd.hpp"
#include "quarnel_formats/game_sound_tables.hpp"

namespace engine {
class App;
}
namespace quarnel_assets {
struct WorldAssets;
}
namespace quarnel_world::terrain {
struct NearestLiquid;
}

namespace quarnel_app::sound::liquid_loop {

inline constexpr float SEARCH_RADIUS = 9.0f;
inline constexpr std::size_t MAX_LOOPS = 2;
inline constexpr float FADE_SECONDS = 5.0f;
// The loops are heard from a little way off, never from under the player's feet.
inline constexpr float MIN_EMITTER_DISTANCE = 5.892557f;
inline constexpr float GLIDE_PER_FRAME = 0.16667f;
inline constexpr float DEGENERATE_DISTANCE = 0.0001f;

// The loop of one liquid class, on its own emitter entity (a bare Transform).
struct ClassLoop {
    engine::Entity emitter;
    std::uint32_t kit = 0;
    float level = 0;
    // The loop of the liquid that was here before, fading out from its level: (kit, level).
    std::optional<std::pair<std::uint32_t, float>> previous;
};

struct LiquidLoopState {
    std::array<std::optional<ClassLoop>, 4> slots;
    // The eye was under water last frame: loops start at full level instead of fading in.
    bool snap = false;
};

// The SoundWaterType catalog; absent when the table could not be read.
struct WaterSounds {
    quarnel_formats::sound_water::WaterSoundCatalog catalog;
};

// A liquid point of the world queries placed in the engine's axes.
[[nodiscard]] glm::vec3 liquid_point_in_world(const quarnel_world::terrain::NearestLiquid& point);
// The kit each class wants this frame: classes in ascending order, the first two with a kit win;
// a class whose liquid has no kit takes no place.
[[nodiscard]] std::array<std::optional<std::uint32_t>, 4> wanted_kits(
    const quarnel_formats::sound_water::WaterSoundCatalog& catalog,
    const std::array<std::optional<quarnel_world::terrain::NearestLiquid>, 4>& nearest);
// Where a class's emitter should stand: on the line from the player to the liquid point, but at
// least MIN_EMITTER_DISTANCE away; along +x when the player stands on the point.
[[nodiscard]] glm::vec3 emitter_target(glm::vec3 player, glm::vec3 liquid);
// One frame's move of an emitter toward its target, at most GLIDE_PER_FRAME.
[[nodiscard]] glm::vec3 glide_toward(glm::vec3 from, glm::vec3 target);

// Startup after AssetSet: reads SoundWaterType into WaterSounds.
void load_water_sounds(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets);
// Every frame, before the kit player's pump.
void drive_liquid_loops(engine::World& world);

// Inserts LiquidLoopState unless present; Startup: load_water_sounds after AssetSet; Update,
// WorldStage::Present before the kit player's pump: drive_liquid_loops.
void plugin(engine::App& app);

}  // namespace quarnel_app::sound::liquid_loop
