/*
 * Keeps the server's game time and its Unix time as samples taken on the local steady clock, and
 * works out the current value from the time passed since. Clock events arrive in on_clock, which
 * replaces a sample whole. The per-frame systems then read the samples: publish_world_time turns
 * the game time into the lighting's WorldTime, and send_query_time uses the age of the Unix sample
 * to decide on a new query. The registration functions create the resources these systems take, so
 * they have to run before the first frame.
 */
#include "quarnel_app/session/net/clock.hpp"

#include <cmath>

#include "engine/core/log.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/io/trace.hpp"
#include "quarnel_app/session/net/plugin.hpp"
#include "quarnel_app/session/switches.hpp"
#include "quarnel_app/session/world_state/world_states.hpp"
#include "quarnel_protocol/messages/records.hpp"

namespace quarnel_app::net {

namespace ev = quarnel_protocol::events;
using ev::SessionEvent;
using K = ev::SessionEventKind;

namespace {
// Signed: a `now` earlier than `from` gives negative seconds.
float seconds_since(LocalClock::time_point from, LocalClock::time_point now) {
    return std::chrono::duration<float>(now - from).count();
}

// The game minute at `now`, wrapped into [0, 1440). A remainder a hair below 0 rounds up to
// exactly 1440 when raised, which would show the clock as 24:00: that is the day's minute 0.
float wrapped_minute(const GameTime& g, LocalClock::time_point now) {
    // Start 1430 (23:50) at rate 1 after 20 s gives 1450, and the remainder is 10, so 00:10.
    float m = std::fmod(float(g.start_minute) + seconds_since(g.anchor, now) * g.rate, 1440.0f);
    // fmod keeps the sign of its first operand. Start 10 at rate -1 after 30 s gives -20, raised
    // here to 1420 (23:40).
    if (m < 0) m += 1440.0f;
    if (m >= 1440.0f) m = 0;
    return m;
}
}  // namespace

// 13:05 becomes 785. The inputs are not range-checked; the minute is wrapped when it is read.
GameTime GameTime::make(uint8_t hour, uint8_t minute, uint32_t day_stamp, float rate, LocalClock::time_point now) {
    return GameTime{now, uint32_t(hour) * 60 + minute, day_stamp, rate};
}

uint32_t GameTime::minute_of_day(LocalClock::time_point now) const {
    const float m = wrapped_minute(*this, now);
    // Saturating truncation: NaN and negatives give 0.
    if (!(m > 0)) return 0;
    // 4294967040 is the largest float below 2^32, and converting a larger one to uint32_t would be
    // undefined.
    if (m > 4294967040.0f) return 0xFFFFFFFFu;
    return uint32_t(m);
}

// Double on purpose: near 1.7 billion seconds a float moves in steps of 128 s. The steady clock
// keeps the result free of changes to the local system time.
std::optional<double> ServerWallClock::now_unix(LocalClock::time_point now) const {
    if (!sample) return std::nullopt;
    return double(sample->unix_seconds) + std::chrono::duration<double>(now - sample->at).count();
}

// All values come from the same `now`, so minute and day agree. With day_stamp 10, start 720 and
// rate 1, 1440 s later the minute is 720 again and the day is 10 + 2160 / 1440 = 11.5.
WorldTime world_clock_at(const ServerTime& server, LocalClock::time_point now) {
    if (!server.time) return WorldTime{};
    const GameTime& g = *server.time;
    WorldTime c;
    c.minute = g.minute_of_day(now);
    c.minute_f = wrapped_minute(g, now);
    // The day count keeps growing with the game days that pass; it is not wrapped.
    c.day = double(g.day_stamp) +
            (double(g.start_minute) + double(g.rate) * std::chrono::duration<double>(now - g.anchor).count()) / 1440.0;
    c.source = ClockSource::Server;
    return c;
}

void publish_world_time(engine::Res<ServerTime> server, engine::ResMut<WorldTime> clock) {
    // Marked changed every frame: the lighting follows the clock whether or not a value moved.
    *clock = world_clock_at(*server, LocalClock::now());
}

bool cast_trace() {
    static const bool on = quarnel_app::switches::cast_trace.var().has_value();
    return on;
}

// Entering the world sends at once. Otherwise the state must be 1, the sample missing or an hour
// old, and the last query an hour back. With a query at 0 s and its answer at 1 s, the next one
// goes out at 3601 s, when the sample has aged too.
bool QueryTimePolicy::decide(bool entered_world, uint8_t net_state, const ServerWallClock& clock,
                             LocalClock::time_point now) {
    constexpr auto kHour = std::chrono::seconds(3600);
    bool send = entered_world;
    if (!send && net_state == 1) {
        const bool fresh = clock.sample && now - clock.sample->at < kHour;
        if (!fresh) send = !last_sent || now - *last_sent >= kHour;
    }
    // Set by the decision, not by the outcome of the send, and also for a query on entry, which
    // restarts the hour.
    if (send) last_sent = now;
    return send;
}

void send_query_time(engine::MessageReader<EnteredWorldMessage> entered, engine::ResMut<NetCommands> commands,
                     engine::Res<ServerWallClock> clock, engine::Res<NetStatus> status,
                     engine::Local<QueryTimePolicy> policy) {
    bool any = false;
    // Reads to the end, so several entries in one frame still make one query.
    for ([[maybe_unused]] const auto& m : entered.read()) any = true;
    if (policy->decide(any, status->state, *clock, LocalClock::now())) {
        // Without a writer thread the query is dropped.
        [[maybe_unused]] bool sent = commands.bypass_change_detection().send(ClientCommand::make<ClientCommandKind::QueryTime>());
    }
}

void population_pulse(engine::Res<GuidIndex> index, engine::Option<engine::Res<engine::FrameTime>> time,
                      engine::Local<std::optional<float>> last) {
    if (!io::trace::enabled_for("pop")) return;
    const float t = time ? (*time)->elapsed_secs() : 0.0f;
    // The first call writes at once because `last` is empty; later ones wait for a full second.
    // While there is no FrameTime, t stays 0 and no second line follows.
    if (*last && t - **last < 1.0f) return;
    *last = t;
    io::trace::write("pop", "net entities={}", index->map.size());
}

namespace clock {

namespace {

// Serves two event kinds; the payload's type picks the branch.
void on_clock(engine::In<SessionEvent> e, engine::ResMut<ServerTime> server, engine::ResMut<ServerWallClock> wall) {
    if (const auto* t = e->get<quarnel_protocol::messages::LoginSetTimeSpeed>()) {
        // Logged for the first time event only; later ones re-anchor the clock silently.
        if (!server->time) engine::log::info("net: server game-time {:02}:{:02} (drives lighting)", t->hour, t->minute);
        server->time = GameTime::make(t->hour, t->minute, t->day_number, t->speed);
    } else if (const auto* u = e->get<quarnel_protocol::messages::QueryTimeResponse>()) {
        if (!wall->sample) {
            const auto since = std::chrono::system_clock::now().time_since_epoch();
            // The system clock serves this log line alone. A local date before 1970 counts as 0,
            // and a positive difference means the local clock is ahead.
            const int64_t local = std::max<int64_t>(0, std::chrono::duration_cast<std::chrono::seconds>(since).count());
            engine::log::info("net: server wall clock {} (local clock differs by {}s)", u->unix_time,
                              local - int64_t(u->unix_time));
        }
        wall->sample = ServerWallClock::take(u->unix_time);
    }
}

void on_weather(engine::In<SessionEvent> e, engine::MessageWriter<WeatherMessage> weather) {
    if (const auto* w = e->get<quarnel_protocol::messages::Weather>())
        weather.write(WeatherMessage{w->weather_type, w->intensity, w->sound, w->flag});
}

void on_world_states(engine::In<SessionEvent> e, engine::ResMut<world_state::WorldStates> states) {
    const auto* w = e->get<ev::WorldStates>();
    if (!w) return;
    if (w->map_zone) {
        engine::log::debug("world states: map {} zone {}, {} entries", w->map_zone->first, w->map_zone->second,
                           w->states.size());
        // The scope is set before the entries are written. An event without a map and zone just
        // writes its entries.
        states->init_scope(w->map_zone->first, w->map_zone->second);
    }
    states->write(w->states);
}

}  // namespace

void register_handlers(engine::App& app) {
    app.world().init_resource<world_state::WorldStates>();
    app.add_message<WeatherMessage>();
    handlers::NetHandlerApp(app)
        .net_handler(K::Weather, "quarnel_app::net::world::on_weather", &on_weather)
        .net_handler(K::WorldStates, "quarnel_app::net::world::on_world_states", &on_world_states);
}

// on_clock takes both resources whichever event it gets, so both must exist for either
// registration.
void register_clock_handlers(engine::App& app) {
    app.world().init_resource<ServerTime>();
    app.world().init_resource<ServerWallClock>();
    handlers::NetHandlerApp(app)
        .net_handler(K::TimeSpeed, "quarnel_app::net::session::on_clock", &on_clock)
        .net_handler(K::ServerUnixTime, "quarnel_app::net::session::on_clock", &on_clock);
}

void register_world_time(engine::App& app) {
    app.world().init_resource<WorldTime>();
    app.add_systems(engine::Update,
                    engine::system<&publish_world_time>("quarnel_app::net::publish_world_time").in_set(NetStage));
}

void register_periodic_systems(engine::App& app) {
    app.add_systems(engine::Update,
                    engine::group(engine::system<&send_query_time>("quarnel_app::net::send_query_time"),
                                  engine::system<&population_pulse>("quarnel_app::net::population_pulse"))
                        .in_set(NetStage));
}

}  // namespace clock
}  // namespace quarnel_app::net
