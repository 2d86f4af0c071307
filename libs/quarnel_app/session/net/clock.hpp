// The two clocks the server tells: the game time of day and its wall-clock Unix time; the periodic
// time query; the entity-count pulse on the trace; and the world-state handler.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "engine/app/app.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/session/net/state.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_world/lighting/time_of_day.hpp"
#include "quarnel_world/weather/state.hpp"

namespace quarnel_app::net {

using LocalClock = std::chrono::steady_clock;

struct GameTime {
    LocalClock::time_point anchor;
    uint32_t start_minute = 0;  // hour × 60 + minute
    uint32_t day_stamp = 0;
    float rate = 0;  // game minutes per real second

    static GameTime make(uint8_t hour, uint8_t minute, uint32_t day_stamp, float rate,
                         LocalClock::time_point now = LocalClock::now());
    // The minute of day at `now`, wrapped into 0…1439 (a negative rate runs backwards).
    [[nodiscard]] uint32_t minute_of_day(LocalClock::time_point now = LocalClock::now()) const;
};

struct ServerTime {
    std::optional<GameTime> time;
};

struct ServerWallClock {
    struct Sample {
        LocalClock::time_point at;
        uint32_t unix_seconds = 0;
    };
    std::optional<Sample> sample;

    static Sample take(uint32_t unix_seconds, LocalClock::time_point now = LocalClock::now()) {
        return Sample{now, unix_seconds};
    }
    [[nodiscard]] std::optional<double> now_unix(LocalClock::time_point now = LocalClock::now()) const;
};

// The world's clock as this session publishes it every frame into the lighting's world time: the
// day count with its fraction, the minute of day (whole and with its fraction) and whether the
// server told it.
using quarnel_world::lighting::ClockSource;
using quarnel_world::lighting::WorldTime;
// Noon, the fallback source, while no game time is known.
WorldTime world_clock_at(const ServerTime& server, LocalClock::time_point now);
void publish_world_time(engine::Res<ServerTime> server, engine::ResMut<WorldTime> clock);

// A weather change as the server told it goes to the world's weather state.
using WeatherMessage = quarnel_world::weather::WeatherMessage;

// QUARNEL_CAST_TRACE holds valid text (even empty): the cast traces are written. Read once.
[[nodiscard]] bool cast_trace();

// Whether to send the time query this frame.
struct QueryTimePolicy {
    std::optional<LocalClock::time_point> last_sent;
    bool decide(bool entered_world, uint8_t net_state, const ServerWallClock& clock, LocalClock::time_point now);
};

void send_query_time(engine::MessageReader<EnteredWorldMessage> entered, engine::ResMut<NetCommands> commands,
                     engine::Res<ServerWallClock> clock, engine::Res<NetStatus> status,
                     engine::Local<QueryTimePolicy> policy);
void population_pulse(engine::Res<GuidIndex> index, engine::Option<engine::Res<engine::FrameTime>> time,
                      engine::Local<std::optional<float>> last);

namespace clock {
// The weather and world-state handlers (the world module's registrations).
void register_handlers(engine::App& app);
// The two clock events (registered among the session's own handlers).
void register_clock_handlers(engine::App& app);
// The world time the lighting reads, published from the server's clock in the network stage.
void register_world_time(engine::App& app);
// The periodic time query and the population pulse in the network stage.
void register_periodic_systems(engine::App& app);
}  // namespace clock

}  // namespace quarnel_app::net
