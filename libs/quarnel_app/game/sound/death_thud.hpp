// The thud of a body hitting the ground at the death marker of its death animation, by the
// creature's size class, the ground's sound class and whether it falls into shallow water.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/ecs/fwd.hpp"
#include "engine/ecs/messages.hpp"
#include "quarnel_formats/ground_sounds.hpp"

namespace engine {
class App;
}

namespace quarnel_app::sound::death_thud {

// A body deeper than this under water makes no thud.
inline constexpr float THUD_DEPTH_LIMIT = 2.0f;

struct DeathThuds {
    quarnel_formats::death_thud::DeathThudCatalog catalog;
};

struct ThudChoice {
    std::uint32_t kit = 0;
    bool in_water = false;
    bool operator==(const ThudChoice&) const = default;
};

// The thud of a body of a size class on a ground type with water `depth` over it (surface height
// minus the body's, none without water); none when it sinks too deep, the ground has no sound
// class or the pair has no kit.
[[nodiscard]] std::optional<ThudChoice> thud_kit(const quarnel_formats::death_thud::DeathThudCatalog& thuds,
                                                 const quarnel_formats::footsteps::FootstepCatalog& ground,
                                                 std::uint32_t size_class, std::uint32_t terrain_type,
                                                 std::optional<float> depth);

struct ThudMemory {
    engine::MessageCursor events;
};

// Start-up: DeathThudLookups into `DeathThuds`.
void load_death_thuds(engine::World& w);
// Update, WorldStage::Present.
void death_thud_sounds(engine::World& w, engine::Local<ThudMemory> memory);

void plugin(engine::App& app);

}  // namespace quarnel_app::sound::death_thud
