/*
 * Implements the anchor methods that scripts call on frames, working on each frame's ordered
 * anchor list in layout_inputs. The setters read the arguments first, then borrow the model for
 * writing in an inner block, and raise a resolution error only once that block has closed. The
 * getters copy what they need out of a borrow before they push results. Layout hears of a change
 * in one of three ways: a plain touch, a retarget with the old and new target ids, or a new layout
 * epoch. Setting what is already there reports nothing.
 */
#include "quarnel_ui/script/object/anchor_methods.hpp"

#include <lua.hpp>

#include <bit>
#include <cstddef>
#include <string>
#include <utility>

#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/object/anchor_args.hpp"

namespace quarnel_ui::script::object {

namespace {

// A frame's ladder context: its global name, and (only `with_base`, for arguments that give a name
// to look up) the parent token base of its own parent. Takes the model for reading for its own step.
LadderContext frame_ladder_context_for(lua_State* L, widget::FrameHandle frame, bool with_base) {
    const auto model = model::borrow(L);
    LadderContext context;
    const widget::Frame* record = model->arena.frame(frame);
    // A frame without a record or a name still gets usable messages, such as
    // "<unnamed>:SetPoint(): Unknown region point".
    context.display_name = (record && record->name) ? *record->name : std::string("<unnamed>");
    if (with_base) context.base = frame_parent_token_base(*model, frame);
    return context;
}

}  // namespace

}  // namespace quarnel_ui::script::object

namespace quarnel_ui::script::object::anchor_methods {

namespace anchor_methods_detail {

// Offsets compare bit for bit: -0 differs from 0, and a NaN offset set again is unchanged.
bool same_anchor(const layout::Anchor& a, const layout::Anchor& b) {
    return a.target == b.target && std::bit_cast<uint32_t>(a.x) == std::bit_cast<uint32_t>(b.x) &&
           std::bit_cast<uint32_t>(a.y) == std::bit_cast<uint32_t>(b.y) && a.point == b.point &&
           a.relative_point == b.relative_point;
}

size_t count_point(std::span<const layout::Anchor> anchors, uint8_t point) {
    size_t count = 0;
    for (const auto& anchor : anchors) count += anchor.point == point ? 1 : 0;
    return count;
}

int argument_count_after_self(lua_State* L) {
    // Slot 1 is the receiver, so a stack of 4 slots holds 3 arguments. An empty stack gives 0
    // rather than -1.
    const int top = lua_gettop(L);
    return top > 1 ? top - 1 : 0;
}

void push_nils(lua_State* L, int count) {
    for (int i = 0; i < count; ++i) lua_pushnil(L);
}

}  // namespace anchor_methods_detail

// Tells whether setting `added` changes which objects the list points at, and must be asked before
// place_anchor edits the list. With TOP held on target 7, new offsets on 7 are not structural,
// while target 9 is. A point not yet held, or held twice, is structural too, since the number of
// entries changes.
bool anchor_retarget_is_structural(std::span<const layout::Anchor> anchors, const layout::Anchor& added) {
    const layout::Anchor* holder = nullptr;
    for (const auto& anchor : anchors) {
        if (anchor.point != added.point) continue;
        if (holder) return true;  // held twice
        holder = &anchor;
    }
    return holder == nullptr || holder->target != added.target;
}

// Gives one id per anchor in list order and keeps repeats: two corners on object 7 give 7, 7.
std::vector<ids::ScriptId> target_ids(std::span<const layout::Anchor> anchors) {
    std::vector<ids::ScriptId> ids;
    ids.reserve(anchors.size());
    for (const auto& anchor : anchors) ids.push_back(anchor.target);
    return ids;
}

// The new anchor goes to the back even when its point was already held, so the order is that of
// the last setting, and GetPoint shows it. Setting TOP again in the list TOP, LEFT therefore gives
// LEFT, TOP and returns true. Only an identical anchor that is already last, and alone on its
// point, counts as no change.
bool place_anchor(std::vector<layout::Anchor>& anchors, const layout::Anchor& added) {
    if (!anchors.empty() && anchor_methods_detail::same_anchor(anchors.back(), added) &&
        anchor_methods_detail::count_point(anchors, added.point) == 1) {
        return false;
    }
    std::erase_if(anchors, [&](const layout::Anchor& anchor) { return anchor.point == added.point; });
    anchors.push_back(added);
    return true;
}

bool cover_target(std::vector<layout::Anchor>& anchors, ids::ScriptId target) {
    const layout::Anchor top_left{target, 0, 0, layout::point::TopLeft, layout::point::TopLeft};
    const layout::Anchor bottom_right{target, 0, 0, layout::point::BottomRight, layout::point::BottomRight};
    // The comparison depends on order: the same two corners stored the other way round are
    // rewritten and count as a change.
    if (anchors.size() == 2 && anchor_methods_detail::same_anchor(anchors[0], top_left) &&
        anchor_methods_detail::same_anchor(anchors[1], bottom_right)) {
        return false;
    }
    anchors = {top_left, bottom_right};
    return true;
}

namespace anchor_methods_detail {

// The receiver: a non-table is the binding's conversion error, then the frame handle's errors.
widget::FrameHandle self_frame(lua_State* L) { return check_frame(L, 1); }

// The frame's own id and its parent's (0 without a live parent), handing out ids on first sight.
std::pair<ids::ScriptId, ids::ScriptId> own_and_parent_ids(model::Model& model, widget::FrameHandle frame) {
    // Looking up an id may create it, which needs a mutable model, so the setters call this inside
    // their write borrow.
    const ids::ScriptId own = model.frame_id(frame);
    const widget::Frame* record = model.arena.frame(frame);
    const ids::ScriptId parent = (record && record->parent) ? model.frame_id(*record->parent) : 0;
    return {own, parent};
}

}  // namespace anchor_methods_detail

size_t point_position(lua_State* L, std::string_view method_usage) {
    if (lua_isnoneornil(L, 2)) return 0;
    auto index = binding_abi::integer64_arg(L, 2, method_usage);
    if (!index) raise(L, index.error());
    // Turns the script's position, counted from 1, into an index: 3 gives 2, while 1, 0 and
    // negative numbers give 0, the first anchor. The line relies on raise not returning, as it
    // reads the value without another test.
    return *index > 1 ? size_t(*index - 1) : 0;
}

int frame_set_point(lua_State* L) { return frame_set_point_of(L, anchor_methods_detail::self_frame(L)); }

// Takes the frame from the caller but still reads the arguments from slot 2 on, so slot 1 must
// hold a receiver even when it was checked elsewhere.
int frame_set_point_of(lua_State* L, widget::FrameHandle frame) {
    // Only a relative object given by name is looked up with the base.
    const LadderContext context = frame_ladder_context_for(L, frame, lua_type(L, 3) == LUA_TSTRING);
    auto parsed = anchor_args::parse_set_point(L, {2, anchor_methods_detail::argument_count_after_self(L)},
                                               context.display_name, context.base);
    // No borrow is held yet, so a parse error can be raised on the spot.
    if (!parsed) raise(L, parsed.error());

    // raise leaves the function, so a resolution error is carried out of the block and raised
    // after the write borrow has ended.
    std::optional<LuaError> failure;
    {
        auto model = model::borrow_mut(L);
        const auto [own, parent] = anchor_methods_detail::own_and_parent_ids(*model, frame);
        auto target = anchor_args::resolve_rel_target(*model, parsed->relative_to, context.display_name, "SetPoint",
                                                      own, parent);
        if (!target) {
            failure = std::move(target.error());
        } else {
            // The list is reached only once the target has resolved, so a failed call leaves the
            // frame's anchors as they were.
            const layout::Anchor added{*target, parsed->x, parsed->y, parsed->point, parsed->relative_point};
            auto& anchors = model->layout_inputs[frame].anchors;
            // Both the test and the old ids have to be taken here, because place_anchor overwrites
            // the list they describe.
            const bool structural = anchor_retarget_is_structural(anchors, added);
            std::vector<ids::ScriptId> old_ids;
            if (structural) old_ids = target_ids(anchors);
            if (place_anchor(anchors, added)) {
                if (structural) {
                    // The retarget needs both lists: adding a LEFT anchor on 9 to a TOP anchor on
                    // 7 passes 7 as the old ids and 7, 9 as the new.
                    const auto new_ids = target_ids(anchors);
                    model->touch_layout_retarget_frame(frame, old_ids, new_ids);
                } else {
                    model->touch_layout_frame(frame);
                }
            }
        }
    }
    if (failure) raise(L, *failure);
    return 0;
}

int frame_set_all_points(lua_State* L) {
    const widget::FrameHandle frame = anchor_methods_detail::self_frame(L);
    // Only a relative object given by text (a string or a number) is looked up with the base.
    const LadderContext context = frame_ladder_context_for(L, frame, lua_gettop(L) >= 2 && lua_isstring(L, 2));
    const auto relative_to = anchor_args::parse_set_all_points(
        L, lua_gettop(L) >= 2 ? std::optional<int>(2) : std::nullopt, context.base);

    std::optional<LuaError> failure;
    {
        auto model = model::borrow_mut(L);
        const auto [own, parent] = anchor_methods_detail::own_and_parent_ids(*model, frame);
        auto target =
            anchor_args::resolve_rel_target(*model, relative_to, context.display_name, "SetAllPoints", own, parent);
        if (!target) {
            // The condition itself rewrites the list. A frame that already covers the target gives
            // false, and the layout epoch stays as it is.
            failure = std::move(target.error());
        } else if (cover_target(model->layout_inputs[frame].anchors, *target)) {
            // Covering replaces the whole list: the incremental layout cannot follow that cheaply.
            model->give_up_naming();
            model->bump_layout_epoch();
        }
    }
    if (failure) raise(L, *failure);
    return 0;
}

int frame_clear_all_points(lua_State* L) {
    const widget::FrameHandle frame = anchor_methods_detail::self_frame(L);
    auto model = model::borrow_mut(L);
    // A frame with no entry or an empty list returns here, so clearing twice reports only one
    // change.
    const auto input = model->layout_inputs.find(frame);
    if (input == model->layout_inputs.end() || input->second.anchors.empty()) return 0;
    // The ids are copied before clear(), which would leave nothing to tell layout which targets
    // were dropped.
    const auto old_ids = target_ids(input->second.anchors);
    input->second.anchors.clear();
    model->touch_layout_retarget_frame(frame, old_ids, {});
    return 0;
}

int frame_get_point(lua_State* L) {
    const widget::FrameHandle frame = anchor_methods_detail::self_frame(L);
    // Read before the borrow below, because a bad argument raises from inside this call.
    const size_t position = point_position(L, "bad argument #1 to 'GetPoint' (number expected)");
    std::optional<layout::Anchor> anchor;
    {
        const auto model = model::borrow(L);
        const auto input = model->layout_inputs.find(frame);
        if (input != model->layout_inputs.end() && position < input->second.anchors.size()) {
            // The anchor is copied out, so it stays usable after the borrow ends and the wrapper
            // is fetched by id.
            anchor = input->second.anchors[position];
        }
    }
    if (!anchor) {
        // A position past the end, or a frame without anchors, still returns five values, all nil.
        anchor_methods_detail::push_nils(L, 5);
        return 5;
    }
    const std::string_view point = point_name(anchor->point);
    lua_pushlstring(L, point.data(), point.size());
    // Target 0 reads back as nil, matching the nil that SetPoint resolves to 0. An omitted object
    // on a frame without a live parent is stored as 0 and so reads the same. Either branch must
    // leave one value, or the five results would shift.
    if (anchor->target == 0) {
        lua_pushnil(L);
    } else if (auto pushed = frame_wrapper(L, anchor->target); !pushed) {
        raise(L, pushed.error());
    }
    const std::string_view relative_point = point_name(anchor->relative_point);
    lua_pushlstring(L, relative_point.data(), relative_point.size());
    lua_pushnumber(L, lua_Number(anchor->x));
    lua_pushnumber(L, lua_Number(anchor->y));
    return 5;
}

int frame_get_num_points(lua_State* L) {
    const widget::FrameHandle frame = anchor_methods_detail::self_frame(L);
    size_t count = 0;
    {
        const auto model = model::borrow(L);
        const auto input = model->layout_inputs.find(frame);
        // A frame that has no layout entry reports 0 and does not gain one by being asked.
        if (input != model->layout_inputs.end()) count = input->second.anchors.size();
    }
    lua_pushinteger(L, lua_Integer(count));
    return 1;
}

}  // namespace quarnel_ui::script::object::anchor_methods
