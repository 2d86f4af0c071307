// The sounds of spell visuals: the kit-sound requests that the spell-visual system writes (precast,
// cast, impact, aura-state and ground-effect kits) become played kits; a looping kit started on a
// unit is remembered per unit so that the end of a cast or an aura can stop it again.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/ecs/entity.hpp"
#include "engine/ecs/fwd.hpp"

namespace engine {
class App;
}
namespace quarnel_assets {
struct WorldAssets;
}
namespace quarnel_app::creature_anim::spell_visual {
struct SpellKitSound;
}

namespace quarnel_app::sound {
struct SoundConfig;
struct SoundOutput;
namespace kit {
struct SoundKits;
}
}  // namespace quarnel_app::sound

namespace quarnel_app::sound::spell {

// The looping kit most recently started on each unit; at most one per unit.
struct SpellLoops {
    std::unordered_map<engine::Entity, std::uint32_t> by_unit;
};

// What the requests of one frame need of the kit player.
struct SpellSoundContext {
    kit::SoundKits& kits;
    const quarnel_assets::WorldAssets& assets;
    SoundOutput& output;
    const SoundConfig& config;
    glm::vec3 listener{0.0f};
};

// Where a unit stands now, none when it has no transform.
using UnitPosition = std::optional<glm::vec3> (*)(const void* context, engine::Entity unit);

// Handles the requests of one frame in arrival order. Two plays of one kit on one unit in the same
// frame play once.
void handle_spell_kit_sounds(SpellSoundContext& ctx, SpellLoops& loops,
                             const std::vector<const creature_anim::spell_visual::SpellKitSound*>& requests,
                             UnitPosition where, const void* where_context);

// Update, WorldStage::Present: route_spell_kit_sounds.
void plugin(engine::App& app);

}  // namespace quarnel_app::sound::spell
