// The platform layer: it starts the windowing library, opens windows, pumps the operating system's
// events into the engine's input messages, and serves the clipboard. Gamepads are opened as they are
// connected and reported through the same messages.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/error.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/window.hpp"

namespace engine::platform {

class Platform {
public:
    // Starts video, events and game controllers. Several Platforms may live at once; the library is
    // shut down when the last one goes.
    static Result<Platform> init();
    Platform(Platform&&) noexcept;
    Platform& operator=(Platform&&) noexcept;
    ~Platform();

    // The name of the video driver in use ("x11", "wayland", "offscreen", …).
    std::string video_driver() const;

    Result<NativeWindow> open_window(const Window& desc);

    // Everything that happened since the last call, in order.
    std::vector<InputEvent> poll_events();

    // The text on the clipboard; none when it holds no text or cannot be read.
    std::optional<std::string> clipboard_get() const;
    bool clipboard_set(std::string_view text);

    // The ids and names of the gamepads connected now.
    std::vector<GamepadConnected> gamepads() const;

    struct Impl;

private:
    explicit Platform(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// The clipboard as the program sees it, on top of a Platform.
class Clipboard {
public:
    explicit Clipboard(Platform& p) : platform_(&p) {}
    std::optional<std::string> get() const { return platform_->clipboard_get(); }
    bool set(std::string_view text) { return platform_->clipboard_set(text); }

private:
    Platform* platform_;
};

}  // namespace engine::platform
