// The base GameTooltip methods and the tooltip method table. The bodies convert their arguments,
// then work through the tooltip model; the model is never held while a handler or another
// argument conversion runs.
#include "quarnel_ui/script/tooltip/verbs.hpp"

#include <lua.hpp>

#include <array>
#include <bit>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/region.hpp"
#include "quarnel_ui/script/tick.hpp"
#include "quarnel_ui/script/tooltip/tooltip.hpp"
#include "quarnel_ui/script/tooltip_item/methods.hpp"
#include "quarnel_ui/script/talent/talent.hpp"
#include "quarnel_ui/script/tooltip_spell/methods.hpp"
#include "quarnel_ui/script/tooltip_unit/methods.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_ui::script::tooltip::verbs {

namespace tooltip_verbs_detail {

// Implements the tooltip methods Lua scripts call and gathers them into one registry table.
// Methods check the receiver first, and those that change the tooltip read their Lua arguments
// before borrowing the model. A failure found inside a borrow is carried out as a flag or result
// and raised afterwards. OnTooltipCleared handlers run between borrows, so they can change the
// tooltip before the method goes on. The install step also hooks the fade step into the tick and
// stores the finished table last.
constexpr const char* kMethodsKey = "__quarnel_tooltip_methods";
constexpr std::string_view kSetTextUsage = "Usage: SetText(\"text\" [, color])";

using object::raise;
using object::value_or_raise;

// The receiver: a table (else the conversion error), then its frame.
FrameHandle self_frame(lua_State* L) { return object::check_frame(L, 1); }

// A number argument: a number or a numeric string, else the conversion error.
double number_argument(lua_State* L, int index) {
    if (!lua_isnumber(L, index))
        raise(L, fmt::format("bad argument #{} (number expected, got {})", index, luaL_typename(L, index)));
    return double(lua_tonumber(L, index));
}

std::optional<double> optional_number_argument(lua_State* L, int index) {
    // An absent argument and nil both mean not given; any other value that is not numeric, false
    // included, still raises.
    if (lua_isnoneornil(L, index)) return std::nullopt;
    return number_argument(L, index);
}

// The anchor a mode gives the tooltip relative to its owner (modes 0 to 5): (point, owner's point).
std::pair<uint8_t, uint8_t> owner_points(TooltipAnchor mode) {
    using namespace layout::point;
    // The first point lies on the tooltip, the second on the owner: Left puts the tooltip's bottom
    // right corner on the owner's top left. set_owner_in_model handles Cursor, None and Preserve
    // itself and does not ask for their points.
    switch (mode) {
    case TooltipAnchor::Left: return {BottomRight, TopLeft};
    case TooltipAnchor::Right: return {BottomLeft, TopRight};
    case TooltipAnchor::BottomLeft: return {TopRight, BottomLeft};
    case TooltipAnchor::BottomRight: return {TopLeft, BottomRight};
    case TooltipAnchor::TopLeft: return {BottomLeft, TopLeft};
    case TooltipAnchor::TopRight: return {BottomRight, TopRight};
    default: return {TopLeft, TopLeft};
    }
}

bool same_anchor(const layout::Anchor& a, const layout::Anchor& b) {
    // Offsets are compared by bits, so a NaN offset equals itself and a repeated SetOwner is no
    // change, while 0.0 and -0.0 differ.
    return a.target == b.target && std::bit_cast<uint32_t>(a.x) == std::bit_cast<uint32_t>(b.x) &&
           std::bit_cast<uint32_t>(a.y) == std::bit_cast<uint32_t>(b.y) && a.point == b.point &&
           a.relative_point == b.relative_point;
}

std::vector<ids::ScriptId> targets_of(const std::vector<layout::Anchor>& anchors) {
    // The ids are copied because the callers overwrite or clear the anchors before they report the
    // old targets.
    std::vector<ids::ScriptId> out;
    out.reserve(anchors.size());
    for (const layout::Anchor& anchor : anchors) out.push_back(anchor.target);
    return out;
}

std::string upper_ascii(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return text;
}

void fire_cleared_or_raise(lua_State* L, FrameHandle frame) { value_or_raise(L, fire_cleared(L, frame)); }

bool set_owner_in_model(lua_State* L, FrameHandle self, FrameHandle owner, const std::optional<std::string>& anchor_text,
                        std::optional<double> x, std::optional<double> y);

// The borrow lives in a separate function so that it has ended before an error is raised or
// handlers run. Those handlers already see the new owner and anchor mode.
int set_owner(lua_State* L) {
    const FrameHandle self = self_frame(L);
    const FrameHandle owner = object::check_frame(L, 2);
    const std::optional<std::string> anchor_text = binding_abi::optional_string(L, 3);
    const std::optional<double> x = optional_number_argument(L, 4);
    const std::optional<double> y = optional_number_argument(L, 5);
    if (!set_owner_in_model(L, self, owner, anchor_text, x, y)) raise(L, "not a GameTooltip");
    fire_cleared_or_raise(L, self);
    return 0;
}

// SetOwner's work on the model; false when self is not a live tooltip. The model is let go on return.
bool set_owner_in_model(lua_State* L, FrameHandle self, FrameHandle owner, const std::optional<std::string>& anchor_text,
                        std::optional<double> x, std::optional<double> y) {
    {
        const model::ModelMut model = model::borrow_mut(L);
        clear_content(*model, self);
        full_alpha(*model, self);
        auto tip = tip_mut(*model, self);
        if (!tip) return false;
        (*tip)->owner = owner;
        const ids::ScriptId owner_id = model->frame_id(owner);

        // A missing or empty name means Left. An unknown name also keeps Left and records a
        // warning instead of raising, so the script goes on.
        TooltipAnchor mode = TooltipAnchor::Left;
        if (anchor_text && !anchor_text->empty()) {
            const std::string upper = upper_ascii(*anchor_text);
            if (const auto named = anchor_from_name(upper)) {
                mode = *named;
            } else {
                model->record_warning(fmt::format("SetOwner: unknown anchor '{}' (mode 0, ANCHOR_LEFT)", upper));
            }
        }
        (*tip)->anchor = mode;

        // These modes keep no anchor to the owner, so x and y go unused and old anchors are
        // dropped. For Cursor, the layout step pins the tooltip to the pointer while it is shown.
        // Preserve takes neither branch: its mode is stored and the present anchors stay.
        if (mode == TooltipAnchor::Cursor || mode == TooltipAnchor::None) {
            const auto input = model->layout_inputs.find(self);
            if (input != model->layout_inputs.end() && !input->second.anchors.empty()) {
                const std::vector<ids::ScriptId> old_targets = targets_of(input->second.anchors);
                input->second.anchors.clear();
                model->touch_layout_retarget_frame(self, old_targets, {});
            }
        } else if (mode != TooltipAnchor::Preserve) {
            const auto [point, relative] = owner_points(mode);
            // Absent offsets become 0: mode Right with x 5 and no y puts the tooltip's BottomLeft
            // on the owner's TopRight, moved by (5, 0).
            const layout::Anchor wanted{owner_id, float(x.value_or(0.0)), float(y.value_or(0.0)), point, relative};
            layout::LayoutInput& input = model->layout_inputs[self];
            // An equal sole anchor is left alone, so calling SetOwner again with the same values
            // reports no retarget to the layout.
            if (!(input.anchors.size() == 1 && same_anchor(input.anchors.front(), wanted))) {
                const std::vector<ids::ScriptId> old_targets = targets_of(input.anchors);
                input.anchors.assign(1, wanted);
                const std::array<ids::ScriptId, 1> new_targets{owner_id};
                model->touch_layout_retarget_frame(self, old_targets, new_targets);
            }
        }
    }
    return true;
}

int get_anchor_type(lua_State* L) {
    (void)self_frame(L);
    const TooltipAnchor anchor = value_or_raise(L, with_tip(L, 1, [](TooltipState& tip) { return tip.anchor; }));
    const std::string_view name = anchor_name(anchor);
    lua_pushlstring(L, name.data(), name.size());
    return 1;
}

int is_owned(lua_State* L) {
    (void)self_frame(L);
    // The state is read before argument 2 is checked, so an error about the receiver comes first.
    // A tooltip without an owner, as after Hide, gives false.
    const std::optional<FrameHandle> owner =
        value_or_raise(L, with_tip(L, 1, [](TooltipState& tip) { return tip.owner; }));
    const FrameHandle frame = object::check_frame(L, 2);
    lua_pushboolean(L, owner && *owner == frame);
    return 1;
}

// Replaces the content and shows the tooltip. It calls set_shown directly, so unlike Show it does
// not require an owner.
int set_text(lua_State* L) {
    const FrameHandle self = self_frame(L);
    const int top = lua_gettop(L);
    if (top < 2 || (lua_type(L, 2) != LUA_TNUMBER && lua_type(L, 2) != LUA_TSTRING)) raise(L, kSetTextUsage);
    LineCell line;
    line.text = text_of(L, 2);
    const Rgba colour = parse_line_color(L, 3, 4, 5);
    line.color = colour;
    // Alpha comes from a real Lua number alone: the string "0.5" gives 1.0 here, though
    // number_argument would accept it.
    line.color[3] = lua_type(L, 6) == LUA_TNUMBER ? float(lua_tonumber(L, 6)) : 1.0f;
    const bool wrap = bool_arg(L, 7);
    {
        const model::ModelMut model = model::borrow_mut(L);
        clear_content(*model, self);
    }
    // Handlers run while the tooltip is empty. Appending first would let a handler that clears the
    // tooltip wipe the new text.
    fire_cleared_or_raise(L, self);
    value_or_raise(L, append_line_to(L, self, line, std::nullopt, wrap));
    value_or_raise(L, set_shown(L, self, true));
    return 0;
}

// Extends the first left cell: "Axe" with " (2)" becomes "Axe (2)". A tooltip without lines is
// left as it is, with no error.
int append_text(lua_State* L) {
    const FrameHandle self = self_frame(L);
    const std::string appended = text_of(L, 2);
    bool tooltip = true;
    {
        const model::ModelMut model = model::borrow_mut(L);
        auto tip = tip_mut(*model, self);
        if (!tip) {
            tooltip = false;
        } else if ((*tip)->line_count != 0 && !(*tip)->left_cells.empty()) {
            // Both tests above are needed: AddFontStrings can add cells while line_count is 0, and
            // front() needs a list that is not empty.
            const RegionHandle first = (*tip)->left_cells.front();
            std::string text;
            Rgba colour{1.0f, 1.0f, 1.0f, 1.0f};
            if (const auto found = model->region_data.find(first); found != model->region_data.end()) {
                if (found->second.text) text = *found->second.text;
                if (found->second.color_override) {
                    const types::Color& c = found->second.text_color;
                    colour = Rgba{c.r, c.g, c.b, c.a};
                }
            }
            text += appended;
            write_cell(*model, first, text, colour);
        }
    }
    if (!tooltip) raise(L, "not a GameTooltip");
    return 0;
}

int add_line(lua_State* L) {
    (void)self_frame(L);
    LineCell line;
    line.text = text_of(L, 2);
    const LineTail tail = parse_line_tail(L, 3);
    line.color = tail.color;
    value_or_raise(L, append_line(L, 1, line, std::nullopt, tail.wrap));
    return 0;
}

int add_double_line(lua_State* L) {
    (void)self_frame(L);
    // Argument 3 is the right text, so the left colour starts at 4 and the right one at 7.
    const LineCell left{text_of(L, 2), parse_line_color(L, 4, 5, 6)};
    const LineCell right{text_of(L, 3), parse_line_color(L, 7, 8, 9)};
    value_or_raise(L, append_line(L, 1, left, right, false));
    return 0;
}

// Empties the tooltip but does not itself reset the owner or hide the frame, as hide_tooltip does.
int clear_lines(lua_State* L) {
    const FrameHandle self = self_frame(L);
    {
        const model::ModelMut model = model::borrow_mut(L);
        clear_content(*model, self);
    }
    fire_cleared_or_raise(L, self);
    return 0;
}

int num_lines(lua_State* L) {
    (void)self_frame(L);
    // Counts lines, not cells: AddFontStrings grows the cell lists without changing this number.
    const size_t count = value_or_raise(L, with_tip(L, 1, [](TooltipState& tip) { return tip.line_count; }));
    lua_pushnumber(L, lua_Number(int64_t(count)));
    return 1;
}

// Appends one left and one right cell. The two lists must grow together, because size_tooltip
// takes index i in both as the same line.
int add_font_strings(lua_State* L) {
    const FrameHandle self = self_frame(L);
    if (!lua_istable(L, 2)) raise(L, object::table_expected(L, 2));
    if (!lua_istable(L, 3)) raise(L, object::table_expected(L, 3));
    const RegionHandle left = value_or_raise(L, region::region_handle_of(L, 2));
    const RegionHandle right = value_or_raise(L, region::region_handle_of(L, 3));
    bool tooltip = true;
    {
        const model::ModelMut model = model::borrow_mut(L);
        auto tip = tip_mut(*model, self);
        if (!tip) {
            tooltip = false;
        } else {
            const ids::ScriptId self_id = model->frame_id(self);
            // The first pair is inset by 10 from the top left corner, and a later one sits 2 below
            // the previous left cell. size_tooltip counts on the same spacing (20 of border in
            // all, 2 between lines), so change them together.
            layout::Anchor left_anchor{self_id, 10.0f, -10.0f, layout::point::TopLeft, layout::point::TopLeft};
            if (!(*tip)->left_cells.empty())
                left_anchor = layout::Anchor{model->region_id((*tip)->left_cells.back()), 0.0f, -2.0f,
                                             layout::point::TopLeft, layout::point::BottomLeft};
            // The x of 0 is a starting value. size_tooltip rewrites the x of this first anchor to
            // form the right column, and skips a right cell without anchors.
            const layout::Anchor right_anchor{model->region_id(left), 0.0f, 0.0f, layout::point::Right,
                                              layout::point::Right};
            types::RegionData& left_data = model->region_data[left];
            left_data.hidden = true;
            left_data.justify.horizontal = justify::Horizontal::Left;
            left_data.justify_h_mark = true;
            left_data.justify_h_unknown = false;
            left_data.anchors.assign(1, left_anchor);
            types::RegionData& right_data = model->region_data[right];
            right_data.hidden = true;
            right_data.justify.horizontal = justify::Horizontal::Right;
            right_data.justify_h_mark = true;
            right_data.justify_h_unknown = false;
            right_data.anchors.assign(1, right_anchor);
            model->give_up_naming();
            model->bump_layout_epoch();
            (*tip)->left_cells.push_back(left);
            (*tip)->right_cells.push_back(right);
        }
    }
    if (!tooltip) raise(L, "not a GameTooltip");
    return 0;
}

// A width setting: the value when greater than 0, else 0 (NaN too).
float non_negative(double value) { return value > 0 ? float(value) : 0.0f; }

int set_minimum_width(lua_State* L) {
    (void)self_frame(L);
    // This is a floor for the content width, applied before padding and border are added; 0 sets
    // no floor.
    const float width = non_negative(number_argument(L, 2));
    value_or_raise(L, with_tip(L, 1, [width](TooltipState& tip) { tip.min_width = width; }));
    return 0;
}

int set_padding(lua_State* L) {
    (void)self_frame(L);
    const float padding = non_negative(number_argument(L, 2));
    value_or_raise(L, with_tip(L, 1, [padding](TooltipState& tip) { tip.padding = padding; }));
    return 0;
}

int fade_out(lua_State* L) {
    (void)self_frame(L);
    const double started = now(L);
    // Records when the fade began; tick_fades derives the alpha from it. A second call keeps the
    // first start, so it does not prolong the fade.
    value_or_raise(L, with_tip(L, 1, [started](TooltipState& tip) {
        if (!tip.fade_started) tip.fade_started = started;
    }));
    return 0;
}

// Showing needs at least one line and an owner. Without either, the tooltip is hidden instead,
// which also clears it and fires OnTooltipCleared.
int show(lua_State* L) {
    const FrameHandle self = self_frame(L);
    bool may_show = false;
    {
        const model::ModelMut model = model::borrow_mut(L);
        // Ends a running fade, or tick_fades would go on dimming the tooltip and then hide it.
        full_alpha(*model, self);
        if (auto tip = tip_mut(*model, self)) may_show = (*tip)->line_count != 0 && (*tip)->owner.has_value();
    }
    if (may_show) value_or_raise(L, set_shown(L, self, true));
    else value_or_raise(L, hide_tooltip(L, self));
    return 0;
}

int hide(lua_State* L) {
    value_or_raise(L, hide_tooltip(L, self_frame(L)));
    return 0;
}

// The length is written by hand: an extra entry does not compile until 15 is raised, and too large
// a length leaves value-initialised entries at the end.
constexpr std::array<object::Method, 15> kBaseMethods{{
    {"SetOwner", &set_owner},
    {"GetAnchorType", &get_anchor_type},
    {"IsOwned", &is_owned},
    {"SetText", &set_text},
    {"AppendText", &append_text},
    {"AddLine", &add_line},
    {"AddDoubleLine", &add_double_line},
    {"ClearLines", &clear_lines},
    {"NumLines", &num_lines},
    {"AddFontStrings", &add_font_strings},
    {"SetMinimumWidth", &set_minimum_width},
    {"SetPadding", &set_padding},
    {"FadeOut", &fade_out},
    {"Show", &show},
    {"Hide", &hide},
}};

// Raises a module installer's failure inside the protected install body.
void raise_step(lua_State* L, const Step& step) {
    if (step) return;
    lua_pushlstring(L, step.error().message.data(), step.error().message.size());
    lua_error(L);
}

}  // namespace tooltip_verbs_detail

Step install(lua_State* L) {
    using namespace tooltip_verbs_detail;
    // Set outside the protected body, so the fade step stays hooked even when building the table
    // fails.
    tick::tick_steps().tooltip_fades = &tick_fades;
    return protect(L, [](lua_State* state) {
        // The table goes into the registry last, so a failure part way leaves the registry entry
        // as it was. lua_setfield takes the top of the stack, so each installer must leave the
        // stack balanced.
        lua_newtable(state);
        const int methods = lua_gettop(state);
        object::set_methods(state, methods, kBaseMethods);
        raise_step(state, tooltip_item::install_methods(state, methods));
        raise_step(state, tooltip_spell::install_methods(state, methods));
        raise_step(state, talent::install_tooltip_method(state, methods));
        raise_step(state, tooltip_unit::install_methods(state, methods));
        lua_setfield(state, LUA_REGISTRYINDEX, kMethodsKey);
    });
}

}  // namespace quarnel_ui::script::tooltip::verbs
