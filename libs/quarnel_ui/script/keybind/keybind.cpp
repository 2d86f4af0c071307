// Key names, binding lists, the bindings file reader and the key-binding Lua functions; the
// `UiScript` methods through which the game side seeds, reads and runs the bindings.
#include "quarnel_ui/script/keybind/keybind.hpp"

#include <array>
#include <limits>
#include <cstddef>
#include <string>
#include <utility>

#include <lua.hpp>

#include "engine/core/utf8.hpp"
#include "quarnel_ui/bindings_xml.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/addon_load/state.hpp"
#include "quarnel_ui/script/host/chunk.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/unit/bindings.hpp"

namespace quarnel_ui::script::keybind {

namespace keybind_detail {

// The addon loader's owner name for the interface's own Bindings.xml.
constexpr std::string_view kInterfaceOwner = "FrameXML";

// These spellings are compared exactly after the modifiers are stripped, so "SPACE" is a key and
// "Space" is not.
constexpr std::array<std::string_view, 26> kNamedKeys = {
    "SPACE", "NUMPADPLUS", "NUMPADMINUS", "NUMPADMULTIPLY", "NUMPADDIVIDE", "NUMPADDECIMAL", "ESCAPE",
    "ENTER", "BACKSPACE", "TAB", "LEFT", "UP", "RIGHT", "DOWN", "INSERT", "DELETE", "HOME", "END",
    "PAGEUP", "PAGEDOWN", "NUMLOCK", "CAPSLOCK", "PRINTSCREEN", "NUMPADEQUALS", "MOUSEWHEELDOWN", "MOUSEWHEELUP",
};

// An alias stands for the whole key name, in any ASCII case: "slash" becomes "/", while a name
// with a modifier in front is not looked up here.
constexpr std::array<std::pair<std::string_view, std::string_view>, 11> kAliases = {{
    {"LEFTBRACKET", "["}, {"RIGHTBRACKET", "]"}, {"SLASH", "/"}, {"BACKSLASH", "\\"}, {"SEMICOLON", ";"},
    {"APOSTROPHE", "'"}, {"COMMA", ","}, {"PERIOD", "."}, {"TILDE", "`"}, {"PLUS", "="}, {"MINUS", "-"},
}};

// Changes ASCII letters only, so the bytes of a multi-byte UTF-8 character pass through unchanged
// and the result does not depend on the locale.
char keybind_up(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

std::string keybind_upper_text(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = keybind_up(c);
    return out;
}

bool keybind_same_text(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (keybind_up(a[i]) != keybind_up(b[i])) return false;
    return true;
}

// Empty, or exactly one well-formed UTF-8 scalar value (of any plane; overlong forms and
// surrogates are no characters).
bool at_most_one_character(std::string_view text) {
    // Empty text passes, so a modifier prefix with nothing after it, such as "SHIFT-", is accepted
    // as a key name.
    if (text.empty()) return true;
    const engine::utf8::Next first = engine::utf8::next(text, 0);
    return first.ok && first.length == text.size();
}

// Needs at least one digit and sets no upper limit: "F12" matches the prefix "F", while "F" alone
// fails here and is accepted only as a single character.
bool digits_after(std::string_view text, std::string_view prefix) {
    if (!text.starts_with(prefix) || text.size() == prefix.size()) return false;
    for (char c : text.substr(prefix.size()))
        if (c < '0' || c > '9') return false;
    return true;
}

// The store, with the registrations the addon loader recorded since the last call taken in, in
// their order: the loader keeps each Bindings.xml it read under its owner's name.
KeybindState& synced(model::Model& m) {
    // Each record is counted in `taken_in` before it is registered, so repeated calls take it in
    // once. Callers that read commands or rows go through here first, otherwise they could miss an
    // addon loaded since the last call. The interface's own records, and those without an owner,
    // pass no addon name and so get no default header.
    KeybindState& store = m.keybind;
    const auto& recorded = m.addon_load->keybinds.registered;
    while (store.taken_in < recorded.size()) {
        const auto& group = recorded[store.taken_in++];
        std::optional<std::string_view> addon;
        if (!group.owner.empty() && group.owner != kInterfaceOwner) addon = group.owner;
        store.register_records(addon, group.bindings);
    }
    return store;
}

// A set number or row index: a non-negative whole number below `bound`; anything else is the
// binding layer's bad argument.
lua_Number whole_arg(lua_State* L, int index, lua_Number bound) {
    return object::value_or_raise(L, binding_abi::whole_number_arg(L, index, 0.0, bound));
}

// The bound is 2^32, so the largest number accepted is 4294967295 and the cast cannot overflow.
uint32_t set_arg(lua_State* L, int index) { return uint32_t(whole_arg(L, index, 4294967296.0)); }

// Counts headers as well as commands and leaves out hidden commands, the same filter GetBinding
// applies, so indexes 1 to this count each name a row.
int get_num_bindings(lua_State* L) {
    size_t count = 0;
    {
        auto m = model::borrow_mut(L);
        const KeybindState& store = synced(*m);
        for (const Row& row : store.rows) count += store.visible(row) ? 1 : 0;
    }
    lua_pushinteger(L, lua_Integer(count));
    return 1;
}

// Returns a header's text alone, or a command's name followed by all its keys. The values are
// copied out first and pushed once the model is released.
int get_binding(lua_State* L) {
    // Any whole number is an index; one past the rows names nothing.
    const lua_Number index = whole_arg(L, 1, std::numeric_limits<lua_Number>::infinity());
    std::vector<std::string> values;
    {
        auto m = model::borrow_mut(L);
        const KeybindState& store = synced(*m);
        lua_Number seen = 0;
        for (const Row& row : store.rows) {
            // The position advances only on visible rows: with a header, a hidden command and a
            // shown command, index 2 gives the shown one. Index 0 never matches, because the first
            // visible row already counts as 1.
            if (!store.visible(row) || ++seen != index) continue;
            if (const auto* header = std::get_if<HeaderRow>(&row)) {
                values.push_back(header->text);
            } else {
                const Entry& entry = store.entries[std::get<CommandRow>(row).entry];
                values.push_back(entry.name);
                for (auto& key : store.keys_of(entry.name)) values.push_back(std::move(key));
            }
            break;
        }
    }
    // A command may have any number of keys, more than the 20 free stack slots Lua guarantees a C
    // function.
    luaL_checkstack(L, int(values.size()), "too many binding keys");
    for (const auto& v : values) lua_pushlstring(L, v.data(), v.size());
    return int(values.size());
}

// Returns 1 when the key name is valid and nil otherwise. A missing or empty command unbinds the
// key, and that also returns 1, even if the key had no binding.
int set_binding(lua_State* L) {
    const std::string key = unit::bindings::text_arg(L, 1);
    const std::optional<std::string> command = unit::bindings::optional_text_arg(L, 2);
    bool bound = false;
    {
        auto m = model::borrow_mut(L);
        bound = synced(*m).set_binding(key, command ? std::optional<std::string_view>(*command) : std::nullopt);
    }
    if (bound) {
        lua_pushinteger(L, 1);
    } else {
        lua_pushnil(L);
    }
    return 1;
}

// Only the text "up", in any ASCII case, means a release; a missing or different second argument
// is a press. An unknown command returns quietly, while an error in the script is raised to the
// caller.
int run_binding(lua_State* L) {
    const std::string command =
        object::value_or_raise(L, binding_abi::string_arg(L, 1, "Usage: RunBinding(\"COMMAND\")"));
    const std::optional<std::string> state = binding_abi::optional_string(L, 2);
    const bool down = !(state && keybind_same_text(*state, "up"));
    auto ran = run_command(L, command, down);
    if (!ran) object::raise(L, ran.error());
    return 0;
}

// Gives at most the first two keys in list order, unlike GetBinding, which returns every key of
// the command.
int get_binding_key(lua_State* L) {
    const std::string command = unit::bindings::text_arg(L, 1);
    std::vector<std::string> keys;
    {
        auto m = model::borrow_mut(L);
        keys = synced(*m).keys_of(command);
    }
    if (keys.size() > 2) keys.resize(2);
    for (const auto& key : keys) lua_pushlstring(L, key.data(), key.size());
    return int(keys.size());
}

// The argument is only upper-cased, without alias lookup: a key bound as "SLASH" is stored as "/"
// and is found under "/". An unbound key gives an empty string, not nil.
int get_binding_action(lua_State* L) {
    const std::string key = keybind_upper_text(unit::bindings::text_arg(L, 1));
    std::string command;
    {
        auto m = model::borrow_mut(L);
        for (const auto& [bound, cmd] : synced(*m).bindings)
            if (bound == key) {
                command = cmd;
                break;
            }
    }
    lua_pushlstring(L, command.data(), command.size());
    return 1;
}

int load_bindings(lua_State* L) {
    // The argument is read before the model is borrowed, so a bad one raises its error while
    // nothing is held.
    const uint32_t set = set_arg(L, 1);
    auto m = model::borrow_mut(L);
    synced(*m).load(set);
    return 0;
}

int save_bindings(lua_State* L) {
    const uint32_t set = set_arg(L, 1);
    auto m = model::borrow_mut(L);
    synced(*m).save(set);
    return 0;
}

int get_current_binding_set(lua_State* L) {
    // Read without taking in registrations, since those never change the set number.
    uint32_t set = 0;
    {
        auto m = model::borrow_mut(L);
        set = m->keybind->current_set;
    }
    lua_pushinteger(L, lua_Integer(set));
    return 1;
}

void set_keystate(lua_State* L, const char* state) {
    if (state != nullptr) {
        lua_pushstring(L, state);
    } else {
        lua_pushnil(L);
    }
    lua_setglobal(L, "keystate");
}

}  // namespace keybind_detail

// Resolves an alias, strips the modifiers from a view to check the bare key, then returns the text
// with its modifiers still on, upper-cased: "SHIFT-a" is checked as "a" and returned as "SHIFT-A".
std::optional<std::string> normalize_binding_key(std::string_view key) {
    namespace d = keybind_detail;
    std::string_view text = key;
    for (const auto& [alias, character] : d::kAliases)
        if (d::keybind_same_text(key, alias)) {
            text = character;
            break;
        }
    std::string_view rest = text;
    // Repeats until a full pass strips nothing, so modifiers may come in any order. They are not
    // sorted: "ALT-CTRL-A" and "CTRL-ALT-A" remain two different keys.
    for (bool stripped = true; stripped;) {
        stripped = false;
        for (std::string_view prefix : {std::string_view("SHIFT-"), std::string_view("CTRL-"), std::string_view("ALT-")})
            if (rest.starts_with(prefix)) {
                rest.remove_prefix(prefix.size());
                stripped = true;
            }
    }
    bool valid = d::at_most_one_character(rest) || d::digits_after(rest, "F") || d::digits_after(rest, "NUMPAD") ||
                 d::digits_after(rest, "BUTTON");
    for (std::string_view named : d::kNamedKeys) valid = valid || rest == named;
    if (!valid) return std::nullopt;
    return d::keybind_upper_text(text);
}

// The key must already be canonical, as it is compared exactly. Rebinding moves it to the end of
// the list, which changes the order in which a command's keys are reported. Neither view may point
// into the list, because the erase moves or destroys pairs before the new one is copied.
void bind_key(PairList& list, std::string_view key, std::optional<std::string_view> command) {
    std::erase_if(list, [key](const Pair& pair) { return pair.first == key; });
    if (command && !command->empty()) list.emplace_back(std::string(key), std::string(*command));
}

PairList key_list(const std::vector<Pair>& raw) {
    PairList list;
    // When a key occurs twice the later pair wins, and a later pair with an empty command removes
    // the earlier binding.
    for (const auto& [key, command] : raw)
        if (auto canonical = normalize_binding_key(key)) bind_key(list, *canonical, command);
    return list;
}

// Keys are not checked here; `key_list` does that when the pairs become a list.
std::vector<Pair> parse_bindings_wtf(std::string_view text) {
    std::vector<Pair> pairs;
    while (!text.empty()) {
        // Either line-end character ends a line, so "\r\n" produces an extra empty line, which the
        // length check below skips.
        const size_t end = text.find_first_of("\r\n");
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (line.size() < 5 || !keybind_detail::keybind_same_text(line.substr(0, 4), "bind") || line[4] != ' ') continue;
        const std::string_view rest = line.substr(5);
        const size_t space = rest.find(' ');
        if (space == std::string_view::npos) {
            // A line with a key and no command yields an empty command, which `key_list` treats as
            // an unbind.
            pairs.emplace_back(std::string(rest), std::string());
        } else {
            // Only the first space separates, so "bind A SAY HELLO" gives the key "A" and the
            // command "SAY HELLO".
            pairs.emplace_back(std::string(rest.substr(0, space)), std::string(rest.substr(space + 1)));
        }
    }
    return pairs;
}

std::expected<bool, LuaError> run_command(lua_State* L, std::string_view command, bool down) {
    std::string name, script;
    {
        auto m = model::borrow_mut(L);
        const Entry* entry = keybind_detail::synced(*m).find(command);
        if (entry == nullptr || (!down && !entry->run_on_up)) return false;
        // Name and script are copied because the entry belongs to the borrowed model, and the
        // script may itself call functions such as SetBinding that borrow it again.
        name = entry->name;
        script = entry->script;
    }
    const char* state = down ? "down" : "up";
    // The script reads the global `keystate` to tell press from release, so if setting it fails
    // the script is not run.
    if (Step set = protect(L, [state](lua_State* S) { keybind_detail::set_keystate(S, state); }); !set)
        return std::unexpected(std::move(set.error()));
    Step ran = host::run_source(L, script, name);
    // Cleared before either result is examined, so a failing script does not leave `keystate` set.
    // If both steps fail, the script's error is the one reported.
    Step cleared = protect(L, [](lua_State* S) { keybind_detail::set_keystate(S, nullptr); });
    if (!ran) return std::unexpected(std::move(ran.error()));
    if (!cleared) return std::unexpected(std::move(cleared.error()));
    return true;
}

Step install(lua_State* L) {
    namespace d = keybind_detail;
    const GlobalFunction functions[] = {
        {"GetNumBindings", &d::get_num_bindings},
        {"GetBinding", &d::get_binding},
        {"SetBinding", &d::set_binding},
        {"RunBinding", &d::run_binding},
        {"GetBindingKey", &d::get_binding_key},
        {"GetBindingAction", &d::get_binding_action},
        {"LoadBindings", &d::load_bindings},
        {"SaveBindings", &d::save_bindings},
        {"GetCurrentBindingSet", &d::get_current_binding_set},
    };
    return set_global_functions(L, functions);
}

}  // namespace quarnel_ui::script::keybind

namespace quarnel_ui::script {

// Replaces the default list only; the current bindings keep their keys until a set is loaded.
void UiScript::set_default_bindings(const std::vector<std::pair<std::string, std::string>>& pairs) {
    auto m = model_mut();
    keybind::keybind_detail::synced(*m).defaults = keybind::key_list(pairs);
}

std::vector<std::pair<std::string, std::string>> UiScript::default_bindings() {
    auto m = model_mut();
    return keybind::keybind_detail::synced(*m).defaults;
}

// No list marks the set as absent, so loading it falls back to another set, whereas an empty list
// is a real set that binds nothing. Other set numbers are ignored, and the current bindings stay
// as they are.
void UiScript::seed_binding_set(uint32_t set, const std::optional<std::vector<std::pair<std::string, std::string>>>& pairs) {
    auto m = model_mut();
    keybind::KeybindState& store = keybind::keybind_detail::synced(*m);
    std::optional<keybind::PairList> list;
    if (pairs) list = keybind::key_list(*pairs);
    if (set == keybind::kAccountSet) {
        store.account_set = std::move(list);
    } else if (set == keybind::kCharacterSet) {
        store.character_set = std::move(list);
    }
}

void UiScript::load_binding_set(uint32_t set) {
    auto m = model_mut();
    keybind::keybind_detail::synced(*m).load(set);
}

// The records go through the addon loader's list rather than straight into the store, which keeps
// them in order with those the loader recorded itself.
void UiScript::register_bindings(std::vector<bindings_xml::Binding> records) {
    auto m = model_mut();
    m->addon_load->keybinds.register_bindings(std::string(keybind::keybind_detail::kInterfaceOwner), std::move(records));
    keybind::keybind_detail::synced(*m);
}

void UiScript::register_addon_bindings(std::string_view addon, std::vector<bindings_xml::Binding> records) {
    auto m = model_mut();
    m->addon_load->keybinds.register_bindings(std::string(addon), std::move(records));
    keybind::keybind_detail::synced(*m);
}

std::vector<std::pair<std::string, std::string>> UiScript::binding_keys() {
    auto m = model_mut();
    return keybind::keybind_detail::synced(*m).bindings;
}

// Pending registrations are taken in first because each one raises the counter.
uint64_t UiScript::keybinds_generation() {
    auto m = model_mut();
    return keybind::keybind_detail::synced(*m).generation;
}

std::vector<keybind::SnapshotRow> UiScript::keybind_snapshot() {
    auto m = model_mut();
    return keybind::keybind_detail::synced(*m).snapshot();
}

// Empties the queue as it reads it, so each save request is handed out once, oldest first.
std::vector<uint32_t> UiScript::take_keybind_requests() {
    auto m = model_mut();
    return std::exchange(m->keybind->requests, {});
}

uint32_t UiScript::current_binding_set() {
    auto m = model_mut();
    return m->keybind->current_set;
}

// Turns false again after a save to the account set, which discards the character set.
bool UiScript::character_bindings_exist() {
    auto m = model_mut();
    return m->keybind->character_set.has_value();
}

// execute_binding runs inside a binding depth, with the input verbs (script/input_verbs/host_ops.cpp).

}  // namespace quarnel_ui::script
