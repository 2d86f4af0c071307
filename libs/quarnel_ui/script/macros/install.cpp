// The macro window's Lua functions. The index functions read their index the binding's strict
// way; CreateMacro and EditMacro take raw values and never raise, so a macro editor's stray value
// counts as not given. Each borrows the model for its body only.
#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/cursor/core.hpp"
#include "quarnel_ui/script/macros/macros.hpp"
#include "quarnel_ui/script/macros/state.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"

namespace quarnel_ui::script::macros {

namespace {

// The index argument, or the binding's error raised; the model must be free. Indices past the
// 32-bit range address nothing, like any index past 36.
uint32_t macros_index(lua_State* L, int index) {
    const uint64_t value = object::value_or_raise(L, binding_abi::whole_integer_arg<uint64_t>(L, index));
    // Clamped, because a plain cast would wrap: 4294967297 would become 1 and address the first
    // macro.
    return value > UINT32_MAX ? UINT32_MAX : uint32_t(value);
}

// A raw text argument counts only as a Lua string.
std::optional<std::string_view> macros_raw_text(lua_State* L, int index) {
    // Tested by type because lua_tolstring also accepts a number and turns the value on the stack
    // into a string.
    if (lua_type(L, index) != LUA_TSTRING) return std::nullopt;
    size_t length = 0;
    // The view borrows Lua's own bytes, so it holds only while the argument stays on the stack;
    // callers copy what they keep.
    const char* bytes = lua_tolstring(L, index, &length);
    return std::string_view(bytes, length);
}

// A whole number selects an entry of the icon list (from 1), a string is the texture itself;
// anything else, and a number outside the list, is no icon.
std::optional<std::string> macros_icon(lua_State* L, int index, const std::vector<std::string>& icons) {
    if (lua_type(L, index) == LUA_TNUMBER) {
        const double n = lua_tonumber(L, index);
        // NaN fails the first comparison and 2.5 the second, and the upper bound is checked before
        // the cast, so the cast and the subtraction stay in range: 3 reads icons[2]. With an empty
        // list no number passes.
        if (n >= 1 && std::trunc(n) == n && n <= double(icons.size())) return icons[size_t(n) - 1];
        return std::nullopt;
    }
    if (const std::optional<std::string_view> text = macros_raw_text(L, index)) return std::string(*text);
    return std::nullopt;
}

// Takes the model its caller has already borrowed and raises both signals: the dirty mark, which
// take_macros_dirty clears as it reads, and the counter, which only goes up. UiScript::set_macros
// moves the counter too but clears the mark, since those macros came from the game side.
void macros_changed(model::Model& model) {
    model.macros_dirty = true;
    ++model.macros_generation;
}

void macros_push_text(lua_State* L, std::string_view text) { lua_pushlstring(L, text.data(), text.size()); }

// Macros past 18 in a list the game side handed over have no index, so they are not counted.
int get_num_macros(lua_State* L) {
    const model::ModelRef model = model::borrow(L);
    lua_pushinteger(L, lua_Integer(std::min<size_t>(model->macros->account.size(), MacroState::kPerList)));
    lua_pushinteger(L, lua_Integer(std::min<size_t>(model->macros->character.size(), MacroState::kPerList)));
    return 2;
}

int get_macro_info(lua_State* L) {
    // Read before the borrow, because a bad index raises an error and the model must be free then.
    const uint32_t index = macros_index(L, 1);
    const model::ModelRef model = model::borrow(L);
    // The pointer aims into the model's list, so the borrow has to last until the final field is
    // pushed.
    const MacroView* macro = model->macros->find(index);
    if (!macro) {
        // A missing macro answers one nil, a found one four values, of which the icon and the
        // local flag may be nil.
        lua_pushnil(L);
        return 1;
    }
    macros_push_text(L, macro->name);
    if (macro->icon)
        macros_push_text(L, *macro->icon);
    else
        lua_pushnil(L);
    macros_push_text(L, macro->body);
    if (macro->local)
        lua_pushinteger(L, 1);
    else
        lua_pushnil(L);
    return 4;
}

int get_macro_index_by_name(lua_State* L) {
    const int type = lua_type(L, 1);
    if (type != LUA_TSTRING && type != LUA_TNUMBER)
        object::raise(L, "bad argument #1 (string expected, got " + std::string(binding_abi::value_type_name(L, 1)) +
                             ")");
    // The name is repaired as UTF-8 but neither trimmed nor cut as macro_name does on storing, so
    // a search with a leading space misses a macro stored without it. No match answers 0, which is
    // no macro's index.
    const std::string name = binding_abi::lossy_utf8(binding_abi::optional_string(L, 1).value_or(std::string()));
    lua_pushinteger(L, lua_Integer(model::borrow(L)->macros->index_by_name(name)));
    return 1;
}

int get_num_macro_icons(lua_State* L) {
    lua_pushinteger(L, lua_Integer(model::borrow(L)->macro_icons.size()));
    return 1;
}

int get_macro_icon_info(lua_State* L) {
    const uint32_t index = macros_index(L, 1);
    const model::ModelRef model = model::borrow(L);
    // Zero is ruled out before the subtraction below, which would otherwise wrap round to a huge
    // position.
    if (index == 0 || index > model->macro_icons.size()) {
        lua_pushnil(L);
        return 1;
    }
    macros_push_text(L, model->macro_icons[index - 1]);
    return 1;
}

int create_macro(lua_State* L) {
    // All arguments except the icon are turned into owned values before the model is borrowed; the
    // icon has to wait, as its lookup needs the model's icon list.
    const std::string name = macro_name(macros_raw_text(L, 1).value_or(std::string_view()));
    const std::string body = macro_body(macros_raw_text(L, 3).value_or(std::string_view()));
    const bool local = binding_abi::truth(L, 4);
    const bool per_character = binding_abi::truth(L, 5);
    model::ModelMut model = model::borrow_mut(L);
    // A name of nothing but white space has been trimmed to empty by now and is refused here too,
    // before any list is touched.
    if (name.empty()) {
        model->record_warning("CreateMacro() failed, no name specified");
        lua_pushnil(L);
        return 1;
    }
    std::vector<MacroView>& list = per_character ? model->macros->character : model->macros->account;
    // Not an equality test, since a list handed over by the game side may already be longer than
    // 18.
    if (list.size() >= MacroState::kPerList) {
        model->record_warning("CreateMacro() failed, already have 18 macros");
        lua_pushnil(L);
        return 1;
    }
    // An icon argument that names nothing does not stop the creation; the macro is stored without
    // an icon.
    std::optional<std::string> icon = macros_icon(L, 2, model->macro_icons);
    list.push_back(MacroView{name, body, std::move(icon), local});
    macros_changed(*model);
    const uint32_t first = per_character ? MacroState::kPerList + 1 : 1;
    // The size already includes the new macro: a fifth account macro gives 1 + 5 - 1 = 5, a third
    // character macro 19 + 3 - 1 = 21.
    lua_pushinteger(L, lua_Integer(first + list.size() - 1));
    return 1;
}

int edit_macro(lua_State* L) {
    // A numeric string such as "3" is turned away as well, because the type itself is tested.
    if (lua_type(L, 1) != LUA_TNUMBER) {
        lua_pushnil(L);
        return 1;
    }
    const double raw_index = lua_tonumber(L, 1);
    // Written as a negated condition so that NaN, which fails every comparison, is refused; the
    // cast below then sees only whole numbers from 1 to 36.
    if (!(std::trunc(raw_index) == raw_index && raw_index >= 1 && raw_index <= 2 * MacroState::kPerList)) {
        lua_pushnil(L);
        return 1;
    }
    const uint32_t index = uint32_t(raw_index);
    // The optional keeps a name that was not given (no value) apart from one that was given but is
    // empty after trimming.
    const std::optional<std::string> name =
        macros_raw_text(L, 2).transform([](std::string_view text) { return macro_name(text); });
    const std::optional<std::string> body =
        macros_raw_text(L, 4).transform([](std::string_view text) { return macro_body(text); });
    // Absent or nil leaves the icon alone, while a given value that names no icon, such as a
    // number past the list, removes it.
    const bool icon_given = !lua_isnoneornil(L, 3);
    const bool local_given = !lua_isnoneornil(L, 5);
    const bool local = binding_abi::truth(L, 5);
    model::ModelMut model = model::borrow_mut(L);
    std::optional<std::string> icon = icon_given ? macros_icon(L, 3, model->macro_icons) : std::nullopt;
    // Looked up before any field is written, so an index without a macro changes nothing and marks
    // nothing.
    MacroView* macro = model->macros->find(index);
    if (!macro) {
        lua_pushnil(L);
        return 1;
    }
    // An empty name keeps the old one, whereas an empty body is taken and clears the text.
    if (name && !name->empty()) macro->name = *name;
    if (icon_given) macro->icon = std::move(icon);
    if (body) macro->body = *body;
    if (local_given) macro->local = local;
    // Runs for any macro found, even when the call gave nothing to change.
    macros_changed(*model);
    lua_pushinteger(L, lua_Integer(index));
    return 1;
}

int delete_macro(lua_State* L) {
    const uint32_t index = macros_index(L, 1);
    model::ModelMut model = model::borrow_mut(L);
    // Erasing needs the list and the position, which find does not give; index 21 is position 2 of
    // the character list.
    const std::optional<MacroPlace> place = model->macros->place_of(index);
    if (place) {
        std::vector<MacroView>& list = place->character ? model->macros->character : model->macros->account;
        // Later macros in the same list move down one index: after deleting 3, the old 4 answers
        // to 3. The other list keeps its indices, and in an overlong list the 19th entry now comes
        // into reach as index 18.
        list.erase(list.begin() + std::ptrdiff_t(place->position));
        macros_changed(*model);
    }
    lua_pushboolean(L, place.has_value());
    return 1;
}

// Picking up marks nothing dirty: the macro stays where it is until the action bar takes it.
int pickup_macro(lua_State* L) {
    const uint32_t index = macros_index(L, 1);
    model::ModelMut model = model::borrow_mut(L);
    const MacroView* macro = model->macros->find(index);
    // A cursor that already holds something refuses the pickup and keeps what it has.
    const bool picked = macro && !model->cursor->payload;
    if (picked) {
        // The payload holds its own copy of the icon and the macro's index, not a pointer into the
        // list, which later edits could move.
        model->cursor->payload = cursor::payload::Macro{macro->icon, index};
        cursor::queue_cursor_update(*model);
    }
    lua_pushboolean(L, picked);
    return 1;
}

}  // namespace

// The functions carry no upvalues; each reaches its state by borrowing the model through the Lua
// state it is called with.
Step install(lua_State* L) {
    static constexpr GlobalFunction functions[] = {
        {"GetNumMacros", &get_num_macros},
        {"GetMacroInfo", &get_macro_info},
        {"GetMacroIndexByName", &get_macro_index_by_name},
        {"GetNumMacroIcons", &get_num_macro_icons},
        {"GetMacroIconInfo", &get_macro_icon_info},
        {"CreateMacro", &create_macro},
        {"EditMacro", &edit_macro},
        {"DeleteMacro", &delete_macro},
        {"PickupMacro", &pickup_macro},
    };
    return set_global_functions(L, functions);
}

}  // namespace quarnel_ui::script::macros
