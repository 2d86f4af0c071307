/*
 * Gives Lua its font objects: install sets up the registry tables and CreateFont, and the methods
 * read or change records kept in the script model. A Lua-side font object carries its name at
 * T[0]; name_of reads it, and font_key turns it into the key of the record. Getters take a copy
 * through read, so nothing is pushed to Lua while the model is borrowed. Setters convert their
 * arguments first and then hand a small change to edit, which alters the record and has propagate
 * repaint the attached text regions. The shared helpers return errors as values, which the methods
 * raise once the borrow has ended.
 */
#include "quarnel_ui/script/font.hpp"

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>
#include <lua.hpp>

#include "quarnel_ui/justify.hpp"
#include "quarnel_ui/script/font/args.hpp"
#include "quarnel_ui/script/font_block.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"

namespace quarnel_ui::script::font {

namespace font_methods_detail {

// Folds both names with the function that also makes the record keys, so a region's link matches
// exactly when it would find the same record.
bool same_name_ignoring_case(std::string_view a, std::string_view b) { return font_key(a) == font_key(b); }

// The words GetFont returns as its third value; an outline other than these two gives the empty
// string.
const char* outline_word(types::Outline outline) {
    switch (outline.value()) {
    case types::Outline::Thick: return "THICKOUTLINE";
    case types::Outline::Normal: return "OUTLINE";
    default: return "";
    }
}

// The font object a method's receiver names, read for a getter; raises for a receiver without name.
FontObject receiver_font(lua_State* L) {
    // The type check comes first so that a non-table receiver gets the usual argument error
    // instead of the missing-name message of name_of.
    args::require_table(L, 1);
    return object::value_or_raise(L, read(L, 1));
}

// The change runs while the model is borrowed, so it must not raise or call into Lua. Callers read
// and convert every argument beforehand and capture the results.
void edit_receiver(lua_State* L, const std::function<void(FontObject&)>& change) {
    object::value_or_raise(L, edit(L, 1, change));
}

void push_colour(lua_State* L, const types::Color& c) {
    lua_pushnumber(L, double(c.r));
    lua_pushnumber(L, double(c.g));
    lua_pushnumber(L, double(c.b));
    lua_pushnumber(L, double(c.a));
}

// A missing name is passed on as none, so create_font raises its own message. On success the
// wrapper it pushed is the one result.
int create_font_fn(lua_State* L) {
    std::optional<std::string> name = args::optional_text(L, 1);
    if (!name) create_font(L, std::nullopt);
    else create_font(L, *name);
    return 1;
}

int get_object_type(lua_State* L) {
    args::require_table(L, 1);
    lua_pushliteral(L, "Font");
    return 1;
}

// Compares the folded type word, so "Font" and "FONT" both answer 1; another word answers nil
// rather than false.
int is_object_type(lua_State* L) {
    args::require_table(L, 1);
    const std::string type = object::text_argument(L, 2);
    if (font_key(type) == "font") lua_pushinteger(L, 1);
    else lua_pushnil(L);
    return 1;
}

int get_name(lua_State* L) {
    args::require_table(L, 1);
    const std::string name = object::value_or_raise(L, name_of(L, 1));
    lua_pushlstring(L, name.data(), name.size());
    return 1;
}

// Copies the source's parts into the receiver and keeps no link, so later changes to the source
// don't follow. The argument is resolved first because nil has to end here without a change, while
// copy_from would refuse it.
int set_font_object(lua_State* L) {
    args::require_table(L, 1);
    const std::optional<std::string> source = object::value_or_raise(L, resolve(L, "SetFontObject", 2));
    if (!source) return 0;
    object::value_or_raise(L, copy_from(L, 1, 2, "SetFontObject"));
    return 0;
}

// Unlike SetFontObject, nil is an error here.
int copy_font_object(lua_State* L) {
    args::require_table(L, 1);
    object::value_or_raise(L, resolve_required(L, "CopyFontObject", 2));
    object::value_or_raise(L, copy_from(L, 1, 2, "CopyFontObject"));
    return 0;
}

// A font object keeps no record of the object it was copied from, so the answer is nil for every
// table receiver.
int get_font_object(lua_State* L) {
    args::require_table(L, 1);
    lua_pushnil(L);
    return 1;
}

// An empty file name keeps the old file but the height is still written: SetFont("", 14) sets
// height 14 and returns nil. The outline changes only when flags are given. The file is not looked
// up here, unlike in the text widgets' SetFont.
int set_font(lua_State* L) {
    args::require_table(L, 1);
    font_block::FontArgs parts = object::value_or_raise(L, font_block::set_font_args(L, 2, 3, "Font"));
    const std::optional<std::string> flags = args::optional_text(L, 4);
    const bool took = !parts.font.empty();
    edit_receiver(L, [&](FontObject& object) {
        if (took) object.font = parts.font;
        object.height = parts.height;
        if (flags) object.outline = types::Outline::flags(*flags);
    });
    if (took) lua_pushinteger(L, 1);
    else lua_pushnil(L);
    return 1;
}

// Unset parts are answered as nil for the file and 0 for the height, so the result count stays
// three.
int get_font(lua_State* L) {
    const FontObject object = receiver_font(L);
    if (object.font) lua_pushlstring(L, object.font->data(), object.font->size());
    else lua_pushnil(L);
    lua_pushnumber(L, object.height ? double(*object.height) : 0.0);
    lua_pushstring(L, outline_word(object.outline));
    return 3;
}

int set_text_color(lua_State* L) {
    args::require_table(L, 1);
    const float red = args::colour_component(L, 2);
    const float green = args::colour_component(L, 3);
    const float blue = args::colour_component(L, 4);
    const std::optional<float> alpha = args::optional_number(L, 5);
    edit_receiver(L, [&](FontObject& object) {
        // An omitted alpha keeps the one the object has: with colour alpha 0.5, SetTextColor(1, 0,
        // 0) stores 1, 0, 0, 0.5. Without a colour it becomes 1.
        const float a = alpha ? *alpha : object.color ? object.color->a : 1.0f;
        object.color = types::Color{red, green, blue, a};
    });
    return 0;
}

int get_text_color(lua_State* L) {
    const FontObject object = receiver_font(L);
    push_colour(L, object.color.value_or(types::Color{1, 1, 1, 1}));
    return 4;
}

// Alpha is stored inside the colour. An object without a colour therefore gains an explicit white
// one, which repaint then gives to attached regions that have no colour of their own.
int set_alpha(lua_State* L) {
    args::require_table(L, 1);
    const float alpha = args::number(L, 2);
    edit_receiver(L, [&](FontObject& object) {
        types::Color colour = object.color.value_or(types::Color{1, 1, 1, 1});
        colour.a = alpha;
        object.color = colour;
    });
    return 0;
}

int get_alpha(lua_State* L) {
    const FontObject object = receiver_font(L);
    lua_pushnumber(L, object.color ? double(object.color->a) : 1.0);
    return 1;
}

int set_shadow_color(lua_State* L) {
    args::require_table(L, 1);
    const float red = args::colour_component(L, 2);
    const float green = args::colour_component(L, 3);
    const float blue = args::colour_component(L, 4);
    // An omitted alpha becomes 1 here, even when the shadow already had another value;
    // SetTextColor keeps the old one instead.
    const float alpha = args::optional_number(L, 5).value_or(1.0f);
    edit_receiver(L, [&](FontObject& object) {
        // Starts from the existing shadow so its offset survives; a new shadow begins at 0, 0.
        FontShadow shadow = object.shadow.value_or(FontShadow{types::Color{0, 0, 0, 1}, 0, 0});
        shadow.color = types::Color{red, green, blue, alpha};
        object.shadow = shadow;
    });
    return 0;
}

int get_shadow_color(lua_State* L) {
    const FontObject object = receiver_font(L);
    push_colour(L, object.shadow ? object.shadow->color : types::Color{0, 0, 0, 1});
    return 4;
}

int set_shadow_offset(lua_State* L) {
    args::require_table(L, 1);
    const float x = args::number(L, 2);
    const float y = args::number(L, 3);
    edit_receiver(L, [&](FontObject& object) {
        // Keeps the colour of an existing shadow. A first call creates an opaque black one, so
        // setting just the offset is enough to give the object a shadow.
        FontShadow shadow = object.shadow.value_or(FontShadow{types::Color{0, 0, 0, 1}, 0, 0});
        shadow.x = x;
        shadow.y = y;
        object.shadow = shadow;
    });
    return 0;
}

int get_shadow_offset(lua_State* L) {
    const FontObject object = receiver_font(L);
    lua_pushnumber(L, object.shadow ? double(object.shadow->x) : 0.0);
    lua_pushnumber(L, object.shadow ? double(object.shadow->y) : 0.0);
    return 2;
}

// SetJustifyH and SetJustifyV: a word of the other axis is accepted and changes nothing.
int set_justify(lua_State* L, bool horizontal) {
    args::require_table(L, 1);
    const std::string word = object::text_argument(L, 2);
    // The word is first checked against both axes, so an unknown word raises the usage text while
    // one of the other axis gets past this check.
    const std::optional<uint32_t> bit = justify::parse_bits(word);
    if (!bit) object::raise(L, horizontal ? justify::usage_h("Font") : justify::usage_v("Font"));
    const uint32_t axis = horizontal ? justify::kHorizontalBits : justify::kVerticalBits;
    // Leaves before edit_receiver, so a word of the other axis neither registers a record nor
    // repaints a region.
    if ((*bit & axis) == 0) return 0;
    edit_receiver(L, [&](FontObject& object) {
        if (horizontal) object.justify_h = justify::Horizontal(justify::parse_h(word));
        else object.justify_v = justify::Vertical(justify::parse_v(word));
    });
    return 0;
}

int set_justify_h(lua_State* L) { return set_justify(L, true); }
int set_justify_v(lua_State* L) { return set_justify(L, false); }

int get_justify_h(lua_State* L) {
    const FontObject object = receiver_font(L);
    // An unset axis is answered as centre, but the record stays unset, so repaint still leaves the
    // regions' own value alone.
    const auto word = justify::name_h(uint8_t(object.justify_h.value_or(justify::Horizontal::Center)));
    lua_pushlstring(L, word.data(), word.size());
    return 1;
}

int get_justify_v(lua_State* L) {
    const FontObject object = receiver_font(L);
    const auto word = justify::name_v(uint8_t(object.justify_v.value_or(justify::Vertical::Middle)));
    lua_pushlstring(L, word.data(), word.size());
    return 1;
}

// The size is written out and has to match the entries: with fewer entries the rest would be
// filled with null names and functions, and set_methods receives the whole array.
constexpr std::array<object::Method, 20> kFontObjectMethods{{
    {"GetObjectType", &get_object_type},     {"IsObjectType", &is_object_type},
    {"GetName", &get_name},                  {"SetFontObject", &set_font_object},
    {"CopyFontObject", &copy_font_object},   {"GetFontObject", &get_font_object},
    {"SetFont", &set_font},                  {"GetFont", &get_font},
    {"SetTextColor", &set_text_color},       {"GetTextColor", &get_text_color},
    {"SetAlpha", &set_alpha},                {"GetAlpha", &get_alpha},
    {"SetShadowColor", &set_shadow_color},   {"GetShadowColor", &get_shadow_color},
    {"SetShadowOffset", &set_shadow_offset}, {"GetShadowOffset", &get_shadow_offset},
    {"SetJustifyH", &set_justify_h},         {"GetJustifyH", &get_justify_h},
    {"SetJustifyV", &set_justify_v},         {"GetJustifyV", &get_justify_v},
}};

}  // namespace font_methods_detail

Step install(lua_State* L) {
    using namespace font_methods_detail;
    // Creating tables and setting fields can raise in Lua, so the work runs under protect and a
    // failure comes back as a Step.
    return protect(L, [](lua_State* state) {
        lua_newtable(state);
        // Replaces the wrapper cache of an earlier install, if there was one.
        lua_setfield(state, LUA_REGISTRYINDEX, kFontWrappers);
        lua_newtable(state);
        const int methods = lua_gettop(state);
        object::set_methods(state, methods, kFontObjectMethods);
        lua_newtable(state);
        lua_pushvalue(state, methods);
        lua_setfield(state, -2, "__index");
        // The metatable is on top and the method table below it, so they are popped into the
        // registry in this order. Swapping the two lines would store each under the other's name.
        lua_setfield(state, LUA_REGISTRYINDEX, kFontMeta);
        lua_setfield(state, LUA_REGISTRYINDEX, kFontMethods);
        lua_pushcfunction(state, &create_font_fn);
        lua_setglobal(state, "CreateFont");
    });
}

void create_font(lua_State* L, std::optional<std::string_view> name) {
    if (!name) object::raise(L, "CreateFont: a font name is required (it becomes a global)");
    {
        // The borrow ends with this block, before wrapper and publish_global work on the Lua
        // state. try_emplace leaves an existing record untouched, so creating a known name again
        // does not reset its settings.
        model::ModelMut model = model::borrow_mut(L);
        model->font_objects.try_emplace(font_key(*name));
    }
    // The record key is folded but the wrapper gets the name as spelled; its stack slot becomes
    // the result of CreateFont.
    wrapper(L, *name);
    object::value_or_raise(L, object::publish_global(L, *name, -1));
}

void publish(lua_State* L, std::string_view name) {
    wrapper(L, name);
    // The outcome is held back until the wrapper is popped, so the stack is balanced before an
    // error is raised. No record is registered here; read answers defaults for such a name until
    // edit or copy_from makes one.
    Step published = object::publish_global(L, name, -1);
    lua_pop(L, 1);
    object::value_or_raise(L, std::move(published));
}

std::expected<std::string, LuaError> name_of(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TTABLE) return std::unexpected(LuaError{std::string(missing_name_message)});
    // A raw read looks at the table itself and ignores its metatable, so an __index handler can't
    // supply an identity or run code.
    lua_rawgeti(L, index, 0);
    // A number at T[0] is refused too; lua_tolstring would otherwise convert it in place inside
    // the table's value on the stack.
    if (lua_type(L, -1) != LUA_TSTRING) {
        lua_pop(L, 1);
        return std::unexpected(LuaError{std::string(missing_name_message)});
    }
    size_t size = 0;
    const char* text = lua_tolstring(L, -1, &size);
    // Copied before the pop, because the pointer is only good while Lua still holds the string.
    std::string name(text, size);
    lua_pop(L, 1);
    return name;
}

std::expected<std::optional<std::string>, LuaError> resolve(lua_State* L, std::string_view context, int index) {
    switch (lua_type(L, index)) {
    case LUA_TNONE:
    case LUA_TNIL: return std::optional<std::string>{};
    // Only real strings count as names. A number falls to the default case, so 12 gives "got
    // integer".
    case LUA_TSTRING: {
        size_t size = 0;
        const char* text = lua_tolstring(L, index, &size);
        return std::optional<std::string>{std::string(text, size)};
    }
    case LUA_TTABLE: {
        // The message of name_of is replaced by one that names the calling method, since a frame
        // passed as a font is a table as well.
        auto name = name_of(L, index);
        if (!name) {
            return std::unexpected(LuaError{fmt::format(
                "{}: the argument is a table but not a font object (a frame or region cannot be a font)", context)});
        }
        return std::optional<std::string>{std::move(*name)};
    }
    default:
        return std::unexpected(LuaError{fmt::format("{}: expected a font object, a font name, or nil, got {}", context,
                                                    args::value_kind(L, index))});
    }
}

std::expected<std::string, LuaError> resolve_required(lua_State* L, std::string_view context, int index) {
    auto name = resolve(L, context, index);
    if (!name) return std::unexpected(std::move(name.error()));
    if (!*name) {
        return std::unexpected(LuaError{fmt::format("{}: expected a font object or a font name, got nil", context)});
    }
    return std::move(**name);
}

std::expected<FontObject, LuaError> read(lua_State* L, int index) {
    auto name = name_of(L, index);
    if (!name) return std::unexpected(std::move(name.error()));
    const model::ModelRef model = model::borrow(L);
    const FontObject* object = model->font_object(*name);
    // Returns by value, so the caller can use the result after the borrow has ended.
    return object ? *object : FontObject{};
}

Step copy_from(lua_State* L, int destination, int source, std::string_view context) {
    auto source_name = resolve_required(L, context, source);
    if (!source_name) return std::unexpected(std::move(source_name.error()));
    FontObject copy;
    {
        const model::ModelRef model = model::borrow(L);
        const FontObject* found = model->font_object(*source_name);
        if (!found) {
            return std::unexpected(
                LuaError{fmt::format("{}: no font object named '{}' is registered", context, *source_name)});
        }
        // The parts are copied out before the destination is touched: the write below may insert a
        // record, and the source pointer should not be relied on across that. Copying an object
        // onto itself works for the same reason.
        copy = *found;
    }
    auto destination_name = name_of(L, destination);
    if (!destination_name) return std::unexpected(std::move(destination_name.error()));
    model::ModelMut model = model::borrow_mut(L);
    // The whole record is replaced, so parts the source leaves unset become unset in the
    // destination too.
    model->font_objects[font_key(*destination_name)] = std::move(copy);
    propagate(*model, *destination_name);
    return {};
}

Step edit(lua_State* L, int index, const std::function<void(FontObject&)>& change) {
    auto name = name_of(L, index);
    if (!name) return std::unexpected(std::move(name.error()));
    model::ModelMut model = model::borrow_mut(L);
    // The subscript creates a default record for a new name. Both the change and the repaint
    // happen under one borrow, so no reader sees the record changed and the regions not.
    change(model->font_objects[font_key(*name)]);
    propagate(*model, *name);
    return {};
}

void propagate(model::Model& model, std::string_view name) {
    const FontObject* found = model.font_object(name);
    if (!found) return;
    const FontObject copy = *found;
    // Walks the data of all regions, as no list of attached ones is kept; the cost of each font
    // object change grows with the number of regions.
    for (auto& [region, data] : model.region_data) {
        if (data.font_object && font_methods_detail::same_name_ignoring_case(*data.font_object, name)) {
            repaint(data, copy);
        }
    }
    // Dropped after the repaint, since a new file, height or outline can change the size of the
    // text.
    model.stale_measures.reset();
}

// Each part has its own mark, set when the region's own setter wrote it, and a marked part is
// skipped. A part the object leaves unset keeps the region's present value: an object with a file
// but no height changes the file of a region at height 12 and leaves the 12. The outline has no
// unset state, so an unmarked region takes it each time.
void repaint(types::RegionData& data, const FontObject& object) {
    if (!data.font_mark && object.font) data.font = object.font;
    if (!data.font_height_mark && object.height) data.font_height = object.height;
    if (!data.outline_mark) data.outline = object.outline;
    // One mark covers the whole shadow, so a region that set just its offset also keeps its own
    // shadow colour.
    if (!data.shadow_mark && object.shadow) {
        data.shadow = types::Shadow{object.shadow->color, object.shadow->x, object.shadow->y};
        data.has_shadow = true;
    }
    // A font string's text colour is its one colour, the vertex colour too.
    if (!data.color_override && object.color) {
        data.text_color = *object.color;
        data.vertex_color = *object.color;
    }
    if (!data.justify_h_mark && object.justify_h) data.justify.horizontal = *object.justify_h;
    if (!data.justify_v_mark && object.justify_v) data.justify.vertical = *object.justify_v;
}

}  // namespace quarnel_ui::script::font
