/*
 * Lets scripts count and walk the live frames, and gathers which methods an object of each widget
 * type answers. The walk keeps no state between calls: EnumerateFrames takes the previous frame's
 * wrapper, decodes its id and asks next_frame for the following live one. The census first
 * collects candidate names from the registry method tables into the global DW_NAMES, then creates
 * one object per type and tests the names on it, so the gathering has to come before the
 * evaluations.
 */
#include "quarnel_ui/script/frame_enum.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>
#include <set>
#include <string_view>

#include <fmt/format.h>
#include <lua.hpp>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/widget.hpp"

namespace quarnel_ui::script::frame_enum {

namespace frame_enum_detail {

int get_num_frames(lua_State* L) {
    // The count is copied out so that the borrow of the model ends before the result is pushed.
    size_t count = 0;
    {
        const auto model = model::borrow(L);
        count = model->arena.frames.live_count();
    }
    lua_pushnumber(L, lua_Number(count));
    return 1;
}

int enumerate_frames(lua_State* L) {
    ids::ScriptId after = 0;
    // Any argument that is not a table, nil or a missing one included, leaves after at 0 and
    // starts the walk from the lowest live id.
    if (lua_type(L, 1) == LUA_TTABLE) {
        lua_rawgeti(L, 1, 0);
        // Raw slot 0 has to hold a non-null light userdata before the id is decoded. A font
        // wrapper has its name there, so it is refused here.
        const bool identity = lua_type(L, -1) == LUA_TLIGHTUSERDATA && lua_touserdata(L, -1) != nullptr;
        lua_pop(L, 1);
        if (!identity) object::raise(L, "EnumerateFrames: Couldn't find 'this' in current object");
        const ids::ScriptId id = object::value_or_raise(L, object::decode_id(L, 1));
        bool frame = false;
        {
            // The result leaves the block in a flag because the raise below leaves this function,
            // and the borrow has to be over by then.
            const auto model = model::borrow(L);
            // This asks whether the id belongs to a frame, not whether that frame is live;
            // next_frame tests liveness for the ids it returns.
            frame = model->frames_by_id.get(id).has_value();
        }
        if (!frame) object::raise(L, "EnumerateFrames: Wrong current object type, expected frame");
        after = id;
    }
    std::optional<ids::ScriptId> next;
    {
        const auto model = model::borrow(L);
        next = next_frame(*model, after);
    }
    // nil tells the script that the walk is over.
    if (!next) {
        lua_pushnil(L);
        return 1;
    }
    object::value_or_raise(L, object::frame_wrapper(L, *next));
    return 1;
}

}  // namespace frame_enum_detail

Step install(lua_State* L) {
    // Setting globals can raise a Lua error, which protect turns into the returned Step.
    return protect(L, [](lua_State* S) {
        lua_pushcfunction(S, &frame_enum_detail::get_num_frames);
        lua_setfield(S, LUA_GLOBALSINDEX, "GetNumFrames");
        lua_pushcfunction(S, &frame_enum_detail::enumerate_frames);
        lua_setfield(S, LUA_GLOBALSINDEX, "EnumerateFrames");
    });
}

std::optional<ids::ScriptId> next_frame(const model::Model& model, ids::ScriptId after) {
    constexpr auto kLargest = std::numeric_limits<ids::ScriptId>::max();
    // With after at the largest id, after + 1 would not fit, so the search starts at that id and
    // the bound ends it at once. For example, with next_script_id 6 and frame 3 gone, after 2
    // skips 3 and gives 4, while after 5 starts at 6 and gives nothing.
    for (ids::ScriptId id = after == kLargest ? kLargest : after + 1; id < model.next_script_id; ++id) {
        if (const auto handle = model.frames_by_id.get(id); handle && model.arena.is_live(*handle)) return id;
    }
    return std::nullopt;
}

}  // namespace quarnel_ui::script::frame_enum

namespace quarnel_ui::script::surface {

namespace census_detail {

// The type name serves three times: as the suffix of the DW_ global holding the object, in the
// method query, and as the first half of the resulting pairs.
struct WidgetType {
    const char* type;
    const char* expression;
};

// Rows run in order, and Frame has to precede Texture, FontString and TitleRegion, whose
// expressions call methods on DW_Frame.
constexpr std::array<WidgetType, 24> kWidgetTypes{{
    {"Frame", R"(CreateFrame("Frame", "DWFrameN", UIParent))"},
    {"WorldFrame", R"(CreateFrame("WorldFrame", "DWWorldN", UIParent))"},
    {"Button", R"(CreateFrame("Button", "DWButtonN", UIParent))"},
    {"LootButton", R"(CreateFrame("LootButton", "DWLootN", UIParent))"},
    {"CheckButton", R"(CreateFrame("CheckButton", "DWCheckN", UIParent))"},
    {"EditBox", R"(CreateFrame("EditBox", "DWEditN", UIParent))"},
    {"StatusBar", R"(CreateFrame("StatusBar", "DWStatusN", UIParent))"},
    {"Slider", R"(CreateFrame("Slider", "DWSliderN", UIParent))"},
    {"ScrollFrame", R"(CreateFrame("ScrollFrame", "DWScrollN", UIParent))"},
    {"Model", R"(CreateFrame("Model", "DWModelN", UIParent))"},
    {"PlayerModel", R"(CreateFrame("PlayerModel", "DWPlayerModelN", UIParent))"},
    {"DressUpModel", R"(CreateFrame("DressUpModel", "DWDressN", UIParent))"},
    {"TabardModel", R"(CreateFrame("TabardModel", "DWTabardN", UIParent))"},
    {"MessageFrame", R"(CreateFrame("MessageFrame", "DWMessageN", UIParent))"},
    {"ScrollingMessageFrame", R"(CreateFrame("ScrollingMessageFrame", "DWScrollMsgN", UIParent))"},
    {"ColorSelect", R"(CreateFrame("ColorSelect", "DWColorN", UIParent))"},
    {"SimpleHTML", R"(CreateFrame("SimpleHTML", "DWHtmlN", UIParent))"},
    {"MovieFrame", R"(CreateFrame("MovieFrame", "DWMovieN", UIParent))"},
    {"GameTooltip", R"(CreateFrame("GameTooltip", "DWTooltipN", UIParent))"},
    {"Minimap", R"(CreateFrame("Minimap", "DWMinimapN", UIParent))"},
    {"Texture", R"(DW_Frame:CreateTexture("DWTexN"))"},
    {"FontString", R"(DW_Frame:CreateFontString("DWFSN"))"},
    {"TitleRegion", R"(DW_Frame:CreateTitleRegion())"},
    {"Font", R"(CreateFont("DWFontN"))"},
}};

// The names come back as the chunk's results, one per name: the host's evaluation turns each result
// into a text and refuses one that is not, so a single table of names would end the census.
constexpr const char* kMethodsOfObject =
    "local o = DW_{} local out = {{}} for i = 1, table.getn(DW_NAMES) do local n = DW_NAMES[i] "
    "if type(o[n]) == 'function' then table.insert(out, n) end end return unpack(out)";

}  // namespace census_detail

std::expected<std::vector<std::pair<std::string, std::string>>, LuaError> widget_method_census(UiScript& host) {
    lua_State* L = host.lua();
    // The set drops names that several tables share, so each is tested once per widget type.
    std::set<std::string> names;
    // Failures found inside the protected body travel out through this variable, since the result
    // of protect covers Lua errors.
    std::optional<LuaError> failure;
    auto gathered = protect(L, [&](lua_State* S) {
        for (const char* table : kCensusMethodTables) {
            lua_getfield(S, LUA_REGISTRYINDEX, table);
            if (lua_type(S, -1) != LUA_TTABLE) {
                failure = LuaError{fmt::format(
                    "candidate source '{}' is not a table in this VM (found {}) \u2014 a renamed or retired method "
                    "table would silently shrink this census; fix the list, do not ignore it",
                    table, lua_typename(S, lua_type(S, -1)))};
                lua_pop(S, 1);
                return;
            }
            lua_pushnil(S);
            while (lua_next(S, -2) != 0) {
                // The value goes first, leaving the key on top both for reading and for the next
                // lua_next call, which needs it to continue.
                lua_pop(S, 1);
                // Skipping other keys also keeps lua_tolstring from converting a number key in
                // place, which would confuse lua_next.
                if (lua_type(S, -1) != LUA_TSTRING) continue;
                size_t length = 0;
                const char* data = lua_tolstring(S, -1, &length);
                const std::string_view name(data, length);
                // A lossy conversion that changes the name shows that it held bytes that are not
                // UTF-8.
                if (binding_abi::lossy_utf8(name) != name) {
                    failure = LuaError{fmt::format("method name in '{}' is not valid UTF-8", table)};
                    lua_settop(S, 0);
                    return;
                }
                names.emplace(name);
            }
            lua_pop(S, 1);
        }
        lua_createtable(S, int(names.size()), 0);
        int index = 0;
        for (const auto& name : names) {
            lua_pushlstring(S, name.data(), name.size());
            // The increment comes before the store because Lua arrays start at 1: with GetAlpha
            // and Show in the set, DW_NAMES[1] is GetAlpha and DW_NAMES[2] is Show.
            lua_rawseti(S, -2, ++index);
        }
        lua_setfield(S, LUA_GLOBALSINDEX, "DW_NAMES");
    });
    if (!gathered) return std::unexpected(gathered.error());
    if (failure) return std::unexpected(*failure);

    std::vector<std::pair<std::string, std::string>> pairs;
    for (const auto& widget : census_detail::kWidgetTypes) {
        // A type that cannot be made is recorded and skipped, whereas a failed method query below
        // ends the census, as its list would be incomplete.
        if (auto made = host.run(fmt::format("DW_{} = {}", widget.type, widget.expression)); !made) {
            std::fprintf(stderr, "%s: could not be instantiated: %s\n", widget.type, made.error().message.c_str());
            pairs.emplace_back(widget.type, "!NOT-INSTANTIABLE");
            continue;
        }
        // Formatting fills in the type and turns the doubled braces into an empty Lua table. The
        // chunk indexes the object normally, so methods reached through its metatable count too.
        auto methods = host.eval(fmt::format(census_detail::kMethodsOfObject, widget.type));
        if (!methods) return std::unexpected(methods.error());
        for (auto& method : *methods) pairs.emplace_back(widget.type, std::move(method));
    }
    // Names already come sorted within a type, but types follow the table's order; sorting the
    // pairs moves Button ahead of Frame, for example.
    std::stable_sort(pairs.begin(), pairs.end());
    return pairs;
}

}  // namespace quarnel_ui::script::surface
