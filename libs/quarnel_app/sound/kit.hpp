// The sound-kit player's shared types: the channels it keeps playing. The player itself grows here.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/audio/sound.hpp"
#include "engine/ecs/entity.hpp"

namespace quarnel_app::sound::kit {

// One sound of a kit that the player started and still follows.
struct ActiveChannel {
    std::uint32_t kit_id = 0;
    // The entity the sound belongs to; its channels stop when it goes.
    std::optional<engine::Entity> source;
    engine::audio::SoundHandle handle;
};

}  // namespace quarnel_app::sound::kit
