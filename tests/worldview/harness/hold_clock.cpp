#include "tests/worldview/harness/hold_clock.hpp"

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_world/worldview/worldview.hpp"

namespace worldview_harness {

namespace {

constexpr engine::log::Target kTarget{"worldview_harness"};

// At the end of the frame, so the frame that counts is the one drawn; the clock moves from the
// next frame's time update on.
void release_clock_when_loaded(engine::World& w, engine::Local<ClockHold> hold) {
    if (!hold->held) return;
    if (count_loaded_frame(*hold, quarnel_world::worldview::world_loaded(w))) return;
    if (auto* clock = w.res_mut<engine::VirtualTime>()) clock->unpause();
    engine::log::info(kTarget, "harness: world loaded for {} frames \u2014 frame clock released", kLoadedFrames);
}

}  // namespace

bool count_loaded_frame(ClockHold& hold, bool loaded) {
    if (!hold.held) return false;
    hold.loaded_frames = loaded ? hold.loaded_frames + 1 : 0;
    if (hold.loaded_frames >= kLoadedFrames) hold.held = false;
    return hold.held;
}

void hold_clock_plugin(engine::App& app) {
    if (auto* clock = app.world().res_mut<engine::VirtualTime>()) clock->pause();
    app.add_systems(engine::Last, engine::system<&release_clock_when_loaded>("worldview_harness::release_clock_when_loaded"));
}

}  // namespace worldview_harness
