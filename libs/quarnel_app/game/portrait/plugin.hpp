// The portrait plug-in: the booth registry and its resources, the start-up set-up of the booths and
// their lights, and the one chain of booth systems that runs every frame in every client state,
// the camera gating last.
#pragma once

#include "engine/app/plugin.hpp"

namespace quarnel_app::portrait {

struct PortraitPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::portrait::PortraitPlugin"; }
    void build(engine::App& app) override;
    // The booth light buffers, once the render device exists.
    void finish(engine::App& app) override;
};

}  // namespace quarnel_app::portrait
