// The world mouse-over's tooltip: the game side's hover code fills the frame named GameTooltip with
// the hovered unit, game object or minimap blip, pins it at the cursor and fades it when the hover
// ends. Nothing here raises: errors go to the script error list and the builder answers false.
#include <bit>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <lua.hpp>

#include "quarnel_ui/layout.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/event.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/tooltip/tooltip.hpp"
#include "quarnel_ui/script/tooltip_unit/tint.hpp"
#include "quarnel_ui/script/tooltip_unit/tooltip_unit.hpp"
#include "quarnel_ui/widget.hpp"
#include "quarnel_ui/widget/kinds.hpp"
#include "quarnel_ui/script/model/slot_name.hpp"

namespace quarnel_ui::script::tooltip_unit {

namespace world_tooltip_detail {

// Used for the text of a dimmed minimap blip in place of the usual gold.
constexpr tooltip::Rgba dim_gold{0.6901961f, 0.5683968f, 0.0f, 1.0f};

// The world tooltip's bottom at the cursor: BOTTOM of the tooltip on UIParent's BOTTOMLEFT.
constexpr uint8_t point_bottom = 7;
constexpr uint8_t point_bottomleft = 6;

// Handles and script ids collected in one borrow, so that the callers can let the model go before
// they run Lua. The parent stays none, with id 0, unless it was asked for.
struct WorldFrames {
    widget::FrameHandle tooltip{};
    ids::ScriptId tooltip_id = 0;
    std::optional<widget::FrameHandle> parent;  // UIParent
    ids::ScriptId parent_id = 0;
};

// A name can still resolve to a handle whose frame is gone, so the liveness test is needed on top
// of the lookup.
std::optional<widget::FrameHandle> live_named(const model::Model& model, std::string_view name) {
    const std::optional<widget::FrameHandle> frame = model.arena.lookup(name);
    if (!frame || !model.arena.is_live(*frame)) return std::nullopt;
    return frame;
}

// GameTooltip (and UIParent when `with_parent`) with their script ids; none when one is missing.
std::optional<WorldFrames> find_world_frames(model::Model& model, bool with_parent) {
    const std::optional<widget::FrameHandle> tip = live_named(model, "GameTooltip");
    if (!tip) return std::nullopt;
    WorldFrames frames;
    frames.tooltip = *tip;
    // A missing UIParent fails the whole search. Callers that pass true therefore dereference the
    // parent without another check.
    if (with_parent) {
        frames.parent = live_named(model, "UIParent");
        if (!frames.parent) return std::nullopt;
        frames.parent_id = model.frame_id(*frames.parent);
    }
    frames.tooltip_id = model.frame_id(*tip);
    return frames;
}

// Null when the frame has no record, is of another kind or holds no tooltip state, so one null
// test covers all three.
const widget::kinds::TooltipState* tip_of(const model::Model& model, widget::FrameHandle frame) {
    const widget::Frame* record = model.arena.frame(frame);
    if (record == nullptr || record->kind != widget::FrameKind::GameTooltip) return nullptr;
    return std::get_if<widget::kinds::TooltipState>(&record->state);
}

// GameTooltip when it is a world-owned tooltip that is shown.
std::optional<widget::FrameHandle> shown_world_tooltip(const model::Model& model) {
    const std::optional<widget::FrameHandle> frame = live_named(model, "GameTooltip");
    if (!frame) return std::nullopt;
    const widget::kinds::TooltipState* tip = tip_of(model, *frame);
    // The record is read again without a null test because tip_of has just found it, and the model
    // stays borrowed in between.
    if (tip == nullptr || !tip->world_owned || !model.arena.frame(*frame)->shown) return std::nullopt;
    return frame;
}

bool same_anchor_bits(const layout::Anchor& a, const layout::Anchor& b) {
    return a.target == b.target && std::bit_cast<uint32_t>(a.x) == std::bit_cast<uint32_t>(b.x) &&
           std::bit_cast<uint32_t>(a.y) == std::bit_cast<uint32_t>(b.y) && a.point == b.point &&
           a.relative_point == b.relative_point;
}

// Gives the tooltip the single cursor anchor unless it already has exactly that one; a replaced
// list makes the next layout resolve a full one.
void pin_at_cursor(model::Model& model, widget::FrameHandle tooltip, ids::ScriptId parent_id, float x, float y) {
    // For x 100 and y 40 the tooltip's BOTTOM point is offset by 100 and 40 from UIParent's
    // BOTTOMLEFT corner.
    const layout::Anchor wanted{parent_id, x, y, point_bottom, point_bottomleft};
    layout::LayoutInput& input = model.layout_inputs[tooltip];
    // A cursor that has not moved leaves the layout epoch alone, so repeated calls with the same
    // position ask for no new layout. A list of two or more anchors is replaced even if its first
    // one matches.
    if (input.anchors.size() == 1 && same_anchor_bits(input.anchors.front(), wanted)) return;
    input.anchors = {wanted};
    model.give_up_naming();
    model.bump_layout_epoch();
}

void set_owner(model::Model& model, widget::FrameHandle tooltip, widget::FrameHandle owner) {
    if (auto tip = tooltip::tip_mut(model, tooltip)) (*tip)->owner = owner;
}

// Runs OnTooltipSetDefaultAnchor; its error is reported and the build goes on.
void run_default_anchor(UiScript& host, ids::ScriptId tooltip_id) {
    // The handler gets no arguments beyond its frame and may call any script function, so callers
    // must hold no model borrow here.
    if (Step fired = event::fire_widget_handler(host.lua(), tooltip_id, "OnTooltipSetDefaultAnchor",
                                                std::span<const types::ScriptValue>{});
        !fired)
        host.push_error(fired.error());
}

// Marks the filled tooltip world-owned, stops its fade and shows it.
Step finish_world_tooltip(lua_State* L, widget::FrameHandle tooltip) {
    {
        // A fade begun by world_tooltip_fade for the previous hover must not run on over the new
        // content. The borrow closes before the show, which works through the Lua state.
        model::ModelMut model = model::borrow_mut(L);
        set_world_owned(*model, tooltip);
        tooltip::cancel_fade(*model, tooltip);
    }
    return tooltip::show_or_hide_empty(L, tooltip);
}

// Pushes the tooltip's wrapper and runs `body` with its stack index, all in protected mode: a Lua
// error raised on the way (a failed allocation) comes back like the errors the steps return.
template <class Body>
std::expected<bool, LuaError> with_wrapper(lua_State* L, ids::ScriptId tooltip_id, Body&& body) {
    // Two kinds of failure meet here: a step's returned error travels in the result, while a
    // raised Lua error ends the protected body and comes back through the protect call. The latter
    // is checked first, since the result may then still hold its initial false.
    std::expected<bool, LuaError> result = false;
    const Step ran = protect(L, [&](lua_State* state) {
        if (Step wrapped = object::frame_wrapper(state, tooltip_id); !wrapped) {
            result = std::unexpected(wrapped.error());
            return;
        }
        // The wrapper was pushed last, so the stack top is its index.
        result = body(lua_gettop(state));
    });
    if (!ran) return std::unexpected(ran.error());
    return result;
}

// A plain false passes silently and only an error is added to the list, so the game side sees
// false for both.
bool report_outcome(UiScript& host, const std::expected<bool, LuaError>& outcome) {
    if (outcome) return *outcome;
    host.push_error(outcome.error());
    return false;
}

}  // namespace world_tooltip_detail

}  // namespace quarnel_ui::script::tooltip_unit

namespace quarnel_ui::script {

bool UiScript::world_tooltip_unit(std::string_view token) {
    using namespace tooltip_unit::world_tooltip_detail;
    lua_State* L = lua();
    std::optional<WorldFrames> frames;
    {
        // UIParent is not needed for a unit, because the tooltip is placed by its own
        // OnTooltipSetDefaultAnchor handler and never pinned here.
        model::ModelMut model = model_mut();
        frames = find_world_frames(*model, false);
    }
    if (!frames) return false;
    run_default_anchor(*this, frames->tooltip_id);
    const std::expected<bool, LuaError> outcome = with_wrapper(L, frames->tooltip_id, [&](int self) {
        return tooltip_unit::render_unit(L, self, token);
    });
    // When the token names no unit, render_unit has already cleared the tooltip. Leaving here
    // keeps it from being marked world-owned and sends no mouse-over event.
    if (!report_outcome(*this, outcome)) return false;
    {
        // render_unit has shown the tooltip already, so only the mark and the fade remain, and
        // finish_world_tooltip with its second show is not used.
        model::ModelMut model = model_mut();
        tooltip_unit::set_world_owned(*model, frames->tooltip);
        tooltip::cancel_fade(*model, frames->tooltip);
    }
    // Sent last and outside the borrow, so handlers find the tooltip filled and marked and may use
    // the model freely.
    tick::fire_event_into(L, "UPDATE_MOUSEOVER_UNIT", {});
    return true;
}

bool UiScript::world_tooltip_gameobject(std::string_view name,
                                        const std::vector<std::pair<std::string, tooltip_unit::TooltipTint>>& lines,
                                        std::optional<std::pair<float, float>> cursor) {
    using namespace tooltip_unit::world_tooltip_detail;
    lua_State* L = lua();
    std::optional<WorldFrames> frames;
    {
        model::ModelMut model = model_mut();
        // UIParent is required even when no cursor position is given, so without it this answers
        // false before anything changes.
        frames = find_world_frames(*model, true);
        // A cursor position makes UIParent the owner and pins the tooltip; without one the default
        // anchor handler decides the place. Exactly one of the two runs, so the handler cannot
        // undo the pin.
        if (frames && cursor) {
            set_owner(*model, frames->tooltip, *frames->parent);
            pin_at_cursor(*model, frames->tooltip, frames->parent_id, cursor->first, cursor->second);
        }
    }
    if (!frames) return false;
    if (!cursor) run_default_anchor(*this, frames->tooltip_id);
    // The stack index is ignored because append_line_to takes the frame handle; the wrapper call
    // still supplies the protected mode.
    const std::expected<bool, LuaError> outcome = with_wrapper(L, frames->tooltip_id, [&](int) -> std::expected<bool, LuaError> {
        // The borrow is a temporary that ends with this statement, before fire_cleared runs
        // handlers.
        tooltip::clear_content(*model_mut(), frames->tooltip);
        if (Step cleared = tooltip::fire_cleared(L, frames->tooltip); !cleared) return std::unexpected(cleared.error());
        if (Step added = tooltip::append_line_to(L, frames->tooltip, {std::string(name), tooltip::kGold}, std::nullopt, false);
            !added)
            return std::unexpected(added.error());
        // The extra lines keep the order of the list and follow the name, each coloured by its own
        // tint. The first failure stops the build, before the tooltip is marked or shown.
        for (const auto& [text, tint] : lines)
            if (Step added = tooltip::append_line_to(L, frames->tooltip, {text, tooltip_unit::tint_color(tint)}, std::nullopt,
                                                     false);
                !added)
                return std::unexpected(added.error());
        if (Step shown = finish_world_tooltip(L, frames->tooltip); !shown) return std::unexpected(shown.error());
        return true;
    });
    return report_outcome(*this, outcome);
}

bool UiScript::minimap_tooltip(std::string_view text, float x, float y, bool dimmed) {
    using namespace tooltip_unit::world_tooltip_detail;
    lua_State* L = lua();
    std::optional<WorldFrames> frames;
    {
        model::ModelMut model = model_mut();
        frames = find_world_frames(*model, true);
    }
    if (!frames) return false;
    const std::expected<bool, LuaError> outcome = with_wrapper(L, frames->tooltip_id, [&](int) -> std::expected<bool, LuaError> {
        {
            // Clearing and pinning share one borrow, closed before any handler runs. Unlike the
            // game-object tooltip, a blip always has a position, so the default anchor handler is
            // not run and the owner is not set here.
            model::ModelMut model = model_mut();
            tooltip::clear_content(*model, frames->tooltip);
            pin_at_cursor(*model, frames->tooltip, frames->parent_id, x, y);
        }
        if (Step cleared = tooltip::fire_cleared(L, frames->tooltip); !cleared) return std::unexpected(cleared.error());
        const tooltip::LineCell line{std::string(text), dimmed ? dim_gold : tooltip::kGold};
        if (Step added = tooltip::append_line_to(L, frames->tooltip, line, std::nullopt, false); !added)
            return std::unexpected(added.error());
        if (Step shown = finish_world_tooltip(L, frames->tooltip); !shown) return std::unexpected(shown.error());
        return true;
    });
    return report_outcome(*this, outcome);
}

// A tooltip that is fading still counts as up, since the test looks at the shown flag and the
// world mark but not at the fade.
bool UiScript::world_tooltip_up() {
    const model::ModelRef model = model::host_borrow(lua());
    return tooltip_unit::world_tooltip_detail::shown_world_tooltip(*model).has_value();
}

void UiScript::world_tooltip_fade() {
    model::ModelMut model = model_mut();
    const std::optional<widget::FrameHandle> frame = tooltip_unit::world_tooltip_detail::shown_world_tooltip(*model);
    if (!frame) return;
    auto tip = tooltip::tip_mut(*model, *frame);
    // Only the first call sets the start time. If the hover ends at time 10 and this is called
    // again at 10.5, the start stays 10; otherwise repeated calls would keep pushing the fade
    // back.
    if (tip && !(*tip)->fade_started) (*tip)->fade_started = model->now;
}

void UiScript::world_tooltip_move(float x, float y) {
    using namespace tooltip_unit::world_tooltip_detail;
    model::ModelMut model = model_mut();
    const std::optional<widget::FrameHandle> frame = shown_world_tooltip(*model);
    const std::optional<widget::FrameHandle> parent = live_named(*model, "UIParent");
    // A tooltip that is hidden or not world-owned stays where it is, so a cursor move cannot drag
    // one that a script has placed.
    if (!frame || !parent) return;
    const ids::ScriptId parent_id = model->frame_id(*parent);
    pin_at_cursor(*model, *frame, parent_id, x, y);
}

}  // namespace quarnel_ui::script
