// Named keys follow the user's keyboard layout: a key the layout turns into Control acts as
// ControlLeft. Letters, digits and punctuation stay physical, and keypad keys are left alone.
#pragma once

#include <string>

#include "engine/app/plugin.hpp"

namespace engine::platform {
struct KeyboardInput;
}

namespace quarnel_world::layout_keys {

// Rewrites the physical code of one keyboard message (in place).
void remap_key(engine::platform::KeyboardInput& message);

struct LayoutKeysPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_world::layout_keys::LayoutKeysPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_world::layout_keys
