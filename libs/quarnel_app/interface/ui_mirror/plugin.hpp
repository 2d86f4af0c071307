// The mirror timers of the interface: fatigue, breath and feign death.
//
// Files:
//   state  the edges the server sent (MirrorTimerFeed) and the timers' interface names
//   net    on_edge, the handler of the start, pause and stop events
//   feed   feed_mirror_timers
// Systems: feed_mirror_timers in UnitFeed; one-shot handlers of net.
#pragma once

#include <string>

#include "engine/app/app.hpp"
#include "engine/app/plugin.hpp"

namespace quarnel_app::ui_mirror {

struct UiMirrorPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::ui_mirror::UiMirrorPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::ui_mirror
