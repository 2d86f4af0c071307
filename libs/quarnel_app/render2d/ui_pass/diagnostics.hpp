// What the interface quad mesh builder's last run cost, and the switches and lines with which one
// investigates why it works: the diff lines of the frame and of rewritten batches, the probe lines of
// the sorted quads and masked batches, and the two probes that change batching and mesh updates.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/assets/debug_form.hpp"
#include "engine/assets/handle.hpp"
#include "engine/render/image.hpp"
#include "quarnel_app/render2d/ui_pass/quad.hpp"

namespace quarnel_app::ui_pass {

using Micros = unsigned __int128;

// Zeroed at the start of every run; filled, with `measured` set, only by a run that went through
// batching while measuring was wanted.
struct UiMeshCost {
    Micros total_us = 0;  // from just after the material pruning to the end
    Micros sort_us = 0;   // to the end of the sort
    Micros runs_us = 0;   // from the sort to the end of run building, probe lines included
    Micros apply_us = 0;  // from run building to the end
    uint64_t quads = 0;
    uint64_t batches = 0;
    uint64_t rewrites = 0;
    bool measured = false;
    bool operator==(const UiMeshCost&) const = default;
};

// The diagnostic switches of the interface quad pass, all off in normal play.
struct UiPassSwitches {
    bool diff = false;         // QUARNEL_UI_DIFF present, whatever its value
    bool probe = false;        // QUARNEL_UI_PROBE exactly "1"
    bool freeze_mesh = false;  // QUARNEL_FREEZE_UI_MESH present
    bool one_texture = false;  // QUARNEL_PROBE_UI_ONE_TEX present
    bool cost = false;         // QUARNEL_UI_COST exactly "1"
    bool operator==(const UiPassSwitches&) const = default;
};

// Read from the environment once per process, the first time they are asked for (and again only
// after the environment seam changes, which is how tests turn them on).
UiPassSwitches ui_pass_switches();

// The "[ui-diff]" line (without its line break) of a run that did not stop at the nothing-changed
// exit: the dirty base lane, else the first overlay quad that differs from the last consumed one,
// else the changed overlay length.
std::string frame_diff_line(const UiQuads& lanes);

// The "[ui-pan]" line of a batch whose mesh is rewritten.
std::string pan_line(size_t slot, std::string_view reason, uint32_t vertex_count, engine::AssetId<engine::Image> texture);

// At most three "[ui-pan]" lines a second: the whole seconds since the first check are compared
// with the last ones seen; a change restarts the count, and a line passes while the count before
// the check is below three.
class PanLimiter {
public:
    using Clock = std::chrono::steady_clock;
    bool admit(Clock::time_point now);

private:
    std::optional<Clock::time_point> origin_;
    uint64_t last_second_ = 0;
    uint64_t count_ = 0;
};

// The process-wide limiter (thread-safe), and its reset for tests.
bool admit_pan_line();
void reset_pan_limiter();

// Standard error, one line each (the diff switch's output).
void print_diff(std::string_view line);

// The probe lines: the logical window and every quad in draw order; a masked batch. Information
// level; nothing is formatted while that level is off.
void probe_sorted(glm::vec2 logical, std::span<const UiQuad* const> sorted);
void probe_masked_run(size_t run, glm::vec4 mask_rect, float scale, std::optional<engine::AssetId<engine::Image>> mask);

// Debug forms used by the diagnostic lines (an asset id's is the engine's).
using engine::debug_asset_id;
using engine::debug_form;
std::string debug_form(const UiRect& r);
// Some("path") for a handle that has an asset path, else None.
std::string debug_path(const std::optional<engine::Handle<engine::Image>>& texture);

}  // namespace quarnel_app::ui_pass
