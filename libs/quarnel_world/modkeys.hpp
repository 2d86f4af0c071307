// Keys held down synthetically (by scripts and tests), and the developer chord test.
#pragma once

#include <string>
#include <vector>

#include "engine/app/plugin.hpp"
#include "engine/platform/key_code.hpp"

#include "engine/platform/button_input.hpp"

namespace quarnel_world::modkeys {

struct SyntheticHold {
    std::vector<engine::platform::KeyCode> keys;
};

// Control and Shift held, no Alt and no operating-system key, and `key` went down this frame.
bool dev_chord(const engine::platform::ButtonInput<engine::platform::KeyCode>& keys, engine::platform::KeyCode key);

struct ModKeysPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_world::modkeys::ModKeysPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_world::modkeys
