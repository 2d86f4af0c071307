/*
 * Moves the viewer's camera along a fixed back-and-forth path and logs the streaming figures when
 * the app ends. The plugin inserts the flight state and registers two systems: one places the
 * camera each update, the other waits for the exit message. The path is a pure function of elapsed
 * time, so the state holds just the starting place and time.
 */
#include "tests/worldview/harness/check_flight.hpp"

#include <cmath>

#include <fmt/format.h>

#include "engine/app/app.hpp"
#include "engine/app/app_exit.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_world/schedule.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "quarnel_world/worldview/worldview.hpp"

namespace worldview_harness {

namespace {

constexpr engine::log::Target kTarget{"worldview_harness"};

// The summary once, on the frame that asks the app to end (the world is gone after the loop).
struct SummaryState {
    engine::MessageCursor exits;
    bool logged = false;
};

void log_flight_summary_at_exit(engine::World& w, engine::Local<SummaryState> state) {
    const auto* exits = w.res<engine::Messages<engine::AppExit>>();
    // The logged flag is tested first, so once the summary is out the messages are not read again.
    if (state->logged || !exits || !exits->next(state->exits)) return;
    state->logged = true;
    engine::log::info(kTarget, "{}", flight_summary(w));
}

}  // namespace

glm::vec3 check_flight_offset(double t) {
    // Written as a negated comparison so that NaN gives no offset either, as zero and negative
    // times do.
    if (!(t > 0)) return glm::vec3(0);
    // A triangle wave: 0 → +reach in the first quarter, +reach → −reach in the middle half, −reach
    // → 0 in the last quarter. The served game's +x is the engine's −z.
    const double phase = std::fmod(t, kFlightPeriod) / kFlightPeriod;
    // With a period of 6 s, t = 0.75 gives phase 0.125 and x = 0.5, so z is -300; t = 4.5 gives
    // phase 0.75 and x = -1, so z is +600.
    double x = 0;
    if (phase < 0.25) x = phase * 4;
    else if (phase < 0.75) x = 1 - (phase - 0.25) * 4;
    else x = -1 + (phase - 0.75) * 4;
    return glm::vec3(0, 0, -float(x) * kFlightReach);
}

void fly_check_path(engine::World& w) {
    auto* flight = w.res_mut_untracked<CheckFlight>();
    if (!flight) return;
    std::optional<engine::Entity> cam;
    size_t count = 0;
    for (auto [e] : w.query<engine::Entity, engine::With<engine::Transform, quarnel_world::worldview::ViewCam>>()) {
        cam = e;
        ++count;
    }
    // With no camera there is nothing to dereference below, and with several the choice would be
    // arbitrary.
    if (count != 1) return;
    const auto* clock = w.res<engine::FrameTime>();
    const double now = clock ? clock->elapsed_secs_f64() : 0.0;
    auto* t = w.get_mut<engine::Transform>(*cam);
    // The first frame that finds a single camera fixes the origin, so the offset on that frame is
    // zero.
    if (!flight->start) {
        flight->start = t->translation;
        flight->t0 = now;
    }
    // Set from the stored start rather than added to the current place, so steps do not accumulate
    // and earlier movement this frame is discarded.
    t->translation = *flight->start + check_flight_offset(now - flight->t0);
}

std::string flight_summary(const engine::World& w) {
    const auto* a = w.res<quarnel_world::terrain::StreamActivity>();
    if (!a) return "harness: check flight \u2014 no stream figures";
    return fmt::format("harness: check flight \u2014 {} tiles requested, {} made resident, {} dropped; worst stream pass {:.2f} ms",
                       a->tiles_requested, a->tiles_built, a->tiles_dropped, a->worst_stream_ms);
}

void flight_plugin(engine::App& app) {
    app.insert_resource(CheckFlight{});
    app.add_systems(engine::Update, engine::system<&fly_check_path>("worldview_harness::fly_check_path")
                                        .after<&quarnel_world::worldview::fly>()
                                        .in_set(quarnel_world::schedule::WorldStage::Input));
    app.add_systems(engine::Last, engine::system<&log_flight_summary_at_exit>("worldview_harness::log_flight_summary_at_exit"));
}

}  // namespace worldview_harness
