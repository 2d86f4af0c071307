// The harness's three probes of a loaded addon: the scripted probe (one addon, then a caller's
// script of Lua snippets, pointer moves and frame ticks), the render probe (what the addon draws
// that was not drawn before it loaded) and the use probe (clicks and drags on the frames the
// render probe found, and the errors they raise).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "quarnel_app/tools/addon_harness/harness.hpp"
#include "quarnel_ui/order.hpp"
#include "quarnel_ui/widget/handles.hpp"

namespace quarnel_app::addon_harness {

namespace probe {

struct Lua {
    std::string code;
    bool operator==(const Lua&) const = default;
};
// A pointer position in interface units (y upward).
struct Mouse {
    float x = 0;
    float y = 0;
    bool operator==(const Mouse&) const = default;
};
// One frame advance.
struct Tick {
    float seconds = 0;
    bool operator==(const Tick&) const = default;
};
using Step = std::variant<Lua, Mouse, Tick>;

struct ProbeReport {
    std::string name;
    Texts load_errors;
    Texts session_errors;
    std::vector<std::pair<std::string, std::string>> steps;  // (label, result), in step order
    bool operator==(const ProbeReport&) const = default;
};

// Loads the addon into a fresh seated host and plays the steps; none when it has no manifest.
std::optional<ProbeReport> probe(const Path& folder, std::string_view name, const std::vector<Step>& steps);
// The Lua text that runs a snippet (a statement list) under pcall and returns "= <value>" or
// "ERROR: <message>".
std::string wrapped(std::string_view code);

}  // namespace probe

// What was drawable before the addon loaded.
struct RenderBaseline {
    std::unordered_set<quarnel_ui::order::ZTarget> targets;
    std::unordered_set<quarnel_ui::widget::FrameHandle> frames;

    static RenderBaseline of(const UiScript& host);
};

// A new quad's frame and the centre of its rectangle, in draw order.
struct FramePoint {
    quarnel_ui::widget::FrameHandle frame;
    float x = 0;
    float y = 0;
    bool operator==(const FramePoint&) const = default;
};
using FramePoints = std::vector<FramePoint>;

namespace render {
std::pair<RenderReport, FramePoints> measure_render(UiScript& host, const RenderBaseline& baseline);
}  // namespace render

namespace use_probe {
inline constexpr size_t MAX_PROBED = 8;
UseReport measure_use(UiScript& host, const RenderBaseline& baseline, const FramePoints& points);
}  // namespace use_probe

}  // namespace quarnel_app::addon_harness
