// Puts the skip-empty 2-D opaque node in place of the engine's under the engine's label, in the
// render world only; the engine's edges keep it after the start of the 2-D main pass and before the
// 2-D transparent pass of the same view.
#pragma once

#include "engine/app/plugin.hpp"

namespace quarnel_app::opaque2d {

struct SkipEmptyOpaque2dPlugin final : engine::Plugin {
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::opaque2d
