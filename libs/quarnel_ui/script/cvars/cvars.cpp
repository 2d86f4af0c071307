// The cvar slots: the one write, the two write entry points, the warning, the text helpers and the
// four cvar globals. The video and world-detail globals are in script/video.
#include "quarnel_ui/script/cvars/cvars.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

#include <lua.hpp>

#include "quarnel_bytes/ascii_case.hpp"
#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/event.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_ui/script/video_pairs/video_pairs.hpp"

namespace quarnel_ui::script::cvars {

// Slots, saved values, warnings and read-only names are all looked up by this folded form, so
// "Foo" and "FOO" are one cvar. Only ASCII letters are folded.
std::string fold_name(std::string_view name) { return quarnel_bytes::ascii_lower(name); }

// The key must already be folded. The result is the name as it was registered, or nothing when the
// cvar is unknown or the write changes nothing.
std::optional<std::string> store(model::Model& model, std::string_view key, std::string_view value) {
    CvarState& state = model.cvar_state;
    const auto found = state.slots.find(std::string(key));
    if (found == state.slots.end()) return std::nullopt;
    CvarSlot& slot = found->second;
    if (!slot.latched) {
        if (slot.value == value) return std::nullopt;
        slot.value = std::string(value);
    } else {
        std::optional<std::string> candidate;
        // A latched slot keeps its live value and parks the new one in latched_value. No candidate
        // means the write asks for the live value.
        if (slot.value != value) candidate = std::string(value);
        if (slot.latched_value) {
            if (candidate && *candidate == *slot.latched_value) return std::nullopt;
            // Writing the live value cancels a pending one: with "1" live and "2" pending, writing
            // "1" clears latched_value and still records a change, while writing "2" again records
            // none.
            slot.latched_value = std::move(candidate);
        } else {
            if (!candidate) return std::nullopt;
            slot.latched_value = std::move(candidate);
        }
    }
    state.changes.emplace_back(slot.name, std::string(value));
    return slot.name;
}

bool write_cvar(model::Model& model, std::string_view name, std::string_view value) {
    const std::string key = fold_name(name);
    // Checked here because store gives the same empty answer for an unknown name and for an
    // unchanged value. The return value tells whether the cvar is known, not whether it changed.
    if (!model.cvar_state->slots.contains(key)) {
        warn_unknown(model, name);
        return false;
    }
    store(model, key, value);
    return true;
}

void set_from_engine(model::Model& model, std::string_view name, std::string_view value) {
    // Unlike write_cvar, an unknown name is ignored without a warning.
    store(model, fold_name(name), value);
}

void warn_unknown(model::Model& model, std::string_view name) {
    // The insert doubles as the test, so a name is warned about once whatever its case; the text
    // shows the first spelling used.
    if (!model.cvar_state->warned.insert(fold_name(name)).second) return;
    std::string text = "unknown CVar '";
    text += name;
    text += "' (not host-registered) \xE2\x80\x94 ignored";
    model.record_warning(std::move(text));
}

std::optional<std::string> cvar_arg(lua_State* L, int index) {
    if (index > lua_gettop(L)) return std::nullopt;
    // The type is tested first because lua_tolstring would turn a number on the stack into a
    // string in place. Nil, booleans and tables count as absent, like a missing argument.
    switch (lua_type(L, index)) {
        case LUA_TNUMBER: return binding_abi::lua_number_text(lua_tonumber(L, index));
        case LUA_TSTRING: {
            size_t len = 0;
            const char* bytes = lua_tolstring(L, index, &len);
            return binding_abi::lossy_utf8(std::string_view(bytes, len));
        }
        default: return std::nullopt;
    }
}

// Reads an optional minus and then digits up to the first other character: "-12abc" gives -12,
// while "", "+5" and " 5" give 0. Large values wrap, so "4294967297" gives 1.
int32_t sstr_to_int(std::string_view text) {
    size_t at = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) at = 1;
    uint32_t value = 0;  // unsigned: wraps like two's complement without undefined behaviour
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
        value = value * 10u + static_cast<uint32_t>(text[at] - '0');
    if (negative) value = 0u - value;
    return static_cast<int32_t>(value);
}

std::string format_f(double x) {
    if (std::isnan(x)) return "NaN";
    if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
    // to_chars gives the correctly rounded fixed form; the widest double needs 309 digits + 8.
    std::array<char, 330> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), x, std::chars_format::fixed, 6);
    std::string text(buffer.data(), result.ptr);
    // The limit counts the sign and the point and cuts without rounding: 1234567890.123456 becomes
    // "1234567890.1234".
    if (text.size() > 15) text.resize(15);
    return text;
}

std::string small_cull_text(int64_t level) {
    static constexpr std::array<float, 3> cull{0.07f, 0.04f, 0.01f};
    // Levels outside 0 to 2 are clamped: -3 gives "0.070000" and 7 gives "0.010000".
    const size_t at = level < 0 ? 0 : static_cast<size_t>(std::min<int64_t>(level, 2));
    return format_f(static_cast<double>(cull[at]));
}

namespace cvar_fns {

constexpr std::string_view register_usage = "Usage: RegisterCVar(\"cvar\" [, default])";
constexpr std::string_view set_usage = "Usage: SetCVar(\"cvar\", value [, \"scriptCvar\")";

int register_cvar(lua_State* L) {
    const std::optional<std::string> name = cvar_arg(L, 1);
    if (!name) object::raise(L, register_usage);
    std::string fallback = cvar_arg(L, 2).value_or("0");
    {
        model::ModelMut model = model::borrow_mut(L);
        CvarState& state = model->cvar_state;
        std::string key = fold_name(*name);
        // The first registration wins: a later one changes neither the value nor the default.
        if (state.slots.contains(key)) return 0;
        const auto base = state.saved_base.find(key);
        // A saved value takes precedence over the script's default but does not replace it: with
        // "3" saved, registering with "1" makes GetCVar return "3" and GetCVarDefault "1".
        CvarSlot slot{*name, base != state.saved_base.end() ? base->second : fallback, fallback, std::nullopt, false};
        state.registrations.emplace_back(*name, fallback);
        state.slots.emplace(std::move(key), std::move(slot));
    }
    return 0;
}

// The name argument of GetCVar and GetCVarDefault: a string of valid UTF-8 or a number.
std::string read_name_argument(lua_State* L) {
    if (lua_type(L, 1) == LUA_TSTRING) {
        size_t len = 0;
        const char* bytes = lua_tolstring(L, 1, &len);
        if (!binding_abi::is_utf8(std::string_view(bytes, len))) object::raise(L, "bad argument #1 (invalid UTF-8 text)");
        return std::string(bytes, len);
    }
    return object::text_argument(L, 1);
}

// GetCVar and GetCVarDefault: the slot's value or default, nil (with the warning) when unknown.
int read_cvar(lua_State* L, bool want_default) {
    // Read before the borrow, since a bad argument raises.
    const std::string name = read_name_argument(L);
    std::optional<std::string> found;
    {
        // A mutable borrow even for a read, because an unknown name is noted in the warned set.
        // The text is copied out so that the borrow ends before the push. A latched slot answers
        // with its live value, not the pending one.
        model::ModelMut model = model::borrow_mut(L);
        const auto slot = model->cvar_state->slots.find(fold_name(name));
        if (slot != model->cvar_state->slots.end())
            found = want_default ? slot->second.default_value : slot->second.value;
        else
            warn_unknown(*model, name);
    }
    if (found)
        lua_pushlstring(L, found->data(), found->size());
    else
        lua_pushnil(L);
    return 1;
}

int get_cvar(lua_State* L) { return read_cvar(L, false); }
int get_cvar_default(lua_State* L) { return read_cvar(L, true); }

int set_cvar(lua_State* L) {
    const std::optional<std::string> name = cvar_arg(L, 1);
    if (!name) object::raise(L, set_usage);
    // A missing value is written as "0", and so are nil and booleans, which cvar_arg treats as
    // absent.
    const std::string value = cvar_arg(L, 2).value_or("0");
    bool known = false;
    bool read_only = false;
    {
        model::ModelMut model = model::borrow_mut(L);
        // Tested before the write, so a read-only name raises without a change or an unknown-name
        // warning. Only this script path tests it; write_cvar and set_from_engine do not.
        read_only = model->cvar_state->read_only.contains(fold_name(*name));
        if (!read_only) known = write_cvar(*model, *name, value);
    }
    // The raise and the event below wait until the borrow has ended.
    if (read_only) object::raise(L, "\"" + *name + "\" is read-only");
    if (!known) return 0;
    // The event needs the third argument, and it also fires when the value was already set, since
    // a known name is enough.
    if (std::optional<std::string> script_cvar = cvar_arg(L, 3)) {
        std::vector<types::ScriptValue> args;
        args.emplace_back(std::move(*script_cvar));
        args.emplace_back(value);
        tick::fire_event_into(L, "CVAR_UPDATE", std::move(args));
    }
    return 0;
}

void set_global(lua_State* L, const char* name, lua_CFunction fn) {
    lua_pushcfunction(L, fn);
    lua_setglobal(L, name);
}

}  // namespace cvar_fns

Step install(lua_State* L) {
    // The groups run in order and the first failure is returned at once: later groups are not
    // installed, and globals set before it are not removed here.
    if (Step s = protect(L, [](lua_State* state) {
            cvar_fns::set_global(state, "RegisterCVar", &cvar_fns::register_cvar);
            cvar_fns::set_global(state, "GetCVar", &cvar_fns::get_cvar);
            cvar_fns::set_global(state, "GetCVarDefault", &cvar_fns::get_cvar_default);
        });
        !s)
        return s;
    if (Step s = install_multisample_verbs(L); !s) return s;
    if (Step s = install_video_verbs(L); !s) return s;
    if (Step s = protect(L, [](lua_State* state) { cvar_fns::set_global(state, "SetCVar", &cvar_fns::set_cvar); }); !s)
        return s;
    if (Step s = install_world_detail_verbs(L); !s) return s;
    return video_pairs::install(L);
}

}  // namespace quarnel_ui::script::cvars
