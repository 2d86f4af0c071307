// How the primary window opens, decided before the application exists from the environment and
// the stored settings: its mode, size, scale-factor override and vertical sync. None of these keeps
// state, logs or fails: a value that cannot be used counts as absent. The display settings that
// keep the open window in step live in video/.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "engine/platform/window.hpp"

namespace quarnel_app::video {

using Size = std::pair<uint32_t, uint32_t>;

// QUARNEL_WIN, QUARNEL_CAPTURE or QUARNEL_CAPTURE_UI present, or a background run.
bool windowed_env();
// QUARNEL_NOVSYNC exactly "1".
bool novsync_env();
// QUARNEL_DPI when it reads as a finite number above zero.
std::optional<float> requested_dpi();
// The window with its scale-factor override set to requested_dpi() when that is given.
engine::platform::Window at_requested_dpi(engine::platform::Window window);
// Windowed in the windowed environment; else full screen when gxMaximize is non-zero, windowed when
// gxWindow is, full screen otherwise. A stored "nan" counts as non-zero there.
engine::platform::WindowMode boot_window_mode();
// "width x height" split at the first "x" or "X", Unicode white space allowed around the numbers,
// each an optional "+" and digits within 32 bits, both non-zero.
std::optional<Size> parse_resolution(std::string_view text);
// The stored gxResolution, else 1600 × 900.
Size boot_windowed_size();
// QUARNEL_WIN as width, lower-case x, height (no blanks; zero accepted).
std::optional<Size> requested_window_size();

}  // namespace quarnel_app::video
