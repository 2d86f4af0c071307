// The flight sound of a spell missile: played from the launch point as a loop owned by the
// missile, so it follows the missile, and stopped when the missile arrives.
#pragma once

#include <vector>

#include <glm/glm.hpp>

namespace engine {
class App;
}
namespace quarnel_assets {
struct WorldAssets;
}
namespace quarnel_app::entities::missile {
struct MissileSound;
}

namespace quarnel_app::sound {
struct SoundConfig;
struct SoundOutput;
namespace kit {
struct SoundKits;
}
}  // namespace quarnel_app::sound

namespace quarnel_app::sound::missile {

// Handles the requests of one frame in arrival order: a play loops whatever the kit's own flag
// says; a stop ends every channel the missile owns.
void handle_missile_sounds(kit::SoundKits& kits, const quarnel_assets::WorldAssets& assets, SoundOutput& output,
                           const SoundConfig& config, glm::vec3 listener,
                           const std::vector<const entities::missile::MissileSound*>& requests);

// Update, WorldStage::Present: route_missile_sounds.
void plugin(engine::App& app);

}  // namespace quarnel_app::sound::missile
