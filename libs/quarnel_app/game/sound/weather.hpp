// The sound kit of the current weather, kept from the server's weather changes for the whole run;
// the zone ambience plays it outdoors in place of the zone's bed.
#pragma once

#include <cstdint>

#include "engine/ecs/fwd.hpp"

namespace engine {
class App;
}
namespace quarnel_world::weather {
struct WeatherMessage;
}

namespace quarnel_app::sound::weather {

// The SoundEntries id of the weather's sound, 0 for none. Not cleared on leaving the world.
struct WeatherAmbience {
    uint32_t kit = 0;
    bool operator==(const WeatherAmbience&) const = default;
};

// Takes each weather change in arrival order; a change of kit is logged and stored, a repeat of
// the current kit changes nothing.
void track_weather_kit(engine::MessageReader<quarnel_world::weather::WeatherMessage> messages,
                       engine::ResMut<WeatherAmbience> ambience);

// Inserts WeatherAmbience (kit 0) unless present; Update, WorldStage::Present: track_weather_kit.
void plugin(engine::App& app);

}  // namespace quarnel_app::sound::weather
