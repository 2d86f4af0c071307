// Visibility, identity and type queries, strata, level, scale, alpha and the input and drawing
// flags of frames, and the install of the whole frame state set.
#include "quarnel_ui/script/object/frame_state.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <fmt/format.h>
#include <lua.hpp>

#include "quarnel_ui/script/backdrop.hpp"
#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/event.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/object/anchor_args.hpp"
#include "quarnel_ui/script/object/parents.hpp"
#include "quarnel_ui/script/object/shared_methods.hpp"
#include "quarnel_ui/widget.hpp"

namespace quarnel_ui::script::object::frame_state {

namespace frame_state_detail {

using widget::Frame;
using widget::FrameKind;

// Type names from the most specific to "Region". type_chain hands out spans over these arrays,
// which stay valid after the call because the arrays have static storage. frame_get_type takes the
// first entry as the type name, so the order matters and a chain must not be empty.
constexpr std::string_view chain_frame[] = {"Frame", "Region"};
constexpr std::string_view chain_button[] = {"Button", "Frame", "Region"};
constexpr std::string_view chain_lootbutton[] = {"LootButton", "Button", "Frame", "Region"};
constexpr std::string_view chain_checkbutton[] = {"CheckButton", "Button", "Frame", "Region"};
constexpr std::string_view chain_editbox[] = {"EditBox", "Frame", "Region"};
constexpr std::string_view chain_statusbar[] = {"StatusBar", "Frame", "Region"};
constexpr std::string_view chain_slider[] = {"Slider", "Frame", "Region"};
constexpr std::string_view chain_scrollframe[] = {"ScrollFrame", "Frame", "Region"};
constexpr std::string_view chain_model[] = {"Model", "Frame", "Region"};
// The ancestors are spelled out in full, since nothing joins one chain to another: a PlayerModel
// passes a test for "Model" because that name stands in its own array.
constexpr std::string_view chain_playermodel[] = {"PlayerModel", "Model", "Frame", "Region"};
constexpr std::string_view chain_dressupmodel[] = {"DressUpModel", "PlayerModel", "Model", "Frame", "Region"};
constexpr std::string_view chain_tabardmodel[] = {"TabardModel", "PlayerModel", "Model", "Frame", "Region"};
constexpr std::string_view chain_messageframe[] = {"MessageFrame", "Frame", "Region"};
constexpr std::string_view chain_scrollingmessageframe[] = {"ScrollingMessageFrame", "Frame", "Region"};
constexpr std::string_view chain_colorselect[] = {"ColorSelect", "Frame", "Region"};
constexpr std::string_view chain_simplehtml[] = {"SimpleHTML", "Frame", "Region"};
constexpr std::string_view chain_movieframe[] = {"MovieFrame", "Frame", "Region"};
constexpr std::string_view chain_gametooltip[] = {"GameTooltip", "Frame", "Region"};
constexpr std::string_view chain_minimap[] = {"Minimap", "Frame", "Region"};

// The frame record behind a handle, copied out under a short shared borrow.
template <class F>
auto with_frame(lua_State* L, widget::FrameHandle frame, F&& read) {
    // The borrow lasts until read has returned, so read must give back a value and not a pointer
    // into the record. The record may be null, and read has to turn that into a fallback.
    const model::ModelRef model = model::borrow(L);
    return read(model->arena.frame(frame));
}

// Text for error messages: a missing record and a frame without a name share one placeholder,
// unlike GetName, which gives nil.
std::string display_name_of(const Frame* record) {
    return record && record->name ? *record->name : std::string("<unnamed>");
}

// Takes a shared borrow of its own, so the methods call it while they hold none.
std::string receiver_name(lua_State* L, widget::FrameHandle frame) {
    return with_frame(L, frame, [](const Frame* record) { return display_name_of(record); });
}

// The binding's number conversion: a number, or a string that reads as one.
double number_at(lua_State* L, int index) {
    // lua_isnumber also accepts numeric strings, so "12" gives 12 while nil or "abc" raises. The
    // index in the message counts the receiver as argument 1.
    if (!lua_isnumber(L, index)) {
        raise(L, fmt::format("bad argument #{} (number expected, got {})", index, luaL_typename(L, index)));
    }
    return lua_tonumber(L, index);
}

// The binding's integer conversion: a number truncated toward zero, saturating at the ends of the
// signed 64-bit range.
int64_t integer_at(lua_State* L, int index) { return binding_abi::saturating_i64(number_at(L, index)); }

// The binding's text conversion: a string of valid UTF-8, or a number as its text.
std::string text_at(lua_State* L, int index) {
    // The type is tested first because lua_tolstring gives null for other types, and a null
    // pointer must not reach the std::string constructor. This relies on raise not returning.
    const int type = lua_type(L, index);
    if (type != LUA_TSTRING && type != LUA_TNUMBER) {
        raise(L, fmt::format("bad argument #{} (string expected, got {})", index, luaL_typename(L, index)));
    }
    size_t length = 0;
    // For a number, lua_tolstring rewrites the stack slot as a string in place. The length comes
    // from Lua, so text with zero bytes in it is kept whole.
    const char* bytes = lua_tolstring(L, index, &length);
    std::string text(bytes, length);
    if (!binding_abi::is_utf8(text)) raise(L, fmt::format("bad argument #{} (invalid UTF-8 string)", index));
    return text;
}

// Scripts get 1 or nil. In Lua the number 0 counts as true, so it could not stand for a cleared
// flag.
void push_flag(lua_State* L, bool value) {
    if (value) {
        lua_pushnumber(L, 1);
    } else {
        lua_pushnil(L);
    }
}

// ---- visibility and identity --------------------------------------------------------------------

int frame_show(lua_State* L) {
    // set_shown resolves the receiver, changes the tree and runs the handlers, so Show and Hide
    // differ in the flag alone.
    set_shown(L, 1, true);
    return 0;
}

int frame_hide(lua_State* L) {
    set_shown(L, 1, false);
    return 0;
}

int frame_is_shown(lua_State* L) {
    const widget::FrameHandle frame = check_frame(L, 1);
    push_flag(L, with_frame(L, frame, [](const Frame* r) { return r && r->shown; }));
    return 1;
}

int frame_is_visible(lua_State* L) {
    const widget::FrameHandle frame = check_frame(L, 1);
    // Reads the visible flag as stored; no walk up the parents happens here. A frame with no
    // record counts as not visible.
    push_flag(L, with_frame(L, frame, [](const Frame* r) { return r && r->visible; }));
    return 1;
}

// Takes a receiver that is already resolved, so the shared GetName entry can pass this function as
// its body, while frame_get_name resolves the receiver first.
int frame_get_name_of(lua_State* L, widget::FrameHandle frame) {
    const std::optional<std::string> name =
        with_frame(L, frame, [](const Frame* r) { return r ? r->name : std::optional<std::string>(); });
    // The name has been copied out and the borrow has ended by now, which matters because
    // lua_pushlstring allocates and can raise.
    if (name) {
        lua_pushlstring(L, name->data(), name->size());
    } else {
        lua_pushnil(L);
    }
    return 1;
}

int frame_get_name(lua_State* L) { return frame_get_name_of(L, check_frame(L, 1)); }

int frame_get_id(lua_State* L) {
    const widget::FrameHandle frame = check_frame(L, 1);
    lua_pushnumber(L, double(with_frame(L, frame, [](const Frame* r) { return r ? r->id : int64_t(0); })));
    return 1;
}

int frame_set_id(lua_State* L) {
    const widget::FrameHandle frame = check_frame(L, 1);
    // Converted before the borrow, so a bad argument raises with the model not held and the id
    // unchanged. SetID(7.9) stores 7 and SetID("12") stores 12.
    const int64_t id = integer_at(L, 2);
    const model::ModelMut model = model::borrow_mut(L);
    if (Frame* record = model->arena.frame_mut(frame)) record->id = id;
    return 0;
}

// ---- type queries ----------------------------------------------------------------------------------

// The receiver's type chain; resolving the receiver raises its errors first.
std::span<const std::string_view> chain_of(lua_State* L, widget::FrameHandle frame) {
    // The kind is copied out under the borrow, and the chain is looked up once the borrow has
    // ended.
    return type_chain(with_frame(L, frame, [](const Frame* r) { return r ? std::optional(r->kind) : std::nullopt; }));
}

int frame_get_type(lua_State* L) {
    const widget::FrameHandle frame = check_frame(L, 1);
    // front is defined here because the chains hold at least two entries. GetObjectType and
    // GetFrameType both come through this function, so they give the same answer.
    const std::string_view first = chain_of(L, frame).front();
    lua_pushlstring(L, first.data(), first.size());
    return 1;
}

// Shared body of IsObjectType and IsFrameType; method serves the usage message alone. The receiver
// is resolved first, so its errors come before any complaint about the argument. On a CheckButton,
// "button" gives 1 and "Slider" gives nil.
int type_test(lua_State* L, std::string_view method) {
    const widget::FrameHandle frame = check_frame(L, 1);
    const std::span<const std::string_view> chain = chain_of(L, frame);
    const int type = lua_type(L, 2);
    if (type == LUA_TNUMBER) {
        // A number has a text, but no type name is made of digits.
        lua_pushnil(L);
        return 1;
    }
    if (type != LUA_TSTRING) raise(L, fmt::format("Usage: {}:{}(\"TYPE\")", receiver_name(L, frame), method));
    // text_at can still raise here, for a string that is not valid UTF-8.
    push_flag(L, chain_contains(chain, text_at(L, 2)));
    return 1;
}

int frame_is_object_type(lua_State* L) { return type_test(L, "IsObjectType"); }
int frame_is_frame_type(lua_State* L) { return type_test(L, "IsFrameType"); }

// ---- strata, level, scale and alpha -----------------------------------------------------------------

int frame_set_strata(lua_State* L) {
    const widget::FrameHandle frame = check_frame(L, 1);
    const std::string word = text_at(L, 2);
    const std::optional<uint8_t> code = strata_from_str(word);
    // Settled before the mutable borrow: receiver_name takes a borrow of its own, and an unknown
    // word has to leave the strata as it was.
    if (!code) raise(L, fmt::format("{}:SetFrameStrata(): Unknown frame strata: {}", receiver_name(L, frame), word));
    const model::ModelMut model = model::borrow_mut(L);
    model->arena.set_frame_strata(frame, *code);
    return 0;
}

int frame_get_strata(lua_State* L) {
    const widget::FrameHandle frame = check_frame(L, 1);
    // A frame with no record reports the medium strata rather than raising.
    const uint8_t code = with_frame(L, frame, [](const Frame* r) { return r ? r->strata : widget::strata::medium; });
    const std::string_view name = strata_name(code);
    lua_pushlstring(L, name.data(), name.size());
    return 1;
}

int frame_set_level(lua_State* L) {
    const widget::FrameHandle frame = check_frame(L, 1);
    // Clamped as a 64-bit integer before narrowing, since a direct cast to uint16_t would wrap:
    // 70000 becomes 65535 rather than 4464, and -5 becomes 0. A level of 3.9 has already been cut
    // to 3.
    const auto level = uint16_t(std::clamp<int64_t>(integer_at(L, 2), 0, 65535));
    const model::ModelMut model = model::borrow_mut(L);
    model->arena.set_frame_level(frame, level, false);
    return 0;
}

int frame_get_level(lua_State* L) {
    const widget::FrameHandle frame = check_frame(L, 1);
    lua_pushnumber(L, with_frame(L, frame, [](const Frame* r) { return r ? r->level : uint16_t(0); }));
    return 1;
}

int frame_set_scale(lua_State* L) {
    const widget::FrameHandle frame = check_frame(L, 1);
    const auto scale = float(number_at(L, 2));
    const model::ModelMut model = model::borrow_mut(L);
    Frame* record = model->arena.frame_mut(frame);
    if (!record) return 0;
    // Read before set_scale runs, so the comparison below is with the former value.
    const float old = record->scale;
    model->arena.set_scale(frame, scale);
    // An equal scale skips the layout and measuring steps. A NaN equals nothing, itself included,
    // so it counts as a change whatever the old scale was.
    if (!(scale == old)) {
        model->give_up_naming();
        model->bump_layout_epoch();
        model->touch_measure_all();
    }
    return 0;
}

int frame_get_scale(lua_State* L) {
    const widget::FrameHandle frame = check_frame(L, 1);
    // The scale is kept as a float, so 0.1 cannot come back exactly: the nearest float widens to
    // about 0.100000001.
    lua_pushnumber(L, double(with_frame(L, frame, [](const Frame* r) { return r ? r->scale : 1.0f; })));
    return 1;
}

int frame_set_alpha(lua_State* L) {
    const widget::FrameHandle frame = check_frame(L, 1);
    // fmin and fmax pass over a NaN, so a NaN alpha reads as fully opaque rather than reaching
    // the renderer.
    const float alpha = std::fmax(0.0f, std::fmin(1.0f, float(number_at(L, 2))));
    const model::ModelMut model = model::borrow_mut(L);
    // The value lies between 0 and 1 by now: 1.5 was cut to 1 and -0.2 was raised to 0.
    model->arena.set_alpha(frame, alpha);
    return 0;
}

int frame_get_alpha(lua_State* L) {
    const widget::FrameHandle frame = check_frame(L, 1);
    lua_pushnumber(L, double(with_frame(L, frame, [](const Frame* r) { return r ? r->alpha : 1.0f; })));
    return 1;
}

// ---- input and drawing flags -------------------------------------------------------------------------

template <bool Frame::*Field>
int frame_enable_flag(lua_State* L) {
    const widget::FrameHandle frame = check_frame(L, 1);
    // Lua truth decides: nil, false and a missing argument clear the flag, and other values set
    // it, the number 0 included.
    const bool value = lua_toboolean(L, 2) != 0;
    const model::ModelMut model = model::borrow_mut(L);
    if (Frame* record = model->arena.frame_mut(frame)) record->*Field = value;
    return 0;
}

// The reading side of frame_enable_flag. It also serves IsClampedToScreen, whose setter is a
// function of its own because it has layout work to do.
template <bool Frame::*Field>
int frame_flag_query(lua_State* L) {
    const widget::FrameHandle frame = check_frame(L, 1);
    push_flag(L, with_frame(L, frame, [](const Frame* r) { return r && r->*Field; }));
    return 1;
}

int frame_set_clamped(lua_State* L) {
    const widget::FrameHandle frame = check_frame(L, 1);
    const bool value = lua_toboolean(L, 2) != 0;
    const model::ModelMut model = model::borrow_mut(L);
    Frame* record = model->arena.frame_mut(frame);
    // Setting the value already held stops here, so repeated calls do not bump the layout epoch.
    if (!record || record->clamped_to_screen == value) return 0;
    record->clamped_to_screen = value;
    model->give_up_naming();
    model->bump_layout_epoch();
    return 0;
}

int frame_set_hit_insets(lua_State* L) {
    const widget::FrameHandle frame = check_frame(L, 1);
    std::array<float, 4> insets{};
    // Arguments 2 to 5 are read in full before the borrow, so a bad one, say the last inset at
    // argument 5, raises without the first three having been applied.
    for (int i = 0; i < 4; ++i) insets[size_t(i)] = float(number_at(L, 2 + i));
    const model::ModelMut model = model::borrow_mut(L);
    model->arena.set_hit_rect_insets(frame, insets[0], insets[1], insets[2], insets[3]);
    return 0;
}

int frame_get_hit_insets(lua_State* L) {
    const widget::FrameHandle frame = check_frame(L, 1);
    // The lambda limits the borrow to the read itself; the four floats are copies by the time they
    // are pushed.
    const std::array<float, 4> insets = [&] {
        const model::ModelRef model = model::borrow(L);
        return model->arena.hit_rect_insets(frame);
    }();
    for (const float inset : insets) lua_pushnumber(L, double(inset));
    return 4;
}

// EnableDrawLayer and DisableDrawLayer; the upvalue is true for DisableDrawLayer. An argument that
// names no draw layer makes the call do nothing, before the receiver is looked at.
int frame_draw_layer(lua_State* L) {
    const bool disable = lua_toboolean(L, lua_upvalueindex(1)) != 0;
    // lua_type rather than lua_isstring keeps numbers out, so a number is ignored like a missing
    // argument instead of being converted.
    if (lua_type(L, 2) != LUA_TSTRING) return 0;
    size_t length = 0;
    const char* bytes = lua_tolstring(L, 2, &length);
    // A view into Lua's own string, valid because the argument stays at index 2 for the whole
    // call.
    const std::string_view word(bytes, length);
    if (!binding_abi::is_utf8(word)) return 0;
    const std::optional<uint8_t> layer = draw_layer_from_str(word);
    if (!layer) return 0;
    const widget::FrameHandle frame = check_frame(L, 1);
    const model::ModelMut model = model::borrow_mut(L);
    if (Frame* record = model->arena.frame_mut(frame)) {
        // A layer owns one bit of disabled_layers. With layer 2 the bit is 4: disabling turns a
        // mask of 1 into 5, enabling turns 5 back into 1, and repeating either call changes
        // nothing.
        const auto bit = uint8_t(1u << *layer);
        record->disabled_layers = disable ? uint8_t(record->disabled_layers | bit) : uint8_t(record->disabled_layers & ~bit);
    }
    return 0;
}

// One entry of the install, in registration order.
struct StateEntry {
    const char* name;
    lua_CFunction function;
    // Plain entries go raw into the method table, Shared ones go through region_map::set_shared,
    // and DrawLayer ones are stored as a closure with one upvalue.
    enum class How : uint8_t { Plain, Shared, DrawLayer } how = How::Plain;
    // For a shared name: the function's body with the receiver resolved, when it has one.
    region_map::FrameArmBody body = nullptr;
};

using How = StateEntry::How;

// install walks these rows from top to bottom, so their order is the registration order. The
// GetAlpha row also marks the place where the backdrop methods go in, so renaming or dropping it
// would leave them out. Shared rows without a body pass null to set_shared.
const std::array state_entries{
    StateEntry{"Show", &frame_show},
    StateEntry{"Hide", &frame_hide},
    StateEntry{"IsShown", &frame_is_shown},
    StateEntry{"IsVisible", &frame_is_visible},
    StateEntry{"GetName", &frame_get_name, How::Shared, &frame_get_name_of},
    StateEntry{"GetID", &frame_get_id},
    StateEntry{"SetID", &frame_set_id},
    StateEntry{"GetObjectType", &frame_get_type, How::Shared},
    StateEntry{"IsObjectType", &frame_is_object_type, How::Shared},
    StateEntry{"GetFrameType", &frame_get_type},
    StateEntry{"IsFrameType", &frame_is_frame_type},
    StateEntry{"GetParent", &parents::get_parent, How::Shared, &parents::get_parent_of},
    StateEntry{"GetChildren", &parents::get_children},
    StateEntry{"GetNumChildren", &parents::get_num_children},
    StateEntry{"GetRegions", &parents::get_regions},
    StateEntry{"GetNumRegions", &parents::get_num_regions},
    StateEntry{"SetParent", &parents::set_parent, How::Shared},
    StateEntry{"SetFrameStrata", &frame_set_strata},
    StateEntry{"GetFrameStrata", &frame_get_strata},
    StateEntry{"SetFrameLevel", &frame_set_level},
    StateEntry{"GetFrameLevel", &frame_get_level},
    StateEntry{"SetScale", &frame_set_scale},
    StateEntry{"GetScale", &frame_get_scale},
    StateEntry{"SetAlpha", &frame_set_alpha},
    StateEntry{"GetAlpha", &frame_get_alpha},
    StateEntry{"EnableMouse", &frame_enable_flag<&Frame::mouse_enabled>},
    StateEntry{"IsMouseEnabled", &frame_flag_query<&Frame::mouse_enabled>},
    StateEntry{"EnableKeyboard", &frame_enable_flag<&Frame::keyboard_enabled>},
    StateEntry{"IsKeyboardEnabled", &frame_flag_query<&Frame::keyboard_enabled>},
    StateEntry{"EnableDrawLayer", &frame_draw_layer, How::DrawLayer},
    StateEntry{"DisableDrawLayer", &frame_draw_layer, How::DrawLayer},
    StateEntry{"EnableMouseWheel", &frame_enable_flag<&Frame::mouse_wheel_enabled>},
    StateEntry{"IsMouseWheelEnabled", &frame_flag_query<&Frame::mouse_wheel_enabled>},
    StateEntry{"SetClampedToScreen", &frame_set_clamped},
    StateEntry{"IsClampedToScreen", &frame_flag_query<&Frame::clamped_to_screen>},
    StateEntry{"SetHitRectInsets", &frame_set_hit_insets},
    StateEntry{"GetHitRectInsets", &frame_get_hit_insets},
};

// Stores a plain or draw-layer entry raw in the method table. The installers run inside the
// object system's protected install, so a failed allocation unwinds to it.
void store_plain(lua_State* L, int methods, const StateEntry& entry) {
    // Key first, then value: lua_rawset takes both off again, so the stack ends as it began.
    // methods has to be an absolute index or a pseudo-index, because a relative one would shift
    // with these pushes.
    lua_pushstring(L, entry.name);
    if (entry.how == How::DrawLayer) {
        // Both draw layer names run the same C function, and this upvalue is what tells them
        // apart.
        lua_pushboolean(L, std::string_view(entry.name) == "DisableDrawLayer");
        lua_pushcclosure(L, entry.function, 1);
    } else {
        lua_pushcfunction(L, entry.function);
    }
    lua_rawset(L, methods);
}

}  // namespace frame_state_detail

std::span<const std::string_view> type_chain(std::optional<widget::FrameKind> kind) {
    using namespace frame_state_detail;
    if (!kind) return chain_frame;
    // There is no default label, so a compiler that checks enum switches can point out a kind
    // added without a chain. The return after the switch covers values outside the enumerators.
    switch (*kind) {
        case FrameKind::Frame:
        // A WorldFrame has no type name of its own here: it reports "Frame", and a test for
        // "WorldFrame" gives nil.
        case FrameKind::WorldFrame: return chain_frame;
        case FrameKind::Button: return chain_button;
        case FrameKind::LootButton: return chain_lootbutton;
        case FrameKind::CheckButton: return chain_checkbutton;
        case FrameKind::EditBox: return chain_editbox;
        case FrameKind::StatusBar: return chain_statusbar;
        case FrameKind::Slider: return chain_slider;
        case FrameKind::ScrollFrame: return chain_scrollframe;
        case FrameKind::Model: return chain_model;
        case FrameKind::PlayerModel: return chain_playermodel;
        case FrameKind::DressUpModel: return chain_dressupmodel;
        case FrameKind::TabardModel: return chain_tabardmodel;
        case FrameKind::MessageFrame: return chain_messageframe;
        case FrameKind::ScrollingMessageFrame: return chain_scrollingmessageframe;
        case FrameKind::ColorSelect: return chain_colorselect;
        case FrameKind::SimpleHTML: return chain_simplehtml;
        case FrameKind::MovieFrame: return chain_movieframe;
        case FrameKind::GameTooltip: return chain_gametooltip;
        case FrameKind::Minimap: return chain_minimap;
    }
    return chain_frame;
}

bool chain_contains(std::span<const std::string_view> chain, std::string_view name) {
    // Folds a to z by hand, so the locale plays no part and bytes outside ASCII are compared as
    // they are.
    const auto fold = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
    return std::any_of(chain.begin(), chain.end(), [&](std::string_view entry) {
        // The length test has to come first: std::equal with three iterators reads as many
        // characters from name as entry has, which would run past the end of a shorter name. It
        // also rules out prefixes, so "Butt" does not match "Button".
        return entry.size() == name.size() &&
               std::equal(entry.begin(), entry.end(), name.begin(), [&](char a, char b) { return fold(a) == fold(b); });
    });
}

void set_shown(lua_State* L, int index, bool shown) {
    const widget::FrameHandle frame = check_frame(L, index);
    // Declared outside the block so that the list outlives the borrow.
    widget::ChangeList changes;
    {
        const model::ModelMut model = model::borrow_mut(L);
        changes = model->arena.set_shown(frame, shown);
    }
    // Handlers are script code and may call frame methods, which borrow the model themselves, so
    // they run after the mutable borrow has ended. With no visibility change, nothing is fired.
    if (!changes.empty()) event::fire_visibility_changes(L, changes);
}

Step install(lua_State* L, int methods) {
    using namespace frame_state_detail;
    // Made absolute because the installers push values while they still need the table: -1 with
    // five values on the stack becomes 5 + 1 - 1 = 5. Positive indices and pseudo-indices stay as
    // they are.
    methods = methods > 0 || methods <= LUA_REGISTRYINDEX ? methods : lua_gettop(L) + 1 + methods;
    for (const StateEntry& entry : state_entries) {
        // A default Step counts as success, like the one returned at the end. Plain and draw layer
        // entries leave it that way, so a failure here comes from a shared entry.
        Step done;
        switch (entry.how) {
            case How::Shared:
                done = region_map::set_shared(L, methods, entry.name, entry.function, entry.body);
                break;
            case How::Plain:
            case How::DrawLayer: store_plain(L, methods, entry); break;
        }
        // Entries stored before the failed one stay in the table; nothing is rolled back here.
        if (!done) return done;
        // The backdrop methods are frame state too; they follow GetAlpha.
        if (std::string_view(entry.name) == "GetAlpha")
            if (Step backdrop_methods = backdrop::install(L, methods); !backdrop_methods) return backdrop_methods;
    }
    return {};
}

}  // namespace quarnel_ui::script::object::frame_state
