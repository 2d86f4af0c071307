// The game tooltip's model: the state of every GAMETOOLTIP frame, its line cells, and the few
// operations every tooltip builder writes through (clear, append a line, show or hide by line
// count); its layout step, visibility and fades; and the argument readers of the line methods.
// Builders clear, append and then show or hide; appending never shows a tooltip.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/script/step.hpp"
#include "quarnel_ui/widget.hpp"
#include "quarnel_ui/widget/kinds.hpp"

struct lua_State;

namespace quarnel_ui::script::tooltip {

using widget::FrameHandle;
using widget::RegionHandle;
using widget::kinds::TooltipAnchor;
using widget::kinds::TooltipState;

using Rgba = std::array<float, 4>;

// The default colour of tooltip lines (gold).
inline constexpr Rgba kGold{1.0f, 0.8235294f, 0.0f, 1.0f};

// One cell's content handed to `append_line`.
struct LineCell {
    std::string text;
    Rgba color{1.0f, 1.0f, 1.0f, 1.0f};
};

// What the trailing arguments of a line method say: the colour and the wrap flag.
struct LineTail {
    Rgba color = kGold;
    bool wrap = false;
};

// ---- the model -----------------------------------------------------------------------------

// The frame's tooltip state for change, or "not a GameTooltip" for any other or stale frame.
std::expected<TooltipState*, LuaError> tip_mut(model::Model& model, FrameHandle frame);

// The wrapper at `self` as a live frame handle (the object model's error otherwise).
std::expected<FrameHandle, LuaError> tooltip_frame(lua_State* L, int self);

// The tooltip frames in the arena's order: live GAMETOOLTIP frames that have a script id.
std::vector<FrameHandle> tooltip_frames(const model::Model& model);

// The shared body of the small methods: resolves the wrapper at `self`, borrows the model, checks
// the kind ("not a GameTooltip") and runs `op` on the tooltip state, releasing the model after.
Step with_tip_erased(lua_State* L, int self, void (*op)(TooltipState& tip, void* context), void* context);
template <class F>
auto with_tip(lua_State* L, int self, F&& op) -> std::expected<std::invoke_result_t<F&, TooltipState&>, LuaError> {
    using R = std::invoke_result_t<F&, TooltipState&>;
    if constexpr (std::is_void_v<R>) {
        auto thunk = [](TooltipState& tip, void* context) { (*static_cast<std::remove_reference_t<F>*>(context))(tip); };
        return with_tip_erased(L, self, thunk, const_cast<void*>(static_cast<const void*>(std::addressof(op))));
    } else {
        struct Context {
            std::remove_reference_t<F>* op;
            std::optional<R> result;
        } context{std::addressof(op), std::nullopt};
        auto thunk = [](TooltipState& tip, void* raw) {
            auto& c = *static_cast<Context*>(raw);
            c.result.emplace((*c.op)(tip));
        };
        if (Step done = with_tip_erased(L, self, thunk, &context); !done) return std::unexpected(done.error());
        return std::move(*context.result);
    }
}

// The Lua name of an anchor mode ("ANCHOR_LEFT" ... "ANCHOR_PRESERVE").
std::string_view anchor_name(TooltipAnchor anchor);
// The mode of an upper-case Lua name; none for any other text.
std::optional<TooltipAnchor> anchor_from_name(std::string_view name);

// Adds line `line_count + 1` to the tooltip (the wrapper at `self`): its cells are found or made
// (and published under their names), the left text written, the right one when given, the fade
// stopped. Errors: the wrapper's, "not a GameTooltip", "dead tooltip frame", a publishing error.
Step append_line(lua_State* L, int self, const LineCell& left, const std::optional<LineCell>& right, bool wrap);
// The same for a tooltip named by handle (the builders' form).
Step append_line_to(lua_State* L, FrameHandle frame, const LineCell& left, const std::optional<LineCell>& right,
                    bool wrap);

// Writes one cell: its text, its explicit colour, shown, queued for measuring.
void write_cell(model::Model& model, RegionHandle region, std::string_view text, const Rgba& color);

// A cell's size for the layout: none without data or text or when hidden; (1, 1) for the empty
// text; else its last measurement (none when not measured yet).
std::optional<std::pair<float, float>> cell(const model::Model& model, RegionHandle region);

// Empties the tooltip's content (cells hidden and textless, counters reset, its spell wait dropped,
// its status bar hidden without events). Nothing for a frame that is not a live tooltip.
void clear_content(model::Model& model, FrameHandle frame);

// ---- argument readers ----------------------------------------------------------------------

// The Lua value at `index` (absent when 0 or past the top) as line text.
std::string text_of(lua_State* L, int index);
// A number as line text: integral values below 10^15 in magnitude as digits, else the shortest
// decimal that reads back as the same number, never with an exponent; "NaN", "inf", "-inf".
std::string number_text(double value);
std::optional<float> color_num(lua_State* L, int index);
bool bool_arg(lua_State* L, int index);
// The colour of the values at r, g, b (indices; 0 for absent).
Rgba parse_line_color(lua_State* L, int r, int g, int b);
// Reads the four values from `first` on (r, g, b, wrap); missing ones are absent.
LineTail parse_line_tail(lua_State* L, int first);

// "<prefix>_DAYS" ... "<prefix>_SEC" filled with the count of `ms`; none without a template.
// Reads the global strings only (it does not borrow the model).
std::optional<std::string> duration_text(lua_State* L, uint32_t ms, std::string_view prefix, bool round_up);
// The plural template of `key` for `count`.
std::optional<std::string> plural_template(lua_State* L, std::string_view key, int64_t count);
// The script clock in seconds.
double now(lua_State* L);

// ---- layout, visibility, fades -------------------------------------------------------------

// Sizes every tooltip around its lines, places its right cells and pins shown cursor-anchored
// tooltips to the pointer. The first step of every layout pass that resolves.
void layout_tooltips(model::Model& model);
// Advances every running fade by the script clock; hides the tooltips whose fade ended. A shown
// cursor-anchored tooltip the pointer has left is named for the next layout pass.
void tick_fades(lua_State* L);
// When the tooltip is fading: no fade and alpha 1.
void cancel_fade(model::Model& model, FrameHandle frame);
// No fade (for a tooltip) and alpha 1 (for any frame).
void full_alpha(model::Model& model, FrameHandle frame);
// Shows a tooltip that has lines, hides one that has none.
Step show_or_hide_empty(lua_State* L, FrameHandle frame);
// Ends the fade, forgets the owner, empties and hides the tooltip, runs OnTooltipCleared.
Step hide_tooltip(lua_State* L, FrameHandle frame);
// Shows or hides the frame and fires the visibility events.
Step set_shown(lua_State* L, FrameHandle frame, bool shown);
// Runs the frame's OnTooltipCleared handler.
Step fire_cleared(lua_State* L, FrameHandle frame);

}  // namespace quarnel_ui::script::tooltip
