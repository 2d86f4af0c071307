// The font string's own methods. Setters record into the region's data and name the region for
// measuring; nothing here measures except GetStringWidth, which asks the host's measurer at once.
#include "quarnel_ui/script/region/text.hpp"

#include <lua.hpp>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "quarnel_ui/justify.hpp"
#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/font_block.hpp"
#include "quarnel_ui/script/measure/host.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/region.hpp"
#include "quarnel_ui/script/region/args.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_ui/widget.hpp"

namespace quarnel_ui::script::region::text::text_detail {

using object::raise;
using types::RegionData;
using widget::RegionHandle;

// Kind name given to the justification usage errors and to the font block, so both speak of the
// same widget kind.
constexpr std::string_view kKindName = "FontString";

std::string_view text_type_name(lua_State* L, int index) { return region::args::region_arg_type_name(L, index); }

// The receiver: a table (else the binding's conversion error) naming a live region.
RegionHandle text_self(lua_State* L) {
    if (lua_type(L, 1) != LUA_TTABLE) raise(L, object::table_expected(L, 1));
    auto handle = region_handle_of(L, 1);
    if (!handle) raise(L, handle.error());
    return *handle;
}

// A required number: a Lua number or a string Lua reads as one.
double text_number(lua_State* L, int index) { return region::args::region_required_number(L, index); }

// A justification word: a string, or a number taken as its text.
std::string text_word(lua_State* L, int index) {
    // A missing argument becomes LUA_TNONE and fails the check below just as nil or a table does.
    const int type = index > lua_gettop(L) ? LUA_TNONE : lua_type(L, index);
    if (type != LUA_TSTRING && type != LUA_TNUMBER) {
        raise(L, fmt::format("bad argument #{} (string expected, got {})", index, text_type_name(L, index)));
    }
    size_t length = 0;
    // lua_tolstring turns a number into a string in its stack slot and returns memory owned by
    // Lua, so the bytes are copied out; the explicit length keeps embedded zeros.
    const char* bytes = lua_tolstring(L, index, &length);
    return std::string(bytes, length);
}

// The region's data, made with its defaults when absent; none for a region no longer live.
RegionData* text_record(model::Model& model, RegionHandle region) {
    // The lookup below inserts a missing record, so liveness is checked first; otherwise a dead
    // handle would leave an entry behind.
    if (!model.arena.is_live(region)) return nullptr;
    return &model.region_data[region];
}

// Never creates a record, so a getter leaves an untouched region without data and must supply the
// default itself when this answers null.
const RegionData* text_find(const model::Model& model, RegionHandle region) {
    const auto found = model.region_data.find(region);
    return found == model.region_data.end() ? nullptr : &found->second;
}

// The scale a region's text is drawn at: its owner's effective scale, 1 without a live owner.
float text_draw_scale(const model::Model& model, RegionHandle region) {
    // Either lookup can fail, the region's or its owner's, and both fall back to 1. natural_w
    // feeds the result into the measure key.
    const widget::Region* record = model.arena.region(region);
    if (!record) return 1.0f;
    const widget::Frame* owner = model.arena.frame(record->owner);
    return owner ? owner->effective_scale : 1.0f;
}

// ---- methods ---------------------------------------------------------------------------------------

int set_text(lua_State* L) {
    // Checked ahead of the text so that a wrong receiver is reported first. The handle is resolved
    // only afterwards: a table that names no region, given with a bad text, yields the text's
    // error. All raises come before the borrow.
    if (lua_type(L, 1) != LUA_TTABLE) raise(L, object::table_expected(L, 1));
    auto text = binding_abi::text_arg(L, 2);
    if (!text) raise(L, text.error());
    const RegionHandle region = text_self(L);
    model::ModelMut model = model::borrow_mut(L);
    if (RegionData* data = text_record(*model, region)) {
        data->text = std::move(*text);
        // An alpha gradient belongs to the text it was set for, so new text drops it, even when
        // the new text equals the old.
        data->alpha_gradient.reset();
        model->touch_measure(region);
    }
    return 0;
}

// Answers nil for a region without data, for text never set and for empty text alike. The string
// is copied out so that the borrow has ended before the push, which allocates in Lua.
int get_text(lua_State* L) {
    const RegionHandle region = text_self(L);
    std::optional<std::string> text;
    {
        model::ModelRef model = model::borrow(L);
        if (const RegionData* data = text_find(*model, region); data && data->text && !data->text->empty()) text = *data->text;
    }
    if (text) lua_pushlstring(L, text->data(), text->size());
    else lua_pushnil(L);
    return 1;
}

int get_string_width(lua_State* L) {
    lua_pushnumber(L, double(natural_w(L, 1)));
    return 1;
}

// One body serves both axes; the template flag picks the usage message, the bit mask and the mark.
// An unknown word raises before the model is borrowed, so the stored bits stay as they were.
template <bool Horizontal>
int set_justify(lua_State* L) {
    if (lua_type(L, 1) != LUA_TTABLE) raise(L, object::table_expected(L, 1));
    const std::string word = text_word(L, 2);
    const RegionHandle region = text_self(L);
    const std::optional<uint32_t> bit = justify::parse_bits(word);
    if (!bit) raise(L, Horizontal ? justify::usage_h(kKindName) : justify::usage_v(kKindName));
    model::ModelMut model = model::borrow_mut(L);
    RegionData* data = text_record(*model, region);
    if (!data) return 0;
    // A word of the other axis clears this one, which then draws centred (in the middle).
    const uint32_t axis = Horizontal ? justify::kHorizontalBits : justify::kVerticalBits;
    // Only this axis is replaced. With LEFT and MIDDLE stored (1 + 16 = 17), SetJustifyH("RIGHT")
    // keeps 16 and adds 4, giving 20; SetJustifyH("TOP") keeps 16 and adds nothing, because 8 lies
    // outside the horizontal bits.
    data->set_justify_bits((data->justify_bits() & ~axis) | (*bit & axis));
    if constexpr (Horizontal)
        data->justify_h_mark = true;
    else
        data->justify_v_mark = true;
    return 0;
}

// justify_of answers both axes in one value, with its defaults when there is no data; the template
// flag picks the axis whose name is returned.
template <bool Horizontal>
int get_justify(lua_State* L) {
    const uint32_t bits = justify_of(L, 1);
    const std::string_view name = Horizontal ? justify::Justify::name_h(bits) : justify::Justify::name_v(bits);
    lua_pushlstring(L, name.data(), name.size());
    return 1;
}

int set_non_space_wrap(lua_State* L) {
    // Only an explicit false switches the wrap off. A missing argument, nil or 0 switches it on.
    const bool on = !(lua_gettop(L) >= 2 && lua_type(L, 2) == LUA_TBOOLEAN && !lua_toboolean(L, 2));
    const RegionHandle region = text_self(L);
    model::ModelMut model = model::borrow_mut(L);
    if (RegionData* data = text_record(*model, region)) data->non_space_wrap = on;
    return 0;
}

// Answers 1 or nil, not a boolean. Only a stored false gives nil; a region without data counts as
// wrapping.
int can_non_space_wrap(lua_State* L) {
    const RegionHandle region = text_self(L);
    bool off = false;
    {
        model::ModelRef model = model::borrow(L);
        const RegionData* data = text_find(*model, region);
        off = data && data->non_space_wrap == false;
    }
    if (off) lua_pushnil(L);
    else lua_pushnumber(L, 1);
    return 1;
}

// The number is checked before the handle is resolved, so a bad height is reported ahead of a
// table that names no region. The height is narrowed to float, and the region is then named for
// measuring.
int set_text_height(lua_State* L) {
    if (lua_type(L, 1) != LUA_TTABLE) raise(L, object::table_expected(L, 1));
    const float height = float(text_number(L, 2));
    const RegionHandle region = text_self(L);
    model::ModelMut model = model::borrow_mut(L);
    if (RegionData* data = text_record(*model, region)) {
        data->text_height = height;
        model->touch_measure(region);
    }
    return 0;
}

// Stores value (3) under key (2) in table (1).
int text_store(lua_State* L) {
    // Runs as a protected call with exactly three stack slots. lua_settable honours metamethods
    // and may raise, which the protected call turns into a failed Step for install.
    lua_settable(L, 1);
    return 0;
}

struct TextEntry {
    const char* name;
    lua_CFunction function;
};

// The size must match the list: more entries do not compile, and fewer would leave null names and
// functions at the end.
constexpr std::array<TextEntry, 10> text_entries{{
    {"SetText", set_text},
    {"GetText", get_text},
    {"GetStringWidth", get_string_width},
    {"SetJustifyH", set_justify<true>},
    {"SetJustifyV", set_justify<false>},
    {"GetJustifyH", get_justify<true>},
    {"GetJustifyV", get_justify<false>},
    {"SetNonSpaceWrap", set_non_space_wrap},
    {"CanNonSpaceWrap", can_non_space_wrap},
    {"SetTextHeight", set_text_height},
}};

}  // namespace quarnel_ui::script::region::text::text_detail

namespace quarnel_ui::script::region::text {

// Returns the bits by value, so the borrow is over when the caller pushes its result.
uint32_t justify_of(lua_State* L, int self) {
    if (lua_type(L, self) != LUA_TTABLE) object::raise(L, object::table_expected(L, self));
    auto region = region_handle_of(L, self);
    if (!region) object::raise(L, region.error());
    model::ModelRef model = model::borrow(L);
    const types::RegionData* data = text_detail::text_find(*model, *region);
    return data ? data->justify_bits() : (justify::kCenter | justify::kMiddle);
}

float natural_w(lua_State* L, int self) {
    if (lua_type(L, self) != LUA_TTABLE) object::raise(L, object::table_expected(L, self));
    auto region = region_handle_of(L, self);
    if (!region) object::raise(L, region.error());
    // Must come before the borrow below, because it takes the Lua state and updates the
    // measurement in the model itself.
    measure::ensure_measured(L, *region);
    model::ModelRef model = model::borrow(L);
    const types::RegionData* data = text_detail::text_find(*model, *region);
    if (!data || !data->measured) return 0.0f;
    // The key is computed again from the current data and draw scale. A measurement stored under
    // another key is out of date, and 0 is answered instead of its old width.
    const uint64_t key = data->measure_key(text_detail::text_draw_scale(*model, *region));
    return data->measured->key == key ? data->measured->unwrapped_width : 0.0f;
}

Step install(lua_State* L, int region_methods) {
    // The pushes below would shift a relative index, so it is made absolute: -1 with five slots in
    // use becomes 5. Pseudo-indices, from LUA_REGISTRYINDEX down, do not depend on the top and
    // stay unchanged.
    if (region_methods < 0 && region_methods > LUA_REGISTRYINDEX) region_methods = lua_gettop(L) + region_methods + 1;
    for (const text_detail::TextEntry& entry : text_detail::text_entries) {
        // Each store runs protected on its own, so the first failure is the one reported.
        lua_pushcfunction(L, text_detail::text_store);
        lua_pushvalue(L, region_methods);
        lua_pushstring(L, entry.name);
        lua_pushcfunction(L, entry.function);
        if (Step stored = pcall_step(L, 3); !stored) return stored;
    }
    return font_block::install(L, region_methods, &region_handle_of, text_detail::kKindName);
}

}  // namespace quarnel_ui::script::region::text
