// The window: its description (what the program asks for) and the open operating-system window.
// The windowing library stays behind NativeWindow's implementation.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

namespace engine::platform {

enum class WindowMode : uint8_t { Windowed, BorderlessPrimary, BorderlessCurrent };
// Fifo waits for the vertical blank; AutoNoVsync presents at once.
enum class PresentMode : uint8_t { Fifo, AutoNoVsync };
enum class WindowLevel : uint8_t { Normal, AlwaysOnBottom };
enum class CursorGrab : uint8_t { None, Confined, Locked };

struct CursorOptions {
    bool visible = true;
    CursorGrab grab = CursorGrab::None;
    bool operator==(const CursorOptions&) const = default;
};

// What the program asks of its window. Fields left alone keep these defaults.
struct Window {
    std::string title = "engine";
    WindowMode mode = WindowMode::Windowed;
    glm::uvec2 physical{1280, 720};        // requested size in pixels (windowed mode)
    std::optional<float> scale_override;   // replaces the operating system's scale factor
    PresentMode present = PresentMode::Fifo;
    bool focused = true;                   // false: open without taking the focus
    WindowLevel level = WindowLevel::Normal;
    CursorOptions cursor;

    // Kept up to date by the window plug-in from the operating system's reports.
    float scale_factor = 1;                     // the operating system's factor
    std::optional<glm::dvec2> cursor_physical;  // the pointer in pixels, none while outside

    float scale() const { return scale_override ? *scale_override : scale_factor; }
    glm::vec2 logical() const { return glm::vec2(physical) / scale(); }
};

// A cursor image: RGBA8 pixels, rows top first, and the hot spot in pixels.
struct CursorIcon {
    uint32_t w = 0, h = 0;
    std::vector<uint8_t> rgba;
    glm::uvec2 hotspot{0};
    bool operator==(const CursorIcon&) const = default;
};

class Platform;

class NativeWindow {
public:
    NativeWindow(NativeWindow&&) noexcept;
    NativeWindow& operator=(NativeWindow&&) noexcept;
    ~NativeWindow();

    const Window& desc() const;
    uint32_t id() const;
    // The drawable size in pixels.
    glm::uvec2 physical_size() const;
    // The operating system's factor (drawable pixels per window unit).
    float os_scale_factor() const;
    // The override when set, else the operating system's factor.
    float scale_factor() const;
    glm::vec2 logical_size() const;

    void set_title(std::string_view title);
    void set_mode(WindowMode mode);
    void set_physical_size(glm::uvec2 size);
    void set_scale_override(std::optional<float> scale);
    void set_cursor(CursorOptions cursor);
    // Shows the image as the pointer over this window (none: the system's arrow). False when the
    // image is malformed (size, pixel count) or the platform has no such cursors.
    bool set_cursor_icon(const CursorIcon* icon);
    // Moves the pointer to a position in physical pixels within the window.
    void set_cursor_physical(glm::dvec2 pos);
    // The display modes (pixel sizes) of the monitor the window is on, largest first, without
    // duplicates.
    std::vector<glm::uvec2> monitor_modes() const;

    struct Impl;
    Impl& impl() const { return *impl_; }

private:
    friend class Platform;
    explicit NativeWindow(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine::platform
