// The spell-casting feature's plug-in: the casts in flight, the cooldowns, the modifiers and the
// pick state as resources, the local self-cancel and the feature's per-frame systems, the
// modifiers' reset on entering the world, and the server's spell messages.
#pragma once

#include <string>

#include "engine/app/plugin.hpp"
#include "engine/ecs/label.hpp"

namespace quarnel_app::spell {

// Holds the local self-cancel, which follows the world's input stage; the edges it pushes onto the
// cast bar are fired by the next run of the unit feeds.
inline const engine::SetLabel LocalCancel = engine::declare_set("quarnel_app::spell::LocalCancel");

struct SpellPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::spell::SpellPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::spell
