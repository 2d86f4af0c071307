// The bowstring feature: every visible held bow's string drawn each frame, once the models'
// world transforms are final (PostUpdate, BillboardPlace), through the engine's debug lines.
#pragma once

#include <string>

#include "engine/app/app.hpp"
#include "engine/app/plugin.hpp"
#include "engine/ecs/fwd.hpp"

namespace quarnel_app::bowstring {

// Two segments per visible bow, top end to middle to bottom end, in the string colour, for this
// frame only; nothing while the debug lines are off or absent.
void draw_bowstrings(engine::World& w);

struct BowstringPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::bowstring::BowstringPlugin"; }
    void build(engine::App& app) override;
    // The strings show in play: the game switches the engine's debug lines on.
    void finish(engine::App& app) override;
};

}  // namespace quarnel_app::bowstring
