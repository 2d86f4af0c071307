#include "quarnel_ui/script/region/layout.hpp"

#include <lua.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/object/anchor_args.hpp"
#include "quarnel_ui/script/object/layout_methods.hpp"
#include "quarnel_ui/script/object/shared_methods.hpp"
#include "quarnel_ui/script/region.hpp"

namespace quarnel_ui::script::region {

namespace region_anchor_detail {

widget::RegionHandle self_region(lua_State* L, int self) {
    auto region = region_handle_of(L, self);
    if (!region) object::raise(L, region.error());
    return *region;
}

std::optional<widget::FrameHandle> live_owner(const model::Model& model, widget::RegionHandle region) {
    const widget::Region* record = model.arena.region(region);
    if (!record) return std::nullopt;
    return record->owner;
}

// The owning frame's id when the region lives, else 0: what an omitted relative object means.
ids::ScriptId owner_id(model::Model& model, widget::RegionHandle region) {
    const auto owner = live_owner(model, region);
    return owner ? model.frame_id(*owner) : 0;
}

// The anchor list both implicit anchorings write into, when the region lives and has none yet.
std::vector<layout::Anchor>* empty_anchor_list(model::Model& model, widget::RegionHandle region) {
    if (!model.arena.is_live(region)) return nullptr;
    auto& anchors = model.region_data[region].anchors;
    return anchors.empty() ? &anchors : nullptr;
}

uint8_t justified_point(const types::RegionData& data) {
    switch (data.justify.horizontal) {
        case justify::Horizontal::Left: return layout::point::Left;
        case justify::Horizontal::Right: return layout::point::Right;
        default: return layout::point::Center;
    }
}

int argument_count_after_self(lua_State* L) {
    const int top = lua_gettop(L);
    return top > 1 ? top - 1 : 0;
}

// A region's display name is found by a walk over every region name (nothing indexes names by
// region), and the anchor calls need it only in their failure messages. While the arguments give
// no name to look up (the only way parsing runs Lua that could name regions), the messages are
// built with this stand-in and the name is put in when one is reported. It is short enough for a
// string to hold without allocating.
constexpr std::string_view pending_display_name = "\x1f<pending>\x1f";

std::string display_name(model::Model& model, widget::RegionHandle region) {
    return region_name_of(model, model.region_id(region)).value_or("<unnamed>");
}

// The ladder context, with the stand-in for the name unless `eager`. Without a name to look up no
// "$parent" base is read either, so none is found.
object::LadderContext ladder_context(lua_State* L, widget::RegionHandle region, bool eager) {
    if (eager) return region_ladder_context(L, region);
    auto model = model::borrow_mut(L);
    (void)model->region_id(region);  // the region gets its id as the eager context gives it
    return {std::string(pending_display_name), std::nullopt};
}

// The failure with the display name in place of the stand-in; the stand-in always leads any text
// an argument brought in, so its first occurrence is the one to replace.
LuaError named_failure(model::Model& model, widget::RegionHandle region, LuaError error) {
    if (const auto at = error.message.find(pending_display_name); at != std::string::npos)
        error.message.replace(at, pending_display_name.size(), display_name(model, region));
    return error;
}

// Whether the argument may name an object to look up: a string, or for SetAllPoints a number.
bool names_by_text(lua_State* L, int index) { return index <= lua_gettop(L) && lua_isstring(L, index) != 0; }

}  // namespace region_anchor_detail

object::LadderContext region_ladder_context(lua_State* L, widget::RegionHandle region) {
    auto model = model::borrow_mut(L);
    object::LadderContext context{region_anchor_detail::display_name(*model, region), std::nullopt};
    context.base = object::parent_token_base(*model, region_anchor_detail::live_owner(*model, region));
    return context;
}

namespace region_anchor_detail {

// SetPoint on a resolved region, its arguments `count` values from `first`.
void set_point_on(lua_State* L, widget::RegionHandle region, int first, int count);

}  // namespace region_anchor_detail

void region_set_point(lua_State* L, int self, int first, int count) {
    region_anchor_detail::set_point_on(L, region_anchor_detail::self_region(L, self), first, count);
}

void region_anchor_detail::set_point_on(lua_State* L, widget::RegionHandle region, int first, int count) {
    using namespace region_anchor_detail;
    const object::LadderContext context = ladder_context(L, region, count >= 2 && names_by_text(L, first + 1));
    auto parsed = object::anchor_args::parse_set_point(L, {first, count}, context.display_name, context.base);
    if (!parsed) {
        LuaError failure = [&] {
            auto model = model::borrow_mut(L);
            return named_failure(*model, region, std::move(parsed.error()));
        }();
        object::raise(L, failure);
    }

    std::optional<LuaError> failure;
    {
        auto model = model::borrow_mut(L);
        const ids::ScriptId own = model->region_id(region);
        const ids::ScriptId parent = region_anchor_detail::owner_id(*model, region);
        auto target = object::anchor_args::resolve_rel_target(*model, parsed->relative_to, context.display_name,
                                                              "SetPoint", own, parent);
        if (!target) {
            failure = named_failure(*model, region, std::move(target.error()));
        } else {
            const layout::Anchor added{*target, parsed->x, parsed->y, parsed->point, parsed->relative_point};
            auto& anchors = model->region_data[region].anchors;
            const bool structural = object::anchor_methods::anchor_retarget_is_structural(anchors, added);
            std::vector<ids::ScriptId> old_ids;
            if (structural) old_ids = object::anchor_methods::target_ids(anchors);
            if (object::anchor_methods::place_anchor(anchors, added)) {
                if (structural) {
                    const auto new_ids = object::anchor_methods::target_ids(anchors);
                    model->touch_layout_retarget_region(region, old_ids, new_ids);
                } else {
                    model->touch_layout_region(region);
                }
            }
        }
    }
    if (failure) object::raise(L, *failure);
}

void implicit_creation_anchor(model::Model& model, widget::RegionHandle region) {
    const widget::Region* record = model.arena.region(region);
    if (!record) return;
    const uint8_t region_kind = record->kind;
    const ids::ScriptId parent = model.frame_id(record->owner);
    auto* anchors = region_anchor_detail::empty_anchor_list(model, region);
    if (!anchors) return;  // anchors the element set itself win
    if (region_kind == kind::texture) {
        *anchors = {
            {parent, 0, 0, layout::point::TopLeft, layout::point::TopLeft},
            {parent, 0, 0, layout::point::BottomRight, layout::point::BottomRight},
        };
    } else if (region_kind == kind::font_string) {
        const uint8_t point = region_anchor_detail::justified_point(model.region_data[region]);
        *anchors = {{parent, 0, 0, point, point}};
    } else {
        return;  // a title region is placed by its frame's move handling, never implicitly
    }
    model.give_up_naming();
    model.bump_layout_epoch();
}

void implicit_creation_anchor_lua(lua_State* L, int self) {
    // The receiver is resolved under the borrow that anchors it; a receiver that does not resolve
    // raises what resolving it says.
    if (const auto id = object::decode_id(L, self)) {
        auto model = model::borrow_mut(L);
        if (const auto region = model->regions_by_id.get(*id)) {
            implicit_creation_anchor(*model, *region);
            return;
        }
    }
    (void)region_anchor_detail::self_region(L, self);
}

void anchor_unanchored_at(model::Model& model, widget::RegionHandle region, uint8_t point) {
    const widget::Region* record = model.arena.region(region);
    if (!record) return;
    const ids::ScriptId parent = model.frame_id(record->owner);
    auto* anchors = region_anchor_detail::empty_anchor_list(model, region);
    if (!anchors) return;
    *anchors = {{parent, 0, 0, point, point}};
    model.give_up_naming();
    model.bump_layout_epoch();
}

}  // namespace quarnel_ui::script::region

namespace quarnel_ui::script::region::region_layout {

int set_point(lua_State* L) {
    region_set_point(L, 1, 2, region_anchor_detail::argument_count_after_self(L));
    return 0;
}

int set_point_of(lua_State* L, widget::RegionHandle region) {
    region_anchor_detail::set_point_on(L, region, 2, region_anchor_detail::argument_count_after_self(L));
    return 0;
}

int set_all_points(lua_State* L) { return set_all_points_of(L, region_anchor_detail::self_region(L, 1)); }

int set_all_points_of(lua_State* L, widget::RegionHandle region) {
    const object::LadderContext context =
        region_anchor_detail::ladder_context(L, region, region_anchor_detail::names_by_text(L, 2));
    const auto relative_to = object::anchor_args::parse_set_all_points(
        L, lua_gettop(L) >= 2 ? std::optional<int>(2) : std::nullopt, context.base);

    std::optional<LuaError> failure;
    {
        auto model = model::borrow_mut(L);
        const ids::ScriptId own = model->region_id(region);
        const ids::ScriptId parent = region_anchor_detail::owner_id(*model, region);
        auto target = object::anchor_args::resolve_rel_target(*model, relative_to, context.display_name,
                                                              "SetAllPoints", own, parent);
        if (!target) {
            failure = region_anchor_detail::named_failure(*model, region, std::move(target.error()));
        } else if (object::anchor_methods::cover_target(model->region_data[region].anchors, *target)) {
            model->give_up_naming();
            model->bump_layout_epoch();
        }
    }
    if (failure) object::raise(L, *failure);
    return 0;
}

int clear_all_points(lua_State* L) {
    const widget::RegionHandle region = region_anchor_detail::self_region(L, 1);
    auto model = model::borrow_mut(L);
    auto& anchors = model->region_data[region].anchors;
    if (anchors.empty()) return 0;
    const auto old_ids = object::anchor_methods::target_ids(anchors);
    anchors.clear();
    model->touch_layout_retarget_region(region, old_ids, {});
    return 0;
}

int get_point(lua_State* L) {
    const widget::RegionHandle region = region_anchor_detail::self_region(L, 1);
    const size_t position =
        object::anchor_methods::point_position(L, "bad argument #1 to 'GetPoint' (number expected)");
    std::optional<layout::Anchor> anchor;
    {
        const auto model = model::borrow(L);
        const auto data = model->region_data.find(region);
        if (data != model->region_data.end() && position < data->second.anchors.size()) {
            anchor = data->second.anchors[position];
        }
    }
    if (!anchor) {
        for (int i = 0; i < 5; ++i) lua_pushnil(L);
        return 5;
    }
    const std::string_view point = object::point_name(anchor->point);
    lua_pushlstring(L, point.data(), point.size());
    if (anchor->target == 0) {
        lua_pushnil(L);
    } else {
        bool is_frame = false;
        {
            const auto model = model::borrow(L);
            is_frame = model->frames_by_id.get(anchor->target).has_value();
        }
        auto pushed = is_frame ? object::frame_wrapper(L, anchor->target) : region_wrapper(L, anchor->target);
        if (!pushed) object::raise(L, pushed.error());
    }
    const std::string_view relative_point = object::point_name(anchor->relative_point);
    lua_pushlstring(L, relative_point.data(), relative_point.size());
    lua_pushnumber(L, lua_Number(anchor->x));
    lua_pushnumber(L, lua_Number(anchor->y));
    return 5;
}

int get_num_points(lua_State* L) {
    const widget::RegionHandle region = region_anchor_detail::self_region(L, 1);
    size_t count = 0;
    {
        const auto model = model::borrow(L);
        const auto data = model->region_data.find(region);
        if (data != model->region_data.end()) count = data->second.anchors.size();
    }
    lua_pushinteger(L, lua_Integer(count));
    return 1;
}

Step install(lua_State* L, int region_methods) {
    if (auto sizes = object::layout_methods::install_region_sizes(L, region_methods); !sizes) return sizes;
    using region_map::Side;
    struct Entry {
        std::string_view name;
        lua_CFunction body;
        region_map::RegionArmBody resolved = nullptr;
    };
    static constexpr Entry kAnchorMethods[] = {
        {"SetPoint", set_point, set_point_of},
        {"ClearAllPoints", clear_all_points},
        {"SetAllPoints", set_all_points, set_all_points_of},
        {"GetNumPoints", get_num_points},
        {"GetPoint", get_point},
    };
    for (const auto& entry : kAnchorMethods) {
        auto set = region_map::set_shared(L, region_methods, entry.name, entry.body, entry.resolved);
        if (!set) return set;
    }
    return {};
}

}  // namespace quarnel_ui::script::region::region_layout
