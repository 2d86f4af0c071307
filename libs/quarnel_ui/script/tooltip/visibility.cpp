// A tooltip's layout step (its size around its lines, its right column, the pointer anchor), its
// showing and hiding for the builders, and its fade-out.
#include <lua.hpp>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cmath>
#include <optional>
#include <span>
#include <utility>
#include <variant>
#include <vector>

#include "quarnel_ui/script/event.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/tooltip/tooltip.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_ui::script::tooltip {

namespace tooltip_layout_detail {

// Sizes tooltips around their lines, keeps cursor tooltips on the pointer, and runs showing,
// hiding and fading. The layout step reads tooltip state and cell sizes and writes layout inputs
// where they differ. The tick step turns the stored fade start into an alpha, names tooltips the
// pointer has left, and hides those whose fade is over. Functions that take a Lua state change the
// model in short borrows and fire events after releasing it, since handlers may call back into the
// tooltip methods.
constexpr float kColumnGap = 40.0f;
constexpr float kLineSpacing = 2.0f;
constexpr float kBorder = 20.0f;
constexpr double kFadeRate = 2.0;  // alpha lost per second: a fade lasts half a second
constexpr float kScaleFloor = 1e-6f;

const TooltipState* tip_of(const model::Model& model, FrameHandle frame) {
    // Gives null for a frame that cannot be found or is of another kind, so callers test one
    // pointer.
    const widget::Frame* record = model.arena.frame(frame);
    if (!record || record->kind != widget::FrameKind::GameTooltip) return nullptr;
    return std::get_if<TooltipState>(&record->state);
}

TooltipState* tip_of(model::Model& model, FrameHandle frame) {
    widget::Frame* record = model.arena.frame_mut(frame);
    if (!record || record->kind != widget::FrameKind::GameTooltip) return nullptr;
    return std::get_if<TooltipState>(&record->state);
}

bool same_bits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

std::vector<ids::ScriptId> anchor_targets(std::span<const layout::Anchor> anchors) {
    std::vector<ids::ScriptId> out;
    out.reserve(anchors.size());
    for (const layout::Anchor& anchor : anchors) out.push_back(anchor.target);
    return out;
}

// Where a shown cursor-anchored tooltip goes: its bottom centre on the pointer.
layout::Anchor pointer_anchor(const model::Model& model, const widget::Frame& record) {
    // The pointer is divided by the frame's scale to give an offset in the frame's own units:
    // pointer x 300 at scale 0.5 gives 600. A scale near zero counts as 1 to keep the division
    // finite.
    float scale = record.effective_scale;
    if (std::fabs(scale) < kScaleFloor) scale = 1.0f;
    return layout::Anchor{0, model.pointer[0] / scale, model.pointer[1] / scale, layout::point::Bottom,
                          layout::point::BottomLeft};
}

bool pinned_at(const model::Model& model, FrameHandle frame, const layout::Anchor& wanted) {
    const auto found = model.layout_inputs.find(frame);
    return found != model.layout_inputs.end() && found->second.anchors.size() == 1 &&
           found->second.anchors.front() == wanted;
}

void pin_to_pointer(model::Model& model, FrameHandle frame, const widget::Frame& record) {
    const layout::Anchor wanted = pointer_anchor(model, record);
    // Stopping here when nothing moved spares the layout a retarget on each pass.
    if (pinned_at(model, frame, wanted)) return;
    layout::LayoutInput& input = model.layout_inputs[frame];
    const std::vector<ids::ScriptId> old_targets = anchor_targets(input.anchors);
    input.anchors.assign(1, wanted);
    const std::array<ids::ScriptId, 1> new_targets{0};
    model.touch_layout_retarget_frame(frame, old_targets, new_targets);
}

void size_tooltip(model::Model& model, FrameHandle frame, const TooltipState& tip) {
    // The smallest of the three counts keeps the indices valid and leaves out spare cells beyond
    // the lines in use.
    const size_t n = std::min({tip.line_count, tip.left_cells.size(), tip.right_cells.size()});
    if (n == 0) return;
    struct Counted {
        size_t line;
        float left_width;
    };
    std::vector<Counted> with_right;
    float widest = 0;
    float height = 0;
    size_t counted = 0;
    // Example with no minimum width or padding: a line with left 100x14, then one with left 60x12
    // and right 30x12. The widths are 100 and 60+30+40=130, the height is 14+2+12=28, and the
    // frame becomes 150 by 48.
    for (size_t i = 0; i < n; ++i) {
        const auto left = cell(model, tip.left_cells[i]);
        const auto right = cell(model, tip.right_cells[i]);
        // A line with neither cell adds no height and no spacing.
        if (!left && !right) continue;
        const float left_width = left ? left->first : 0.0f;
        const float line_width = left_width + (right ? right->first + kColumnGap : 0.0f);
        const float line_height = std::max(left ? left->second : 0.0f, right ? right->second : 0.0f);
        widest = std::max(widest, line_width);
        if (counted > 0) height += kLineSpacing;
        height += line_height;
        ++counted;
        if (right) with_right.push_back(Counted{i, left_width});
    }
    const float width = std::max(widest, tip.min_width);
    // With nothing measurable the frame keeps its previous size.
    if (counted == 0 || !(width > 0) || !(height > 0)) return;
    // Only what changes is written and reported, so a steady tooltip costs the ledger nothing.
    layout::LayoutInput& input = model.layout_inputs[frame];
    const float frame_width = width + tip.padding + kBorder;
    const float frame_height = height + kBorder;
    if (!same_bits(input.width, frame_width) || !same_bits(input.height, frame_height)) {
        input.width = frame_width;
        input.height = frame_height;
        model.note_layout_frame_write(frame);
    }
    for (const Counted& line : with_right) {
        const RegionHandle right = tip.right_cells[line.line];
        const auto found = model.region_data.find(right);
        if (found == model.region_data.end() || found->second.anchors.empty()) continue;
        // Moves the right cell from the left cell's right edge to the content's right edge:
        // content 130 and left 60 give x 70. Padding is not included, so it stays as room beyond
        // the column.
        const float x = width - line.left_width;
        if (same_bits(found->second.anchors.front().x, x)) continue;
        found->second.anchors.front().x = x;
        model.note_layout_region_write(right);
    }
}

// The pointer moving moves no layout input, so the layout pass would not run for it: a shown
// cursor-anchored tooltip that is no longer on the pointer is named for the next pass.
void follow_pointer(model::Model& model) {
    for (const FrameHandle frame : model.arena.tooltips) {
        const widget::Frame* record = model.arena.frame(frame);
        const TooltipState* tip = tip_of(model, frame);
        if (!record || !tip || !record->shown || tip->anchor != TooltipAnchor::Cursor) continue;
        if (!model.frame_id_of(frame)) continue;
        // This just names the frame; pin_to_pointer writes the new anchor when the layout pass
        // runs.
        if (!pinned_at(model, frame, pointer_anchor(model, *record))) model.touch_layout_frame(frame);
    }
}

}  // namespace tooltip_layout_detail

using namespace tooltip_layout_detail;

void layout_tooltips(model::Model& model) {
    for (const FrameHandle frame : tooltip_frames(model)) {
        const widget::Frame* record = model.arena.frame(frame);
        const TooltipState* tip = tip_of(model, frame);
        if (!record || !tip) continue;
        // A hidden cursor tooltip is not pinned, but it is still sized below.
        if (record->shown && tip->anchor == TooltipAnchor::Cursor) pin_to_pointer(model, frame, *record);
        // The writes below touch the layout maps only, never the frame records.
        size_tooltip(model, frame, *tip);
    }
}

// Works in three stages: collect under a read borrow, write alphas under a mutable one, then hide
// with no borrow held, because hiding fires handlers.
void tick_fades(lua_State* L) {
    std::vector<std::pair<FrameHandle, float>> alphas;
    std::vector<FrameHandle> ended;
    {
        const model::ModelRef model = model::borrow(L);
        const double now = model->now;
        for (const FrameHandle frame : tooltip_frames(*model)) {
            const TooltipState* tip = tip_of(*model, frame);
            if (!tip || !tip->fade_started) continue;
            // A tooltip hidden by other means during its fade still goes through hide_tooltip,
            // which clears it and resets the fade start.
            if (!model->arena.frame(frame)->shown) {
                ended.push_back(frame);
                continue;
            }
            // A fade started at 10.0 has alpha 0.6 at 10.2 and ends at 10.5, when alpha reaches 0.
            const double faded = kFadeRate * (now - *tip->fade_started);
            const float alpha = 1.0f - float(faded);
            if (alpha > 0) alphas.emplace_back(frame, alpha);
            else ended.push_back(frame);
        }
    }
    {
        const model::ModelMut model = model::borrow_mut(L);
        for (const auto& [frame, alpha] : alphas) model->arena.set_alpha(frame, alpha);
        follow_pointer(*model);
    }
    for (const FrameHandle frame : ended) (void)hide_tooltip(L, frame);
}

// Touches alpha only if a fade is running, so an alpha set otherwise survives; full_alpha resets
// it regardless.
void cancel_fade(model::Model& model, FrameHandle frame) {
    TooltipState* tip = tip_of(model, frame);
    if (!tip || !tip->fade_started) return;
    tip->fade_started.reset();
    model.arena.set_alpha(frame, 1.0f);
}

void full_alpha(model::Model& model, FrameHandle frame) {
    if (TooltipState* tip = tip_of(model, frame)) tip->fade_started.reset();
    model.arena.set_alpha(frame, 1.0f);
}

Step set_shown(lua_State* L, FrameHandle frame, bool shown) {
    widget::ChangeList changes;
    {
        const model::ModelMut model = model::borrow_mut(L);
        changes = model->arena.set_shown(frame, shown);
    }
    // The changes were collected under the borrow and are fired after it, so handlers can borrow
    // the model themselves.
    if (!changes.empty()) event::fire_visibility_changes(L, changes);
    return {};
}

// Unlike Show, this asks for no owner, and hiding an empty tooltip here keeps its owner.
Step show_or_hide_empty(lua_State* L, FrameHandle frame) {
    bool shown = false;
    {
        const model::ModelRef model = model::borrow(L);
        const TooltipState* tip = tip_of(*model, frame);
        shown = tip && tip->line_count != 0;
    }
    return set_shown(L, frame, shown);
}

// Owner and content go first, so handlers fired by the hiding find an empty, unowned tooltip. The
// cleared event fires even if the frame was already hidden.
Step hide_tooltip(lua_State* L, FrameHandle frame) {
    {
        const model::ModelMut model = model::borrow_mut(L);
        full_alpha(*model, frame);
        if (TooltipState* tip = tip_of(*model, frame)) tip->owner.reset();
        clear_content(*model, frame);
    }
    if (Step shown = set_shown(L, frame, false); !shown) return shown;
    return fire_cleared(L, frame);
}

Step fire_cleared(lua_State* L, FrameHandle frame) {
    ids::ScriptId id = 0;
    {
        const model::ModelMut model = model::borrow_mut(L);
        // Handlers may have run just before this call, so the frame is checked anew; a dead one
        // counts as success.
        if (!model->arena.is_live(frame)) return {};
        id = model->frame_id(frame);
    }
    // A handler's error is recorded rather than returned, so the calling method carries on.
    if (Step fired = event::fire_values(L, id, "OnTooltipCleared", std::nullopt, {}); !fired)
        model::borrow_mut(L)->record_script_error(fired.error().message);
    return {};
}

}  // namespace quarnel_ui::script::tooltip
