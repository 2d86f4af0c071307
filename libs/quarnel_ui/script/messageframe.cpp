// What the two message widgets share: the installer of both method tables, the justification
// methods and the font-string region that carries a message frame's font settings.
#include "quarnel_ui/script/messageframe.hpp"

#include <lua.hpp>

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include <fmt/format.h>

#include "quarnel_ui/justify.hpp"
#include "quarnel_ui/script/font_block.hpp"
#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/messageframe/plain.hpp"
#include "quarnel_ui/script/messageframe/scrolling.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/tick.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_ui/widget.hpp"
#include "quarnel_ui/widget/kinds/messageframe.hpp"

namespace quarnel_ui::script::messageframe::shared_detail {

using widget::kinds::MessageFrameState;
using widget::kinds::ScrollingMessageState;

// The word a message frame starts from before its justification is set: centre, middle and the
// carried bit 512.
constexpr uint32_t kUnsetWord = justify::kCenter | justify::kMiddle | 512u;

// The kind name bound to a justification method.
std::string_view bound_kind(lua_State* L) {
    // Rebuilt from a bare pointer, so the length comes from the terminating NUL. The text given to
    // `install_justify` must therefore be NUL-terminated and outlive the closures.
    return static_cast<const char*>(lua_touserdata(L, lua_upvalueindex(1)));
}

// Points into the frame's own state, so the result is good only while that state stays in place.
// Null means the frame is neither kind of message frame; an empty optional means no justification
// has been set yet.
std::optional<uint32_t>* justify_word(widget::Frame& frame) {
    if (auto* plain = std::get_if<MessageFrameState>(&frame.state)) return &plain->justify;
    if (auto* scrolling = std::get_if<ScrollingMessageState>(&frame.state)) return &scrolling->justify;
    return nullptr;
}

const std::optional<uint32_t>* justify_word(const widget::Frame& frame) {
    if (const auto* plain = std::get_if<MessageFrameState>(&frame.state)) return &plain->justify;
    if (const auto* scrolling = std::get_if<ScrollingMessageState>(&frame.state)) return &scrolling->justify;
    return nullptr;
}

// The frame's first live font-string region, without making one.
std::optional<widget::RegionHandle> find_font_region(const model::Model& model, widget::FrameHandle frame) {
    // A handle without a record yields none. Otherwise regions are tried in the frame's own order,
    // passing over dead ones and other kinds.
    const widget::Frame* record = model.arena.frame(frame);
    if (!record) return std::nullopt;
    for (const widget::RegionHandle region : record->regions) {
        const widget::Region* found = model.arena.region(region);
        if (found && found->kind == widget::region_kind::font_string) return region;
    }
    return std::nullopt;
}

// One axis is replaced and every other bit is kept. On a frame with no word yet, setting TOP
// starts from `kUnsetWord` and stores centre, top and 512. The word is checked before the frame,
// so a bad word gives the usage error whatever the first argument is.
template <bool Horizontal>
int set_justify(lua_State* L) {
    const std::string_view kind = bound_kind(L);
    const LuaError usage = Horizontal ? justify::usage_h(kind) : justify::usage_v(kind);
    // Tests the exact type, because `lua_tolstring` would otherwise accept a number and convert it
    // in place.
    if (lua_type(L, 2) != LUA_TSTRING) object::raise(L, usage);
    size_t length = 0;
    const char* bytes = lua_tolstring(L, 2, &length);
    const std::string_view word(bytes, length);
    const std::optional<uint32_t> bit = binding_abi::is_utf8(word) ? justify::parse_bits(word) : std::nullopt;
    if (!bit) object::raise(L, usage);
    const widget::FrameHandle frame = object::check_frame(L, 1);
    model::ModelMut model = model::borrow_mut(L);
    widget::Frame* record = model->arena.frame_mut(frame);
    if (!record) object::raise(L, "stale frame handle");
    std::optional<uint32_t>* stored = justify_word(*record);
    if (!stored) object::raise(L, "not a message frame");
    // The mask is applied to both sides: it limits the new bits to this axis and clears only this
    // axis in the old word.
    const uint32_t mask = Horizontal ? justify::kHorizontalBits : justify::kVerticalBits;
    const uint32_t old = stored->value_or(kUnsetWord);
    *stored = (*bit & mask) | (old & ~mask);
    return 0;
}

// The stored word wins. Without one the answer comes from the first live font string, and it is
// LEFT if there is no such region or it has no data. Because `kUnsetWord` holds centre, a first
// `SetJustifyV` also ends the use of the region here.
int get_justify_h(lua_State* L) {
    const widget::FrameHandle frame = object::check_frame(L, 1);
    std::string_view name = "LEFT";
    {
        model::ModelRef model = model::borrow(L);
        const widget::Frame* record = model->arena.frame(frame);
        const std::optional<uint32_t>* stored = record ? justify_word(*record) : nullptr;
        if (stored && *stored) {
            name = justify::Justify::name_h(**stored);
        } else if (const std::optional<widget::RegionHandle> region = find_font_region(*model, frame)) {
            const auto data = model->region_data.find(*region);
            const justify::Horizontal h =
                data == model->region_data.end() ? justify::Horizontal::Left : data->second.justify.horizontal;
            name = h == justify::Horizontal::Right ? "RIGHT" : h == justify::Horizontal::Left ? "LEFT" : "CENTER";
        }
    }
    lua_pushlstring(L, name.data(), name.size());
    return 1;
}

// Has no fallback to the font string: an unset word answers MIDDLE, which agrees with the vertical
// part of `kUnsetWord`.
int get_justify_v(lua_State* L) {
    const widget::FrameHandle frame = object::check_frame(L, 1);
    std::string_view name = "MIDDLE";
    {
        model::ModelRef model = model::borrow(L);
        const widget::Frame* record = model->arena.frame(frame);
        const std::optional<uint32_t>* stored = record ? justify_word(*record) : nullptr;
        if (stored && *stored) name = justify::Justify::name_v(**stored);
    }
    lua_pushlstring(L, name.data(), name.size());
    return 1;
}

// The font block's text region of a message frame: its font region, made on first need. The kind
// is not checked; a frame that cannot have one gives the kind's error.
template <bool Scrolling>
std::expected<widget::RegionHandle, LuaError> font_region_of(lua_State* L, int self_index) {
    const LuaError kind_error{Scrolling ? "not a ScrollingMessageFrame" : "not a MessageFrame"};
    // The type is checked first so that a non-table gets the "table expected" error; the kind's
    // own error is left for a frame whose region could not be found or made.
    if (lua_type(L, self_index) != LUA_TTABLE) return std::unexpected(object::table_expected(L, self_index));
    auto frame = object::frame_handle_of(L, self_index);
    if (!frame) return std::unexpected(frame.error());
    if (std::optional<widget::RegionHandle> region = ensure_font_region(L, *frame)) return *region;
    return std::unexpected(kind_error);
}

// Stores value (3) under key (2) in table (1).
int shared_store(lua_State* L) {
    lua_settable(L, 1);
    return 0;
}

}  // namespace quarnel_ui::script::messageframe::shared_detail

namespace quarnel_ui::script::messageframe {

// A failure in the scrolling table ends the installation before the plain one is begun.
Step install(lua_State* L) {
    if (Step step = scrolling::install(L); !step) return step;
    return plain::install(L);
}

Step install_justify(lua_State* L, int table, std::string_view kind) {
    // The pushes below would shift a relative index, so it is made absolute first: with five
    // values on the stack, -1 becomes 5. Pseudo-indices, at or below `LUA_REGISTRYINDEX`, do not
    // depend on the top and are kept.
    if (table < 0 && table > LUA_REGISTRYINDEX) table = lua_gettop(L) + table + 1;
    struct Entry {
        const char* name;
        lua_CFunction function;
    };
    constexpr Entry entries[] = {
        {"SetJustifyH", shared_detail::set_justify<true>},
        {"SetJustifyV", shared_detail::set_justify<false>},
        {"GetJustifyH", shared_detail::get_justify_h},
        {"GetJustifyV", shared_detail::get_justify_v},
    };
    for (const Entry& entry : entries) {
        // The store goes through a protected call, so an error raised while setting the field
        // comes back as a failed `Step`. The three arguments are the table, the name and the
        // closure carrying the kind, in the order `shared_store` expects.
        lua_pushcfunction(L, shared_detail::shared_store);
        lua_pushvalue(L, table);
        lua_pushstring(L, entry.name);
        lua_pushlightuserdata(L, const_cast<char*>(kind.data()));
        lua_pushcclosure(L, entry.function, 1);
        if (Step stored = pcall_step(L, 3); !stored) return stored;
    }
    return {};
}

// Fills a fresh table and publishes it last, so a failure while filling leaves the registry's
// table untouched. Entries are stored after the justification methods and replace any of the same
// name.
Step install_methods(lua_State* L, const char* kind, const char* kind_error, std::span<const MethodEntry> entries,
                     const char* key) {
    lua_newtable(L);
    const int table = lua_gettop(L);
    // Drops the new table and whatever a failed step left above it, so the caller gets its stack
    // back at the height it had on entry.
    auto fail = [&](Step step) {
        lua_settop(L, table - 1);
        return step;
    };
    if (Step step = install_justify(L, table, kind); !step) return fail(step);
    for (const MethodEntry& entry : entries) {
        lua_pushcfunction(L, shared_detail::shared_store);
        lua_pushvalue(L, table);
        lua_pushstring(L, entry.name);
        lua_pushcfunction(L, entry.function);
        if (Step stored = pcall_step(L, 3); !stored) return fail(stored);
    }
    if (Step step = install_font_block(L, table, kind, kind_error); !step) return fail(step);
    if (Step step = publish_methods(L, table, key); !step) return fail(step);
    lua_settop(L, table - 1);
    return {};
}

// Repeated calls return the same region while it lives. None means the frame is dead or the arena
// made no region.
std::optional<widget::RegionHandle> ensure_font_region(lua_State* L, widget::FrameHandle frame) {
    model::ModelMut model = model::borrow_mut(L);
    if (!model->arena.is_live(frame)) return std::nullopt;
    if (std::optional<widget::RegionHandle> found = shared_detail::find_font_region(*model, frame)) return found;
    const std::optional<widget::RegionHandle> made =
        model->arena.create_region(frame, widget::region_kind::font_string, widget::draw_layer::overlay, 0);
    if (!made) return std::nullopt;
    types::RegionData data;
    // Left matches what `GetJustifyH` answers for a frame without a region, so making one does not
    // change that answer.
    data.justify = justify::Justify{justify::Horizontal::Left, justify::Vertical::Middle};
    model->region_data[*made] = std::move(data);
    // Reached only when a region was really added; finding an existing one returns earlier and
    // leaves naming and the layout epoch alone.
    model->give_up_naming();
    model->bump_layout_epoch();
    return made;
}

Step install_font_block(lua_State* L, int table, const char* kind, const char* kind_error) {
    // The error text doubles as the selector and must match this literal exactly; any other text
    // picks the plain variant. It is the same wording `font_region_of<true>` reports.
    const bool scrolling = std::string_view(kind_error) == "not a ScrollingMessageFrame";
    return font_block::install(L, table,
                               scrolling ? &shared_detail::font_region_of<true> : &shared_detail::font_region_of<false>,
                               kind);
}

// The first call for a key stores the table itself. Later calls copy into the table already there,
// so whoever holds that table sees the new methods; equal names are replaced and names missing
// from the new table stay.
Step publish_methods(lua_State* L, int table, const char* key) {
    if (table < 0 && table > LUA_REGISTRYINDEX) table = lua_gettop(L) + table + 1;
    auto body = [](lua_State* state) {
        // Stack: the new table, the key.
        const int fresh = 1;
        lua_pushvalue(state, 2);
        lua_rawget(state, LUA_REGISTRYINDEX);
        // Anything but a table under the key, nil included, is overwritten by the new table.
        if (lua_type(state, -1) != LUA_TTABLE) {
            lua_pop(state, 1);
            lua_pushvalue(state, 2);
            lua_pushvalue(state, fresh);
            lua_rawset(state, LUA_REGISTRYINDEX);
            return 0;
        }
        const int existing = lua_gettop(state);
        lua_pushnil(state);
        while (lua_next(state, fresh) != 0) {
            // `lua_next` needs the key again for its next step. Key and value become key, key,
            // value; the raw set uses up the upper two and leaves one key on top.
            lua_pushvalue(state, -2);
            lua_insert(state, -2);
            lua_rawset(state, existing);
        }
        return 0;
    };
    // The work runs in a protected call because growing a table can raise a memory error. The
    // lambda captures nothing, which is what lets `+` turn it into a plain C function.
    lua_pushcfunction(L, +body);
    lua_pushvalue(L, table);
    lua_pushstring(L, key);
    return pcall_step(L, 2);
}

uint32_t viewport_rows(const model::Model& model, widget::FrameHandle frame) {
    // Goes through the hook in the tick's steps, which `measure::install_viewport_rows_step`
    // provides; until it is set, the answer is 0 rows.
    const auto rows = tick::tick_steps().message_viewport_rows;
    return rows ? rows(model, frame) : 0;
}

}  // namespace quarnel_ui::script::messageframe
