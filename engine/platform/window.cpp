/*
 * Wraps an open SDL window and keeps beside it the description last asked of it. The setters for
 * title, mode, size, scale and cursor options store the value there first; the mode and cursor
 * options are then applied by Impl, which reads them back from the description. Sizes and
 * positions are in pixels for callers but in window units for SDL, and os_scale_factor() converts
 * between the two.
 */
#include "engine/platform/window.hpp"

#include <algorithm>
#include <cmath>

#include "engine/platform/native.hpp"
#include "engine/platform/window_impl.hpp"

namespace engine::platform {

NativeWindow::NativeWindow(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defaulted here and not in the header, because deleting the Impl needs its full definition.
NativeWindow::NativeWindow(NativeWindow&&) noexcept = default;
NativeWindow& NativeWindow::operator=(NativeWindow&&) noexcept = default;
NativeWindow::~NativeWindow() = default;

SDL_Window* sdl_window(const NativeWindow& w) { return w.impl().win; }

const Window& NativeWindow::desc() const { return impl_->desc; }
uint32_t NativeWindow::id() const { return SDL_GetWindowID(impl_->win); }

glm::uvec2 NativeWindow::physical_size() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(impl_->win, &w, &h);
    // Without a usable drawable size the window's own size stands in, and a negative one ends up
    // as 0 instead of wrapping to a huge unsigned number.
    if (w <= 0 || h <= 0) SDL_GetWindowSize(impl_->win, &w, &h);
    return {static_cast<unsigned>(std::max(w, 0)), static_cast<unsigned>(std::max(h, 0))};
}

float NativeWindow::os_scale_factor() const {
    int w = 0, h = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(impl_->win, &w, &h);
    SDL_GL_GetDrawableSize(impl_->win, &dw, &dh);
    // Callers divide by the result, so it must stay above zero. A drawable 2560 wide on a window
    // 1280 wide gives 2; an empty size gives 1.
    if (w <= 0 || dw <= 0) return 1.0f;
    return static_cast<float>(dw) / static_cast<float>(w);
}

float NativeWindow::scale_factor() const {
    return impl_->desc.scale_override ? *impl_->desc.scale_override : os_scale_factor();
}

glm::vec2 NativeWindow::logical_size() const { return glm::vec2(physical_size()) / scale_factor(); }

void NativeWindow::set_title(std::string_view title) {
    impl_->desc.title = std::string(title);
    SDL_SetWindowTitle(impl_->win, impl_->desc.title.c_str());
}

void NativeWindow::set_mode(WindowMode mode) {
    // Applying a borderless mode leaves and re-enters full screen, so an unchanged mode must not
    // get that far.
    if (mode == impl_->desc.mode) return;
    impl_->desc.mode = mode;
    impl_->apply_mode();
}

void NativeWindow::set_physical_size(glm::uvec2 size) {
    // The description keeps the size in pixels, while SDL gets window units: 1280 pixels at a
    // factor of 2 become 640. The result is kept at 1 or more, as a window cannot have a zero
    // size.
    impl_->desc.physical = size;
    float os = os_scale_factor();
    SDL_SetWindowSize(impl_->win, std::max(1, int(std::lround(size.x / os))), std::max(1, int(std::lround(size.y / os))));
}

void NativeWindow::set_scale_override(std::optional<float> scale) {
    // Zero, negative, infinite and NaN factors count as no override, since logical_size() divides
    // by the factor.
    if (scale && !(std::isfinite(*scale) && *scale > 0)) scale.reset();
    impl_->desc.scale_override = scale;
}

void NativeWindow::set_cursor(CursorOptions cursor) {
    impl_->desc.cursor = cursor;
    impl_->apply_cursor();
}

bool NativeWindow::set_cursor_icon(const CursorIcon* icon) {
    SDL_Cursor* next = nullptr;
    if (icon) {
        // Cursor images are small; anything else is a mistake, not a cursor.
        if (icon->w == 0 || icon->h == 0 || icon->w > 256 || icon->h > 256 || icon->rgba.size() != size_t(icon->w) * icon->h * 4)
            return false;
        // The surface borrows the caller's pixels and is only read, which is why the const can be
        // cast away. It is freed below, before the call returns and the pixels can go away.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(icon->rgba.data()), int(icon->w), int(icon->h), 32,
                                                            int(icon->w * 4), SDL_PIXELFORMAT_RGBA32);
        if (!s) return false;
        // The hot spot is clamped into the image: 5 in an image 2 wide becomes 1. Zero sizes were
        // refused above, so the subtraction cannot wrap.
        next = SDL_CreateColorCursor(s, int(std::min(icon->hotspot.x, icon->w - 1)), int(std::min(icon->hotspot.y, icon->h - 1)));
        SDL_FreeSurface(s);
        if (!next) return false;
    }
    // The new cursor is shown before the old one is freed, so the one on screen is never a freed
    // one. Each failure returns before this point and leaves the old cursor in place.
    SDL_SetCursor(next ? next : SDL_GetDefaultCursor());
    if (impl_->cursor) SDL_FreeCursor(impl_->cursor);
    impl_->cursor = next;
    return true;
}

void NativeWindow::set_cursor_physical(glm::dvec2 pos) {
    float os = os_scale_factor();
    SDL_WarpMouseInWindow(impl_->win, int(std::lround(pos.x / os)), int(std::lround(pos.y / os)));
}

std::vector<glm::uvec2> NativeWindow::monitor_modes() const {
    std::vector<glm::uvec2> out;
    int display = SDL_GetWindowDisplayIndex(impl_->win);
    if (display < 0) display = 0;
    // An error gives a negative count, so the loop does not run and the list comes back empty.
    int n = SDL_GetNumDisplayModes(display);
    for (int i = 0; i < n; ++i) {
        SDL_DisplayMode m{};
        if (SDL_GetDisplayMode(display, i, &m) != 0 || m.w <= 0 || m.h <= 0) continue;
        glm::uvec2 s(m.w, m.h);
        // The library lists a size again for each refresh rate or pixel format; one entry is kept.
        if (std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
    }
    // Sorts by area, and by width where areas match: 1280 by 720 comes before 960 by 960, both
    // 921600 pixels. The products are 64 bits wide so that large sizes cannot overflow.
    std::sort(out.begin(), out.end(), [](glm::uvec2 a, glm::uvec2 b) {
        return uint64_t(a.x) * a.y != uint64_t(b.x) * b.y ? uint64_t(a.x) * a.y > uint64_t(b.x) * b.y : a.x > b.x;
    });
    return out;
}

void NativeWindow::Impl::apply_mode() {
    switch (desc.mode) {
        case WindowMode::Windowed:
            SDL_SetWindowFullscreen(win, 0);
            break;
        case WindowMode::BorderlessPrimary:
        case WindowMode::BorderlessCurrent: {
            // The current display is looked up before the window leaves full screen and moves.
            // Display 0 is taken as the primary one, and also when the lookup fails.
            int display = desc.mode == WindowMode::BorderlessPrimary ? 0 : SDL_GetWindowDisplayIndex(win);
            if (display < 0) display = 0;
            // Full screen at the desktop's resolution goes to the display the window is on, so move
            // it there first.
            SDL_SetWindowFullscreen(win, 0);
            SDL_SetWindowPosition(win, SDL_WINDOWPOS_CENTERED_DISPLAY(display), SDL_WINDOWPOS_CENTERED_DISPLAY(display));
            SDL_SetWindowFullscreen(win, SDL_WINDOW_FULLSCREEN_DESKTOP);
            break;
        }
    }
}

// Each call sets its state on or off, so changing from one kind of grab to another also ends the
// earlier one. Locked uses relative mouse mode; Confined keeps the pointer inside the window.
void NativeWindow::Impl::apply_cursor() {
    SDL_ShowCursor(desc.cursor.visible ? SDL_ENABLE : SDL_DISABLE);
    SDL_SetRelativeMouseMode(desc.cursor.grab == CursorGrab::Locked ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowGrab(win, desc.cursor.grab == CursorGrab::Confined ? SDL_TRUE : SDL_FALSE);
}

}  // namespace engine::platform
