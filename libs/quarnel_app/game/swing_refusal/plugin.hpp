// The swing-refusal feature's plug-in: its resource, its two-step chain after the network stage and
// before the unit feeds, and its reset on entering the world (the systems are in swing_refusal.hpp).
#pragma once

#include <string>

#include "engine/app/plugin.hpp"

namespace quarnel_app::swing_refusal {

struct SwingRefusalPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::swing_refusal::SwingRefusalPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::swing_refusal
