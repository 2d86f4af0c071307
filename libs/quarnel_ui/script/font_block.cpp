/*
 * Installs the font methods shared by the kinds of text widget, such as SetFont and
 * SetShadowOffset, on a method table the caller supplies. Each method is a closure that carries
 * its kind's resolver, change hook and name, so the same functions serve every kind. A call turns
 * the receiver into a region handle, works on that region's data under a short model borrow, and
 * raises errors or runs the hook after the borrow has ended. Setters also set the marks that make
 * font::repaint skip the parts a region chose for itself. set_font_args is shared with the SetFont
 * of font objects.
 */
#include "quarnel_ui/script/font_block.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include <fmt/format.h>
#include <lua.hpp>

#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/font.hpp"
#include "quarnel_ui/script/font/args.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/surface.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_ui::script::font_block {

namespace font_block_detail {

// What each method keeps of its kind, as its first upvalue; the kind name is the second.
struct KindHooks {
    // These are copied into plain Lua userdata that gets no metatable here, so no destructor will
    // run for them. Members have to stay simple values such as function pointers.
    TextRegionResolver resolver;
    ChangeHook hook;
};

// Valid only inside a method closure made by install_body, because the upvalue index refers to the
// running function.
const KindHooks& hooks_of(lua_State* L) {
    return *static_cast<const KindHooks*>(lua_touserdata(L, lua_upvalueindex(1)));
}

std::string_view kind_name_of(lua_State* L) {
    size_t size = 0;
    const char* text = lua_tolstring(L, lua_upvalueindex(2), &size);
    // The view points into the string held by the closure's upvalue, so it stays good while the
    // method runs.
    return {text, size};
}

// The receiver's text region, or its kind's error raised.
widget::RegionHandle text_region(lua_State* L) {
    return object::value_or_raise(L, hooks_of(L).resolver(L, 1));
}

// The region's data for a setter, made with the defaults when it has none; a dead region raises
// before anything is made for it (the model is released first).
types::RegionData* data_for_change(model::ModelMut& model, widget::RegionHandle region) {
    // The liveness test has to come before the subscript, which would create an entry for a dead
    // handle. Null tells the caller to release the model and then raise.
    if (!model->arena.is_live(region)) return nullptr;
    return &model->region_data[region];
}

[[noreturn]] void raise_dead_region(lua_State* L) { object::raise(L, "stale or invalid region handle"); }

// Looks up without inserting, so getters work on a const model and a region without data is
// answered with defaults.
const types::RegionData* data_for_query(const model::Model& model, widget::RegionHandle region) {
    const auto found = model.region_data.find(region);
    return found == model.region_data.end() ? nullptr : &found->second;
}

// The hook may be null. It receives the Lua state, so callers run it after their borrow has ended;
// its error is raised from the method.
void run_hook(lua_State* L) {
    if (const ChangeHook hook = hooks_of(L).hook) object::value_or_raise(L, hook(L, 1));
}

void push_colour(lua_State* L, const types::Color& c) {
    lua_pushnumber(L, double(c.r));
    lua_pushnumber(L, double(c.g));
    lua_pushnumber(L, double(c.b));
    lua_pushnumber(L, double(c.a));
}

const char* outline_word(types::Outline outline) {
    switch (outline.value()) {
    case types::Outline::Thick: return "THICKOUTLINE";
    case types::Outline::Normal: return "OUTLINE";
    default: return "";
    }
}

// A height text: optional sign, digits with an optional point, optional exponent, or inf,
// infinity, nan in any letter case; nothing around it.
std::optional<float> parse_height_text(std::string_view text) {
    std::string_view body = text;
    bool negative = false;
    // from_chars takes a minus but no plus, so the sign is handled here. The next test then
    // refuses a second sign, as in "+-5".
    if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
        negative = body.front() == '-';
        body.remove_prefix(1);
    }
    if (body.empty() || body.front() == '+' || body.front() == '-') return std::nullopt;
    // from_chars takes "nan(chars)" too; only the plain words count here.
    if (body.find('(') != std::string_view::npos) return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
    // The whole text must be used up. "12px" stops at "p", " 12" fails at the space, and "1e"
    // stops at the "e", so all three are refused.
    if (end != body.data() + body.size()) return std::nullopt;
    if (error != std::errc{} && error != std::errc::result_out_of_range) return std::nullopt;
    if (error == std::errc::result_out_of_range) {
        // Beyond the range of a double: the magnitude decides between infinity and zero.
        const auto e = body.find_first_of("eE");
        // from_chars leaves the value alone when out of range, so it is chosen here: "1e999"
        // becomes infinity and "1e-999" becomes 0. The full-length test above ensures that
        // something follows the "e".
        const bool large = e == std::string_view::npos || body.substr(e + 1).front() != '-';
        value = large ? HUGE_VAL : 0.0;
    }
    const float height = float(value);
    // The sign is put back last: "-12.5" is parsed as 12.5 and returned as -12.5, so negative
    // heights are accepted.
    return negative ? -height : height;
}

int set_font_object(lua_State* L) {
    font::args::require_table(L, 1);
    const std::optional<std::string> name = object::value_or_raise(L, font::resolve(L, "SetFontObject", 2));
    const widget::RegionHandle region = text_region(L);
    // Outcomes are noted in flags and acted on below, so no Lua error is raised while the model is
    // borrowed.
    bool dead = false;
    bool registered = true;
    bool changed = false;
    {
        model::ModelMut model = model::borrow_mut(L);
        if (!name) {
            // Nil only cuts the link. The values painted earlier stay on the region, and neither a
            // new measure nor the hook follows.
            if (types::RegionData* data = data_for_change(model, region)) data->font_object.reset();
            else dead = true;
        } else if (const font::FontObject* found = model->font_object(*name); !found) {
            registered = false;
        } else if (types::RegionData* data = data_for_change(model, region)) {
            const font::FontObject copy = *found;
            // Must be worked out before the link is overwritten. Names are compared folded, so
            // attaching the same object under another spelling repaints the region but does not
            // run the hook.
            changed = !data->font_object || font::font_key(*data->font_object) != font::font_key(*name);
            data->font_object = *name;
            font::repaint(*data, copy);
            // A new file, height or outline can alter the text's size, so this region has to be
            // measured again.
            model->touch_measure(region);
        } else {
            dead = true;
        }
    }
    if (!registered) object::raise(L, fmt::format("SetFontObject: no font object named '{}' is registered", *name));
    if (dead) raise_dead_region(L);
    if (changed) run_hook(L);
    return 0;
}

int get_font_object(lua_State* L) {
    font::args::require_table(L, 1);
    const widget::RegionHandle region = text_region(L);
    std::optional<std::string> name;
    {
        const model::ModelRef model = model::borrow(L);
        const types::RegionData* data = data_for_query(*model, region);
        // A link whose font object is not registered is answered as nil. The name is copied out so
        // that wrapper can run without the borrow.
        if (data && data->font_object && model->font_object(*data->font_object)) name = data->font_object;
    }
    if (name) font::wrapper(L, *name);
    else lua_pushnil(L);
    return 1;
}

int set_font(lua_State* L) {
    font::args::require_table(L, 1);
    // Flags are converted before the file and height, so a wrong fourth argument is reported ahead
    // of the usage error.
    const std::optional<std::string> flags = font::args::optional_text(L, 4);
    const FontArgs parts = object::value_or_raise(L, set_font_args(L, 2, 3, kind_name_of(L)));
    const widget::RegionHandle region = text_region(L);
    bool took = false;
    bool changed = false;
    {
        model::ModelMut model = model::borrow_mut(L);
        const types::RegionData* before = data_for_query(*model, region);
        const bool had = before != nullptr;
        // The old values are copied because data_for_change may add an entry, and the writes below
        // overwrite the fields they are compared with.
        const std::optional<std::string> old_font = had ? before->font : std::nullopt;
        const std::optional<float> old_height = had ? before->font_height : std::nullopt;
        const types::Outline old_outline = had ? before->outline : types::Outline{};
        // The file counts only if it is named and the model knows it. With an unknown file,
        // SetFont("x", 14) still stores and marks height 14, then returns nil and skips the hook.
        took = !parts.font.empty() && surface::font_exists(*model, parts.font);
        types::RegionData* data = data_for_change(model, region);
        if (!data) {
            // A dead region makes this setter return nil, where the other setters raise.
            took = false;
        } else {
            if (took) {
                data->font = parts.font;
                data->font_mark = true;
            }
            data->font_height = parts.height;
            data->font_height_mark = true;
            // Without flags the outline stays unmarked, so an attached font object can still
            // change it.
            if (flags) {
                data->outline = types::Outline::flags(*flags);
                data->outline_mark = true;
            }
            model->touch_measure(region);
            // Equal settings on existing data don't run the hook. A NaN height compares unequal to
            // itself, so it counts as a change on each call.
            changed = !had || old_font != data->font || !old_height || !(*old_height == parts.height) ||
                      old_outline != data->outline;
        }
    }
    if (!took) {
        lua_pushnil(L);
        return 1;
    }
    if (changed) run_hook(L);
    lua_pushinteger(L, 1);
    return 1;
}

int get_font(lua_State* L) {
    font::args::require_table(L, 1);
    const widget::RegionHandle region = text_region(L);
    std::optional<std::string> file;
    float height = 0;
    types::Outline outline{};
    {
        const model::ModelRef model = model::borrow(L);
        // The parts are copied under the borrow and pushed afterwards. A region without data
        // answers nil, 0 and the word for a default outline.
        if (const types::RegionData* data = data_for_query(*model, region)) {
            file = data->font;
            height = data->font_height.value_or(0.0f);
            outline = data->outline;
        }
    }
    if (file) lua_pushlstring(L, file->data(), file->size());
    else lua_pushnil(L);
    lua_pushnumber(L, double(height));
    lua_pushstring(L, outline_word(outline));
    return 3;
}

// The three colour and shadow setters: the change on the region's data, with the model held.
template <class Change>
void change_paint(lua_State* L, Change&& change) {
    // The change runs with the model borrowed, so it must not raise; its callers convert their
    // arguments before they get here.
    const widget::RegionHandle region = text_region(L);
    bool dead = false;
    {
        model::ModelMut model = model::borrow_mut(L);
        if (types::RegionData* data = data_for_change(model, region)) change(*data);
        else dead = true;
    }
    if (dead) raise_dead_region(L);
}

int set_text_color(lua_State* L) {
    font::args::require_table(L, 1);
    // An omitted alpha becomes 1 even if the region had another one; the font object's
    // SetTextColor keeps the old alpha.
    const types::Color colour{font::args::colour_component(L, 2), font::args::colour_component(L, 3),
                              font::args::colour_component(L, 4), font::args::optional_number(L, 5).value_or(1.0f)};
    change_paint(L, [&](types::RegionData& data) {
        // A font string's text colour is its one colour, the vertex colour too.
        data.text_color = colour;
        data.vertex_color = colour;
        // From now on repaint skips the colour, so later changes to the attached font object no
        // longer reach it.
        data.color_override = true;
    });
    return 0;
}

int get_text_color(lua_State* L) {
    font::args::require_table(L, 1);
    const widget::RegionHandle region = text_region(L);
    types::Color colour{1, 1, 1, 1};
    {
        const model::ModelRef model = model::borrow(L);
        if (const types::RegionData* data = data_for_query(*model, region)) colour = data->text_color;
    }
    push_colour(L, colour);
    return 4;
}

int set_shadow_color(lua_State* L) {
    font::args::require_table(L, 1);
    const types::Color colour{font::args::colour_component(L, 2), font::args::colour_component(L, 3),
                              font::args::colour_component(L, 4), font::args::optional_number(L, 5).value_or(1.0f)};
    change_paint(L, [&](types::RegionData& data) {
        // Without a shadow, the stored fields may hold leftovers, so they are reset before one
        // part is set; otherwise an old offset could show up with the new colour.
        if (!data.has_shadow) data.shadow = types::Shadow{types::Color{0, 0, 0, 1}, 0, 0};
        data.shadow.color = colour;
        data.has_shadow = true;
        // The mark covers colour and offset together: after this call, a font object's new shadow
        // offset no longer reaches the region either.
        data.shadow_mark = true;
    });
    return 0;
}

// The region's shadow as the getters answer it: black and opaque at 0, 0 when it has none.
types::Shadow shadow_of(lua_State* L) {
    const widget::RegionHandle region = text_region(L);
    const model::ModelRef model = model::borrow(L);
    const types::RegionData* data = data_for_query(*model, region);
    if (!data || !data->has_shadow) return types::Shadow{types::Color{0, 0, 0, 1}, 0, 0};
    return data->shadow;
}

int get_shadow_color(lua_State* L) {
    font::args::require_table(L, 1);
    push_colour(L, shadow_of(L).color);
    return 4;
}

int set_shadow_offset(lua_State* L) {
    font::args::require_table(L, 1);
    const float x = font::args::number(L, 2);
    const float y = font::args::number(L, 3);
    change_paint(L, [&](types::RegionData& data) {
        // Gives a region without a shadow an opaque black one, so setting just the offset makes it
        // visible to the getters.
        if (!data.has_shadow) data.shadow = types::Shadow{types::Color{0, 0, 0, 1}, 0, 0};
        data.shadow.x = x;
        data.shadow.y = y;
        data.has_shadow = true;
        data.shadow_mark = true;
    });
    return 0;
}

int get_shadow_offset(lua_State* L) {
    font::args::require_table(L, 1);
    const types::Shadow shadow = shadow_of(L);
    lua_pushnumber(L, double(shadow.x));
    lua_pushnumber(L, double(shadow.y));
    return 2;
}

struct BlockMethod {
    const char* name;
    lua_CFunction function;
};

// Each entry becomes one closure per install. The size has to match the entries, since a shortfall
// would leave null names that install_body would still try to set.
constexpr std::array<BlockMethod, 10> kBlockMethods{{
    {"SetFontObject", &set_font_object},     {"GetFontObject", &get_font_object},
    {"SetFont", &set_font},                  {"GetFont", &get_font},
    {"SetTextColor", &set_text_color},       {"GetTextColor", &get_text_color},
    {"SetShadowColor", &set_shadow_color},   {"GetShadowColor", &get_shadow_color},
    {"SetShadowOffset", &set_shadow_offset}, {"GetShadowOffset", &get_shadow_offset},
}};

// Lives on the stack of install for the length of the protected call. The name is only a view, so
// install_body copies it into a Lua string.
struct InstallJob {
    KindHooks hooks;
    std::string_view kind_name;
};

// Sets the methods on the table at 1; the job is the light userdata at 2. The body runs on a stack
// level of its own, so the caller's table comes in as an argument, never by the caller's index.
int install_body(lua_State* L) {
    // Runs inside the protected call, so a wrong table argument comes back as a Step error.
    luaL_checktype(L, 1, LUA_TTABLE);
    const InstallJob& job = *static_cast<const InstallJob*>(lua_touserdata(L, 2));
    for (const BlockMethod& method : kBlockMethods) {
        // Each round pushes the method name, a fresh userdata with a copy of the hooks, and the
        // kind name. The closure takes the last two as upvalues 1 and 2, the order hooks_of and
        // kind_name_of expect.
        lua_pushstring(L, method.name);
        *static_cast<KindHooks*>(lua_newuserdata(L, sizeof(KindHooks))) = job.hooks;
        lua_pushlstring(L, job.kind_name.data(), job.kind_name.size());
        lua_pushcclosure(L, method.function, 2);
        // Pops the name and the closure, which leaves the stack level for the next round. The raw
        // set also bypasses any __newindex of the table.
        lua_rawset(L, 1);
    }
    return 0;
}

}  // namespace font_block_detail

LuaError set_font_usage(std::string_view kind_name) {
    return LuaError{fmt::format("Usage: <{}>:SetFont(\"font\", fontHeight [, flags])", kind_name)};
}

// Checks the file before the height, so a call with both wrong reports the file. An empty file
// name is no error here; callers see it as "no file taken" and still use the height.
std::expected<FontArgs, LuaError> set_font_args(lua_State* L, int font_index, int height_index,
                                                std::string_view kind_name) {
    FontArgs parts;
    switch (lua_type(L, font_index)) {
    case LUA_TNUMBER: {
        const float value = float(lua_tonumber(L, font_index));
        // A number is accepted as a file name and written without an exponent, so 12 becomes "12".
        // 64 characters are enough for any float in this form.
        std::array<char, 64> text{};
        const auto written = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
        parts.font.assign(text.data(), written.ptr);
        break;
    }
    case LUA_TSTRING: {
        size_t size = 0;
        const char* text = lua_tolstring(L, font_index, &size);
        parts.font.assign(text, size);
        if (!binding_abi::is_utf8(parts.font)) {
            return std::unexpected(LuaError{fmt::format("bad argument #{} (invalid UTF-8 text)", font_index)});
        }
        break;
    }
    default: return std::unexpected(set_font_usage(kind_name));
    }
    switch (lua_type(L, height_index)) {
    case LUA_TNUMBER: parts.height = float(lua_tonumber(L, height_index)); break;
    case LUA_TSTRING: {
        size_t size = 0;
        const char* text = lua_tolstring(L, height_index, &size);
        // Strings go through the stricter parser instead of Lua's own conversion, so "14" works
        // while " 14 " and "0x10" give the usage error.
        const std::optional<float> height = font_block_detail::parse_height_text({text, size});
        if (!height) return std::unexpected(set_font_usage(kind_name));
        parts.height = *height;
        break;
    }
    default: return std::unexpected(set_font_usage(kind_name));
    }
    return parts;
}

Step install(lua_State* L, int method_table, TextRegionResolver resolver, std::string_view kind_name,
             ChangeHook hook) {
    // Turns a relative index into an absolute one before anything is pushed: with 5 values on the
    // stack, -1 becomes 5 - 1 + 1 = 5. Indices at or below LUA_REGISTRYINDEX are pseudo-indices
    // and stay as they are.
    if (method_table < 0 && method_table > LUA_REGISTRYINDEX) method_table = lua_gettop(L) + method_table + 1;
    font_block_detail::InstallJob job{font_block_detail::KindHooks{resolver, hook}, kind_name};
    lua_pushcfunction(L, &font_block_detail::install_body);
    lua_pushvalue(L, method_table);
    // Passing the address of a local works because the job is read only during the protected call
    // below; the closures keep their own copies.
    lua_pushlightuserdata(L, &job);
    return pcall_step(L, 2);
}

}  // namespace quarnel_ui::script::font_block
