// CreateTexture, CreateFontString, CreateTitleRegion and GetTitleRegion: the regions frames make.

#include "quarnel_ui/script/object/created_regions.hpp"

#include <lua.hpp>

#include <fmt/format.h>

#include <string>

#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object/anchor_args.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/region.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_ui/widget.hpp"

namespace quarnel_ui::script::object {

namespace created_regions_detail {

// With four values on the stack, -1 becomes 4 - 1 + 1 = 4. Positive indexes and pseudo-indexes are
// returned as they are.
int created_regions_absolute(lua_State* L, int index) {
    return (index < 0 && index > LUA_REGISTRYINDEX) ? lua_gettop(L) + index + 1 : index;
}

// create_region's body; also returns the new region's handle.
widget::RegionHandle create_region_pushing(lua_State* L, int frame_index, uint8_t kind,
                                           std::optional<std::string_view> name,
                                           std::optional<std::string_view> layer) {
    // Fixed at once, because the wrapper pushed later would shift a relative index.
    frame_index = created_regions_absolute(L, frame_index);
    const FrameHandle frame = check_frame(L, frame_index);
    const uint8_t draw_layer =
        layer ? draw_layer_from_str(*layer).value_or(widget::draw_layer::artwork) : widget::draw_layer::artwork;

    // These results live outside the block so that the model borrow has ended before anything
    // below raises or runs Lua.
    std::optional<widget::RegionHandle> handle;
    ScriptId id = 0;
    std::string base;
    {
        model::ModelMut model = model::borrow_mut(L);
        handle = model->arena.create_region(frame, kind, draw_layer, 0);
        if (handle) {
            // A new handle has no data yet; one left behind under it starts over.
            if (auto [data, fresh] = model->region_data.try_emplace(*handle); !fresh) data->second = types::RegionData{};
            id = model->region_id(*handle);
            // The base for a relative name is needed only when a name was given, and it is read
            // while the model is borrowed anyway.
            if (name) base = parent_token_base(*model, frame);
        }
    }
    if (!handle) raise(L, "CreateTexture/FontString: dead owner frame");

    // Leaves the wrapper on top of the stack, where the callers expect their return value.
    value_or_raise(L, region::region_wrapper(L, id));
    const int wrapper = lua_gettop(L);
    if (name) {
        std::string resolved = resolve_parent_token(*name, base);
        // Publishing can run metamethods of the globals table, so it happens with no borrow held
        // and the model is borrowed again afterwards. When the name is already taken, try_emplace
        // keeps the earlier region's entry.
        value_or_raise(L, publish_global(L, resolved, wrapper));
        model::ModelMut model = model::borrow_mut(L);
        model->region_names.try_emplace(std::move(resolved), id);
    }
    return *handle;
}

// CreateTexture and CreateFontString: name, layer and inherits after the frame.
template <uint8_t Kind>
int create_drawn_region(lua_State* L) {
    // The two strings are declared here so that they outlive the views, which are still in use
    // during create_region.
    std::string held_name;
    std::string held_layer;
    const std::optional<std::string_view> name = binding_abi::optional_text(L, 2, held_name);
    const std::optional<std::string_view> layer = binding_abi::optional_text(L, 3, held_layer);
    // A number or invalid UTF-8 counts as no inherits at all, and an empty string is skipped
    // below; none of them raises.
    const std::optional<std::string> inherits = strict_string_arg(L, 4);
    create_region(L, 1, Kind, name, layer);
    // The new wrapper is on top here, and apply_region_inherits leaves the stack as it found it on
    // success, so the wrapper is what gets returned. An unknown name raises only after the region
    // has been made and named.
    if (inherits && !inherits->empty()) value_or_raise(L, apply_region_inherits(L, lua_gettop(L), *inherits));
    return 1;
}

// A frame has at most one title region. A second call hands out the same region with its anchors
// cleared, so the script can place it afresh.
int create_title_region(lua_State* L) {
    const FrameHandle frame = check_frame(L, 1);
    std::optional<ScriptId> existing;
    {
        model::ModelMut model = model::borrow_mut(L);
        const widget::Frame* record = model->arena.frame(frame);
        if (record && record->title_region) {
            const widget::RegionHandle title = *record->title_region;
            types::RegionData& data = model->region_data[title];
            const bool had_anchors = !data.anchors.empty();
            data.anchors.clear();
            // The layout epoch moves only when anchors really went away; repeating the call on a
            // title region without anchors leaves it alone.
            if (had_anchors) {
                model->give_up_naming();
                model->bump_layout_epoch();
            }
            existing = model->region_id(title);
        }
    }
    // The wrapper is made after the borrow above has ended, since region_wrapper works on the Lua
    // state.
    if (existing) {
        value_or_raise(L, region::region_wrapper(L, *existing));
        return 1;
    }
    // No name means no global and no entry in region_names. The call leaves the wrapper on the
    // stack, and that is the value returned below.
    const widget::RegionHandle title = create_region_pushing(L, 1, region::kind::title, std::nullopt, std::nullopt);
    model::ModelMut model = model::borrow_mut(L);
    // The frame is looked up again under a new borrow, because the earlier record pointer ended
    // with its block.
    if (widget::Frame* record = model->arena.frame_mut(frame)) record->title_region = title;
    return 1;
}

int get_title_region(lua_State* L) {
    const FrameHandle frame = check_frame(L, 1);
    std::optional<ScriptId> id;
    {
        model::ModelMut model = model::borrow_mut(L);
        const widget::Frame* record = model->arena.frame(frame);
        if (record && record->title_region) id = model->region_id(*record->title_region);
    }
    // Both a frame without a title region and one whose record is gone answer nil, not an error.
    if (!id) {
        lua_pushnil(L);
        return 1;
    }
    value_or_raise(L, region::region_wrapper(L, *id));
    return 1;
}

}  // namespace created_regions_detail

std::optional<std::string> strict_string_arg(lua_State* L, int index) {
    // The type test has to come before lua_tolstring, which would turn a number into a string in
    // the caller's own stack slot. The length is passed on, so embedded zero bytes survive.
    if (lua_type(L, index) != LUA_TSTRING) return std::nullopt;
    size_t length = 0;
    const char* bytes = lua_tolstring(L, index, &length);
    std::string text(bytes, length);
    if (!binding_abi::is_utf8(text)) return std::nullopt;
    return text;
}

void create_region(lua_State* L, int frame_index, uint8_t kind, std::optional<std::string_view> name,
                   std::optional<std::string_view> layer) {
    // The handle is dropped here; callers outside work with the wrapper left on the stack.
    created_regions_detail::create_region_pushing(L, frame_index, kind, name, layer);
}

Step apply_region_inherits(lua_State* L, int index, std::string_view inherits) {
    index = created_regions_detail::created_regions_absolute(L, index);
    // Remembered so that each path that returns restores the stack to this height, whatever the
    // lookup or the protected call left on it.
    const int top = lua_gettop(L);
    // As a font object, through the region's own SetFontObject.
    lua_getfield(L, index, "SetFontObject");
    if (lua_type(L, -1) == LUA_TFUNCTION) {
        lua_pushvalue(L, index);
        lua_pushlstring(L, inherits.data(), inherits.size());
        // A failing SetFontObject is not an error yet: its message is discarded with the stack
        // reset, and the name is then tried as a template.
        const int status = lua_pcall(L, 2, 0, 0);
        lua_settop(L, top);
        if (status == 0) return {};
    }
    lua_settop(L, top);
    // A layout template's name is only noted: its content is not applied to regions.
    if (find_template(L, inherits)) {
        // A template name counts as success, so the caller keeps the region and only the warning
        // tells that nothing was applied.
        model::borrow_mut(L)->record_warning(fmt::format(
            "CreateTexture/CreateFontString: '{}' is a registered TEMPLATE, not a font object; the region is "
            "created but the template's content is not applied (no corpus caller does this)",
            inherits));
        return {};
    }
    // The name is neither a font object nor a template.
    return std::unexpected(LuaError{fmt::format("Couldn't find inherited node \"{}\"", inherits)});
}

Step install_created_regions(lua_State* L, int frame_methods) {
    using namespace created_regions_detail;
    static constexpr Method methods[] = {
        {"CreateTexture", &create_drawn_region<region::kind::texture>},
        {"CreateTitleRegion", &create_title_region},
        {"GetTitleRegion", &get_title_region},
        {"CreateFontString", &create_drawn_region<region::kind::font_string>},
    };
    // Runs inside the frame method install's protected call; the table index belongs to its stack.
    set_methods(L, frame_methods, methods);
    // There is no failure to report here; a Lua error raised by the writes goes to the protected
    // call around the install.
    return {};
}

}  // namespace quarnel_ui::script::object
