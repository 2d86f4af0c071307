// A frame's place in the frame tree as scripts read and change it: its parent, its children and
// the regions it owns.
#include "quarnel_ui/script/object/parents.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <lua.hpp>

#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/event.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/object/frame_state.hpp"
#include "quarnel_ui/script/region.hpp"
#include "quarnel_ui/widget.hpp"

namespace quarnel_ui::script::object {

namespace parents_detail {

// The name is copied, so it can be used after the borrow has ended. A dead frame reads as
// "<unnamed>" as well.
std::string frame_display_name(const model::Model& model, widget::FrameHandle frame) {
    const widget::Frame* record = model.arena.frame(frame);
    return record && record->name ? *record->name : std::string("<unnamed>");
}

// Makes room for `count` results and the working room of the calls that push them, or raises a
// clear error rather than overrunning the stack.
void reserve_results(lua_State* L, size_t count) {
    // The limit is tested before the cast, so the count fits an int; one million passes, one more
    // does not.
    if (count > 1'000'000 || !lua_checkstack(L, int(count) + LUA_MINSTACK)) {
        raise(L, fmt::format("too many results ({})", count));
    }
}

// What SetParent found its new parent to be.
struct ParentChoice {
    // Both empty means no parent, as asked for with nil. When an error is set it decides, even if
    // a parent was found, as happens for a loop.
    std::optional<widget::FrameHandle> parent;
    std::optional<std::string> error;
};

}  // namespace parents_detail

namespace frame_state {

// Hands back ids rather than wrappers, so the borrow is over before the caller builds anything in
// Lua. A dead frame gives an empty list, as does one without children.
std::vector<ids::ScriptId> children_of(lua_State* L, widget::FrameHandle frame) {
    std::vector<ids::ScriptId> ids;
    model::ModelMut model = model::borrow_mut(L);
    const widget::Frame* record = model->arena.frame(frame);
    if (!record) return ids;
    // Copied so that the loop does not read the record while frame_id works on the same model.
    const std::vector<widget::FrameHandle> children = record->children;
    ids.reserve(children.size());
    for (const widget::FrameHandle child : children) {
        if (model->arena.is_live(child)) ids.push_back(model->frame_id(child));
    }
    return ids;
}

std::vector<ids::ScriptId> regions_of(lua_State* L, widget::FrameHandle frame) {
    std::vector<ids::ScriptId> ids;
    model::ModelMut model = model::borrow_mut(L);
    const widget::Frame* record = model->arena.frame(frame);
    if (!record) return ids;
    const std::vector<widget::RegionHandle> regions = record->regions;
    const std::optional<widget::RegionHandle> title = record->title_region;
    for (const widget::RegionHandle region : regions) {
        // The title region is left out of the list, and so are dead and detached ones: of T, A and
        // B, with T the title and B detached, only A is returned.
        if (title && *title == region) continue;
        const widget::Region* data = model->arena.region(region);
        if (!data || data->detached) continue;
        ids.push_back(model->region_id(region));
    }
    return ids;
}

}  // namespace frame_state

namespace parents {

int get_parent(lua_State* L) { return get_parent_of(L, check_frame(L, 1)); }

int get_parent_of(lua_State* L, widget::FrameHandle frame) {
    std::optional<ids::ScriptId> id;
    {
        model::ModelMut model = model::borrow_mut(L);
        const widget::Frame* record = model->arena.frame(frame);
        // A parent that has died is reported as nil, like having none.
        if (record && record->parent && model->arena.is_live(*record->parent)) id = model->frame_id(*record->parent);
    }
    if (!id) {
        lua_pushnil(L);
        return 1;
    }
    value_or_raise(L, frame_wrapper(L, *id));
    return 1;
}

int get_children(lua_State* L) {
    const widget::FrameHandle frame = check_frame(L, 1);
    const std::vector<ids::ScriptId> ids = frame_state::children_of(L, frame);
    // Remembered so that a wrapper failing halfway can drop the ones already pushed before the
    // error is raised. A frame without children returns no values at all, not nil.
    const int base = lua_gettop(L);
    parents_detail::reserve_results(L, ids.size());
    for (const ids::ScriptId id : ids) {
        if (Step made = frame_wrapper(L, id); !made) {
            lua_settop(L, base);
            raise(L, made.error());
        }
    }
    return int(ids.size());
}

int get_num_children(lua_State* L) {
    const widget::FrameHandle frame = check_frame(L, 1);
    // Counts the very list GetChildren returns, so the two agree on which children are left out.
    lua_pushnumber(L, double(frame_state::children_of(L, frame).size()));
    return 1;
}

int get_regions(lua_State* L) {
    const widget::FrameHandle frame = check_frame(L, 1);
    const std::vector<ids::ScriptId> ids = frame_state::regions_of(L, frame);
    const int base = lua_gettop(L);
    parents_detail::reserve_results(L, ids.size());
    for (const ids::ScriptId id : ids) {
        if (Step made = region::region_wrapper(L, id); !made) {
            lua_settop(L, base);
            raise(L, made.error());
        }
    }
    return int(ids.size());
}

int get_num_regions(lua_State* L) {
    const widget::FrameHandle frame = check_frame(L, 1);
    lua_pushnumber(L, double(frame_state::regions_of(L, frame).size()));
    return 1;
}

// Works in phases: read the arguments, choose and check the parent under a shared borrow, hide the
// frame in its old place, run the hide handlers, check again, then move it and run the show
// handlers. No borrow is held while handlers run, since the methods they call borrow the model
// themselves.
int set_parent(lua_State* L) {
    using parents_detail::ParentChoice;
    if (lua_type(L, 1) != LUA_TTABLE) raise(L, "expected a frame");
    const widget::FrameHandle frame = value_or_raise(L, frame_handle_of(L, 1));
    const std::string name = parents_detail::frame_display_name(*model::borrow(L), frame);

    // A name is looked up before the model is taken: reading a global can run script code.
    const int type = lua_gettop(L) >= 2 ? lua_type(L, 2) : LUA_TNONE;
    std::optional<NamedTarget> named;
    if (type == LUA_TSTRING) {
        size_t length = 0;
        const char* bytes = lua_tolstring(L, 2, &length);
        const std::string_view text(bytes, length);
        // Set for every string, readable or not, which is what lets the string case below
        // dereference it without a test.
        named = binding_abi::is_utf8(text) ? prefetch_named_target(L, text, std::nullopt) : NamedTarget::unreadable();
    }
    std::optional<ids::ScriptId> table_id;
    if (type == LUA_TTABLE) {
        // A table that does not decode leaves the id empty and ends as not found, rather than
        // raising the decoder's error.
        if (auto id = decode_id(L, 2)) table_id = *id;
    }

    const auto not_found = [&](std::string_view text) {
        return fmt::format("{}:SetParent(): Couldn't find region named '{}'", name, text);
    };
    const auto loop_error = [&](const model::Model& model, std::optional<widget::FrameHandle> parent) -> std::optional<std::string> {
        if (!parent || !model.arena.is_live(*parent)) return std::nullopt;
        // In a chain where A holds B and B holds C, moving A under C is refused because A is an
        // ancestor of C, and so is moving A under itself. Moving C under A is fine.
        if (*parent != frame && !model.arena.is_ancestor(frame, *parent)) return std::nullopt;
        return fmt::format("{}:SetParent(): Would create a loop parenting to {}", name,
                           parents_detail::frame_display_name(model, *parent));
    };

    const ParentChoice choice = [&] {
        const model::ModelRef model = model::borrow(L);
        ParentChoice out;
        if (type == LUA_TNIL) return out;
        if (type == LUA_TTABLE) {
            if (table_id) {
                if (auto handle = model->frames_by_id.get(*table_id)) out.parent = *handle;
            }
            if (!out.parent) out.error = not_found("");
        } else if (type == LUA_TSTRING) {
            if (named->table && named->table->identity) {
                if (auto handle = model->frames_by_id.get(*named->table->identity)) out.parent = *handle;
            }
            if (!out.parent) out.error = not_found(named->name);
        } else {
            out.error = not_found("");
        }
        if (!out.error) out.error = loop_error(*model, out.parent);
        return out;
    }();
    if (choice.error) raise(L, *choice.error);

    // The frame leaves its old place: it and its visible descendants hide while still under the
    // old parent.
    std::optional<widget::ChangeList> hidden;
    {
        const model::ModelMut model = model::borrow_mut(L);
        hidden = model->arena.reparent_begin(frame, choice.parent);
    }
    // An absent list ends the call here without an error. An empty one only means that no handler
    // has to run, and the move goes on.
    if (!hidden) return 0;
    if (!hidden->empty()) event::fire_visibility_changes(L, *hidden);

    // The hide handlers may have rearranged the tree so that the move would now close a loop; the
    // frame then stays where it is, its visibility recomputed there, and the call fails.
    widget::ChangeList shown;
    std::optional<std::string> late_loop;
    {
        const model::ModelMut model = model::borrow_mut(L);
        // The check and the move share one borrow, so no handler can change the tree between them.
        late_loop = loop_error(*model, choice.parent);
        if (late_loop) {
            if (const widget::Frame* record = model->arena.frame(frame)) {
                const widget::Frame* parent = record->parent ? model->arena.frame(*record->parent) : nullptr;
                // With no live parent the frame is treated as if it stood under a visible one.
                model->arena.propagate_visible(frame, parent ? parent->visible : true, shown);
            }
        } else {
            shown = model->arena.reparent_finish(frame, choice.parent, true);
            model->touch_layout_reparent(frame);
            model->touch_measure_all();
        }
    }
    // Fired on both paths and ahead of the loop error, so a frame that was hidden and then stayed
    // where it was still tells its handlers that it is shown again.
    if (!shown.empty()) event::fire_visibility_changes(L, shown);
    if (late_loop) raise(L, *late_loop);
    return 0;
}

}  // namespace parents

}  // namespace quarnel_ui::script::object
