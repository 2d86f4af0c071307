// The window and input plug-ins. WindowPlugin opens the primary window (an entity with the Window
// description and the PrimaryWindow marker), pumps the operating system's events into the input
// messages at the start of every frame, and applies edits of the Window component. InputPlugin keeps
// InputState (key, mouse and gamepad button sets, the frame's motion and scroll) from those messages
// in the input set of PreUpdate.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "engine/app/plugin.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/fwd.hpp"
#include "engine/ecs/label.hpp"
#include "engine/platform/input_state.hpp"
#include "engine/platform/platform.hpp"

namespace engine::platform {

struct PrimaryWindow {};

// The platform and its open windows (main thread only).
struct PlatformContext {
    Platform platform;
    std::map<Entity, NativeWindow> windows;
    std::map<Entity, Window> applied;  // what each window was last set to
    std::map<Entity, std::optional<CursorIcon>> applied_icons;
    Entity primary = Entity::PLACEHOLDER;
    NativeWindow* primary_window() {
        auto it = windows.find(primary);
        return it == windows.end() ? nullptr : &it->second;
    }
};

// Set in First where the platform's events become messages.
inline const SetLabel PlatformEvents = declare_set("PlatformEvents");

struct WindowPlugin final : Plugin {
    Window primary;
    // A close request writes AppExit (success).
    bool exit_on_close = true;
    std::string name() const override { return "engine::WindowPlugin"; }
    void build(App& app) override;
};

struct InputPlugin final : Plugin {
    std::string name() const override { return "engine::InputPlugin"; }
    void build(App& app) override;
};

// The systems, for tests and custom set-ups.
void pump_platform_events(World& world);
void apply_window_changes(World& world);
void update_input_state(World& world);

}  // namespace engine::platform
