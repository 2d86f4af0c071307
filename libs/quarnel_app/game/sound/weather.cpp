/*
 * Copies the sound id of each incoming weather message into the WeatherAmbience resource when it
 * differs from the one stored there.
 */
#include "quarnel_app/game/sound/weather.hpp"

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_world/schedule.hpp"
#include "quarnel_world/weather/state.hpp"

namespace quarnel_app::sound::weather {

namespace {
const engine::log::Target kWeatherSoundLog{"quarnel_app::sound::weather"};
}

void track_weather_kit(engine::MessageReader<quarnel_world::weather::WeatherMessage> messages,
                       engine::ResMut<WeatherAmbience> ambience) {
    for (const quarnel_world::weather::WeatherMessage* m : messages.read()) {
        // A message that changes only the intensity is skipped too, so edit is reached only for a
        // new kit.
        if (m->sound == ambience.get().kit) continue;
        engine::log::info(kWeatherSoundLog, "weather sound kit {} (grade {:.2f})", m->sound, m->intensity);
        ambience.edit().kit = m->sound;
    }
}

void plugin(engine::App& app) {
    app.world().init_resource<WeatherAmbience>();
    // The message type may have been added elsewhere already; it is registered here only when its
    // queue is absent, and the reader finds one either way.
    if (!app.world().has_resource<engine::Messages<quarnel_world::weather::WeatherMessage>>())
        app.add_message<quarnel_world::weather::WeatherMessage>();
    app.add_systems(engine::Update,
                    engine::system<&track_weather_kit>().in_set(quarnel_world::schedule::WorldStage::Present));
}

}  // namespace quarnel_app::sound::weather
