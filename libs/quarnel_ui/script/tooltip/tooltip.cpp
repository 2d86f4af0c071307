// The tooltip model: resolving a tooltip, its line cells (found by name or made, anchored in a
// column, published under their names) and writing and clearing them.
#include "quarnel_ui/script/tooltip/tooltip.hpp"

#include <lua.hpp>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "quarnel_ui/script/font.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/region.hpp"
#include "quarnel_ui/script/tooltip/spell_wait.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_ui::script::tooltip {

namespace tooltip_model_detail {

constexpr std::string_view kNotATooltip = "not a GameTooltip";
constexpr std::string_view kDeadTooltip = "dead tooltip frame";
// The width a wrapping line breaks at.
constexpr float kWrapWidth = 260.0f;

// Indexed by the value of TooltipAnchor in both directions: anchor_name reads the slot and
// anchor_from_name casts the slot number back. The order here must therefore stay that of the
// enumerators.
constexpr std::array<std::string_view, 9> kAnchorNames{
    "ANCHOR_LEFT",    "ANCHOR_RIGHT",    "ANCHOR_BOTTOMLEFT", "ANCHOR_BOTTOMRIGHT", "ANCHOR_TOPLEFT",
    "ANCHOR_TOPRIGHT", "ANCHOR_CURSOR",  "ANCHOR_NONE",       "ANCHOR_PRESERVE",
};

LuaError not_a_tooltip() { return LuaError{std::string(kNotATooltip)}; }

// The one kind check the functions below share; null stands for a stale handle, another kind of
// frame or a foreign state. The pointer reaches into the arena's record, so it is fetched again
// after each release of the model.
TooltipState* tip_in(model::Model& model, FrameHandle frame) {
    widget::Frame* record = model.arena.frame_mut(frame);
    if (!record || record->kind != widget::FrameKind::GameTooltip) return nullptr;
    return std::get_if<TooltipState>(&record->state);
}

// The frame's name when it has a non-empty one.
std::optional<std::string> tooltip_name(const model::Model& model, FrameHandle frame) {
    const widget::Frame* record = model.arena.frame(frame);
    // An empty name counts as none; otherwise such tooltips would all build the same cell names,
    // "TextLeft1" and so on.
    if (!record || !record->name || record->name->empty()) return std::nullopt;
    return record->name;
}

// The live font string region registered under `name` and owned by `frame`.
std::optional<RegionHandle> named_cell(const model::Model& model, const std::string& name, FrameHandle frame) {
    // Goes from name to script id to region handle to record, since a name or id may outlast its
    // region. The owner test keeps out a region of the same name that belongs to another frame.
    const auto found = model.region_names.find(name);
    if (found == model.region_names.end()) return std::nullopt;
    const std::optional<RegionHandle> region = model.regions_by_id.get(found->second);
    if (!region) return std::nullopt;
    const widget::Region* record = model.arena.region(*region);
    if (!record || record->owner != frame) return std::nullopt;
    return region;
}

// The font parts a new cell takes from the cell above it.
void copy_font_parts(types::RegionData& to, const types::RegionData& from) {
    // Text, visibility, wrap width, anchors and justification are not copied, because they belong
    // to the single line.
    to.font_object = from.font_object;
    to.font = from.font;
    to.font_height = from.font_height;
    to.text_height = from.text_height;
    to.outline = from.outline;
    to.text_color = from.text_color;
    to.has_shadow = from.has_shadow;
    to.shadow = from.shadow;
    to.font_mark = from.font_mark;
    to.font_height_mark = from.font_height_mark;
    to.outline_mark = from.outline_mark;
    to.shadow_mark = from.shadow_mark;
}

enum class Side { Left, Right };

// `reused` tells a region found by name from a newly created one; ensure_lines reads it on the
// first left cell to decide how later lines get their fonts.
struct MadeCell {
    RegionHandle region;
    bool reused = false;
};

// Finds or makes the cell of line `k` (1-based) on one side, with its one anchor and justification.
std::expected<MadeCell, LuaError> make_cell(model::Model& model, FrameHandle frame, const TooltipState& tip,
                                            const std::optional<std::string>& name, size_t k, Side side,
                                            std::optional<RegionHandle> same_line_left,
                                            std::vector<std::pair<std::string, ids::ScriptId>>& publish) {
    // Line k sits at index k - 1. The columns are only read here; ensure_lines appends to them
    // once both cells of a line exist.
    const std::vector<RegionHandle>& column = side == Side::Left ? tip.left_cells : tip.right_cells;
    std::optional<std::string> cell_name;
    if (name) cell_name = *name + (side == Side::Left ? "TextLeft" : "TextRight") + std::to_string(k);

    MadeCell made{};
    types::RegionData data;
    if (cell_name) {
        const auto found = named_cell(model, *cell_name, frame);
        // A string handed in for another line keeps that line only.
        const auto in_lists = [&tip](RegionHandle region) {
            return std::ranges::find(tip.left_cells, region) != tip.left_cells.end() ||
                   std::ranges::find(tip.right_cells, region) != tip.right_cells.end();
        };
        // A region already serving a line must not serve a second one: writing one line would
        // overwrite the other, and a left cell could end up anchored to itself.
        if (found && !in_lists(*found)) {
            made.region = *found;
            made.reused = true;
            // A reused region starts from its own record, so its fonts survive; the font choice
            // below is for new cells.
            if (const auto it = model.region_data.find(*found); it != model.region_data.end()) data = it->second;
        }
    }
    if (!made.reused) {
        const auto region = model.arena.create_region(frame, widget::region_kind::font_string,
                                                      widget::draw_layer::artwork, 0);
        if (!region) return std::unexpected(LuaError{std::string(kDeadTooltip)});
        made.region = *region;
        const types::RegionData* above = nullptr;
        if (tip.inherit_line_fonts && k > 1 && column.size() >= k - 1) {
            const auto it = model.region_data.find(column[k - 2]);
            if (it != model.region_data.end()) above = &it->second;
        }
        if (above) {
            copy_font_parts(data, *above);
        } else {
            const std::string_view font_name = k == 1 ? "GameTooltipHeaderText" : "GameTooltipText";
            // The name is recorded even when no such font object is registered; the remaining font
            // parts then keep their defaults.
            data.font_object = std::string(font_name);
            if (const font::FontObject* object = model.font_object(font_name)) {
                const font::FontObject copy = *object;
                font::repaint(data, copy);
            }
        }
    }

    layout::Anchor anchor{};
    if (side == Side::Left) {
        // Left cells form a chain: the first hangs 10 units in from the frame's top left corner,
        // each later one 2 units under the line before. That is why lines are made strictly in
        // order, as left_cells[k - 2] must already exist.
        if (k == 1) {
            anchor = layout::Anchor{model.frame_id(frame), 10.0f, -10.0f, layout::point::TopLeft, layout::point::TopLeft};
        } else {
            anchor = layout::Anchor{model.region_id(tip.left_cells[k - 2]), 0.0f, -2.0f, layout::point::TopLeft,
                                    layout::point::BottomLeft};
        }
        data.justify.horizontal = justify::Horizontal::Left;
    } else {
        // Needs the left cell of the same line, which ensure_lines makes first and hands in; the
        // dereference relies on it.
        anchor = layout::Anchor{model.region_id(*same_line_left), 0.0f, 0.0f, layout::point::Right,
                                layout::point::Right};
        data.justify.horizontal = justify::Horizontal::Right;
    }
    data.justify_h_mark = true;
    data.justify_h_unknown = false;
    // Replaces the whole list, so a reused region loses the anchors it had before.
    data.anchors.assign(1, anchor);
    // The record is built aside and stored whole, over any old one. `above` points into this map
    // and is no longer used by now, so the map may change.
    model.region_data.insert_or_assign(made.region, std::move(data));
    model.touch_measure(made.region);
    model.give_up_naming();
    model.bump_layout_epoch();

    if (cell_name && !made.reused) {
        const ids::ScriptId id = model.region_id(made.region);
        // The name goes to the new cell unless a live region already answers to it.
        const auto named = model.region_names.find(*cell_name);
        // A name whose region is gone may be taken over. A live holder, such as another frame's
        // region, keeps its entry in region_names.
        const bool taken = named != model.region_names.end() && [&] {
            const auto holder = model.regions_by_id.get(named->second);
            return holder && model.arena.is_live(*holder);
        }();
        if (!taken) model.region_names.insert_or_assign(*cell_name, id);
        // Queued whether or not the name was taken above. This moves the string out, so it has to
        // be the last use of cell_name.
        publish.emplace_back(std::move(*cell_name), id);
    }
    return made;
}

// Makes lines up to `n` exist; the cells to publish are returned.
std::expected<std::vector<std::pair<std::string, ids::ScriptId>>, LuaError> ensure_lines(model::Model& model,
                                                                                          FrameHandle frame,
                                                                                          size_t n) {
    std::vector<std::pair<std::string, ids::ScriptId>> publish;
    TooltipState* tip = tip_in(model, frame);
    if (!tip) return std::unexpected(not_a_tooltip());
    const std::optional<std::string> name = tooltip_name(model, frame);
    (void)model.frame_id(frame);
    // Adds only the missing lines and leaves line_count alone. After a clear the old cells are
    // still listed, so a tooltip that once had five lines makes nothing new until its sixth.
    while (tip->left_cells.size() < n) {
        const size_t k = tip->left_cells.size() + 1;
        auto left = make_cell(model, frame, *tip, name, k, Side::Left, std::nullopt, publish);
        if (!left) return std::unexpected(left.error());
        // The right cell's search sees the new left cell only through its anchor.
        auto right = make_cell(model, frame, *tip, name, k, Side::Right, left->region, publish);
        if (!right) return std::unexpected(right.error());
        // Both cells are pushed together and only after both were made, which keeps the columns
        // equally long even when making the right one fails.
        tip->left_cells.push_back(left->region);
        tip->right_cells.push_back(right->region);
        if (k == 1 && left->reused) tip->inherit_line_fonts = true;
    }
    return publish;
}

// Sets or clears the left cell's wrap box; a change re-lays and re-measures the cell.
void set_wrap(model::Model& model, RegionHandle region, bool wrap) {
    // Tested first because operator[] below would create a record for a region that is gone.
    if (!model.arena.is_live(region)) return;
    types::RegionData& data = model.region_data[region];
    const bool wraps = data.wrap_width.has_value();
    // An unchanged setting stops here, which spares a new layout and measurement for each
    // rewritten line.
    if (wraps == wrap) return;
    if (wrap) data.wrap_width = kWrapWidth;
    else data.wrap_width.reset();
    model.touch_layout_region(region);
    model.touch_measure(region);
}

}  // namespace tooltip_model_detail

using namespace tooltip_model_detail;

std::expected<TooltipState*, LuaError> tip_mut(model::Model& model, FrameHandle frame) {
    if (TooltipState* tip = tip_in(model, frame)) return tip;
    return std::unexpected(not_a_tooltip());
}

std::expected<FrameHandle, LuaError> tooltip_frame(lua_State* L, int self) { return object::frame_handle_of(L, self); }

std::vector<FrameHandle> tooltip_frames(const model::Model& model) {
    std::vector<FrameHandle> out;
    out.reserve(model.arena.tooltips.size());
    for (const FrameHandle frame : model.arena.tooltips) {
        const widget::Frame* record = model.arena.frame(frame);
        if (!record || record->kind != widget::FrameKind::GameTooltip) continue;
        if (!std::holds_alternative<TooltipState>(record->state)) continue;
        if (!model.frame_id_of(frame)) continue;
        out.push_back(frame);
    }
    return out;
}

// Takes a plain function pointer and context so that the with_tip template stays thin. `op` runs
// while the model is held, so it must not run Lua or borrow the model again.
Step with_tip_erased(lua_State* L, int self, void (*op)(TooltipState& tip, void* context), void* context) {
    const auto frame = object::frame_handle_of(L, self);
    if (!frame) return std::unexpected(frame.error());
    const model::ModelMut model = model::borrow_mut(L);
    TooltipState* tip = tip_in(*model, *frame);
    if (!tip) return std::unexpected(not_a_tooltip());
    // Reached exactly once on success and not at all on an error; with_tip depends on this when it
    // unwraps its stored result.
    op(*tip, context);
    return {};
}

std::string_view anchor_name(TooltipAnchor anchor) {
    const auto index = size_t(anchor);
    // A value outside the table reads as "ANCHOR_NONE" instead of indexing past the end.
    return index < kAnchorNames.size() ? kAnchorNames[index] : kAnchorNames[size_t(TooltipAnchor::None)];
}

std::optional<TooltipAnchor> anchor_from_name(std::string_view name) {
    // The comparison is exact, so "anchor_left" finds nothing and callers must fold the case
    // beforehand.
    for (size_t i = 0; i < kAnchorNames.size(); ++i)
        if (kAnchorNames[i] == name) return TooltipAnchor(uint8_t(i));
    return std::nullopt;
}

Step append_line(lua_State* L, int self, const LineCell& left, const std::optional<LineCell>& right, bool wrap) {
    const auto frame = object::frame_handle_of(L, self);
    if (!frame) return std::unexpected(frame.error());
    return append_line_to(L, *frame, left, right, wrap);
}

// Works in separate borrows: read the line number, make the cells, publish their names through Lua
// with the model released, then borrow again and write. Holding one borrow throughout would keep
// the model locked while Lua is at work.
Step append_line_to(lua_State* L, FrameHandle frame, const LineCell& left, const std::optional<LineCell>& right,
                    bool wrap) {
    size_t n = 0;
    {
        const model::ModelMut model = model::borrow_mut(L);
        const TooltipState* tip = tip_in(*model, frame);
        if (!tip) return std::unexpected(not_a_tooltip());
        // Counts written lines, not existing cells, so after a clear n is 1 again and the first
        // old cells are filled anew.
        n = tip->line_count + 1;
    }
    std::vector<std::pair<std::string, ids::ScriptId>> publish;
    {
        const model::ModelMut model = model::borrow_mut(L);
        auto made = ensure_lines(*model, frame, n);
        if (!made) return std::unexpected(made.error());
        publish = std::move(*made);
    }
    // The wrapper is popped before the publishing result is tested, so the Lua stack is level on
    // that error path too.
    for (const auto& [name, id] : publish) {
        if (Step pushed = region::region_wrapper(L, id); !pushed) return pushed;
        const Step published = object::publish_global(L, name, lua_gettop(L));
        lua_pop(L, 1);
        if (!published) return published;
    }
    const model::ModelMut model = model::borrow_mut(L);
    // Fetched again because the model was released for publishing. A tooltip that has since gone,
    // or whose columns are now shorter than n, is not an error: the line is dropped and the step
    // succeeds.
    TooltipState* tip = tip_in(*model, frame);
    if (!tip) return {};
    if (tip->left_cells.size() < n || tip->right_cells.size() < n) return {};
    const RegionHandle left_cell = tip->left_cells[n - 1];
    const RegionHandle right_cell = tip->right_cells[n - 1];
    write_cell(*model, left_cell, left.text, left.color);
    set_wrap(*model, left_cell, wrap);
    // Without a right text the cell is left as it is; clear_content is what removes an earlier
    // text from it.
    if (right) write_cell(*model, right_cell, right->text, right->color);
    // Set after the cells are written, and from n rather than by counting up, so it names the line
    // that was filled.
    tip->line_count = n;
    cancel_fade(*model, frame);
    return {};
}

void write_cell(model::Model& model, RegionHandle region, std::string_view text, const Rgba& color) {
    // A cell freed by a script takes no record back.
    if (!model.arena.is_live(region)) return;
    types::RegionData& data = model.region_data[region];
    data.text = std::string(text);
    data.text_color = types::Color{color[0], color[1], color[2], color[3]};
    data.color_override = true;
    // Undoes the hiding by clear_content, without which a reused cell would stay out of the
    // layout.
    data.hidden = false;
    model.touch_measure(region);
}

std::optional<std::pair<float, float>> cell(const model::Model& model, RegionHandle region) {
    const auto found = model.region_data.find(region);
    if (found == model.region_data.end()) return std::nullopt;
    const types::RegionData& data = found->second;
    if (!data.text || data.hidden) return std::nullopt;
    // Answered before the measurement is looked at, so an empty line has a size at once and still
    // takes its place among the lines.
    if (data.text->empty()) return std::pair{1.0f, 1.0f};
    if (!data.measured) return std::nullopt;
    return std::pair{data.measured->width, data.measured->height};
}

// Cells stay in their columns with their fonts, anchors and wrap width, ready for the next append.
// The owner and the fade are left alone here; hide_tooltip deals with those.
void clear_content(model::Model& model, FrameHandle frame) {
    TooltipState* tip = tip_in(model, frame);
    if (!tip) return;
    for (const auto* column : {&tip->left_cells, &tip->right_cells}) {
        for (const RegionHandle region : *column) {
            const auto found = model.region_data.find(region);
            // Uses find rather than operator[], so a cell without a record does not gain one by
            // being cleared.
            if (found == model.region_data.end()) continue;
            found->second.text.reset();
            found->second.hidden = true;
        }
    }
    tip->line_count = 0;
    tip->min_width = 0;
    tip->subject.reset();
    tip->world_owned = false;
    tooltip_spell::forget_wait(model, frame);

    const std::optional<std::string> name = tooltip_name(model, frame);
    if (!name) return;
    // The bar is found purely by name, "FooStatusBar" for a tooltip "Foo"; a nameless tooltip
    // therefore returns before this.
    const std::optional<FrameHandle> bar = model.arena.lookup(*name + "StatusBar");
    if (!bar) return;
    widget::Frame* record = model.arena.frame_mut(*bar);
    if (!record || !record->shown) return;
    record->shown = false;
    const widget::Frame* parent = record->parent ? model.arena.frame(*record->parent) : nullptr;
    // Collects the visibility changes below the bar and is then discarded, which is why no
    // handlers run for them. A bar without a parent is treated as if its parent were visible.
    widget::ChangeList changes;
    model.arena.propagate_visible(*bar, parent ? parent->visible : true, changes);
}

}  // namespace quarnel_ui::script::tooltip
