// The chat command functions: DoEmote, RandomRoll, UninviteByName and ConsoleExec fill their queues,
// AssistByName joins the shared script-call queue, and the two logging switches share one body.
#include "quarnel_ui/script/chat_misc/chat_misc.hpp"

#include <lua.hpp>

#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "quarnel_bytes/ascii_case.hpp"
#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/calls.hpp"
#include "quarnel_ui/script/char_stats/args.hpp"
#include "quarnel_ui/script/cvars/cvars.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/toc.hpp"

namespace quarnel_ui::script::chat_misc {

namespace chat_misc_detail {

using char_stats::args::optional_text;

// The largest roll bound; also the cap of a large non-integral bound.
constexpr double kMaxBound = 4294967295.0;

std::string_view raw_text(lua_State* L, int index) {
    size_t length = 0;
    const char* bytes = lua_tolstring(L, index, &length);
    return {bytes, length};
}

// A decimal number filling the whole text; a leading "+" is allowed.
std::optional<double> decimal_number(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string emote_number_text(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    return binding_abi::full_decimal(value);
}

// The emote target's text: a string (invalid UTF-8 replaced), an integral number's digits, another
// number's shortest decimal; none for other values and for an empty text.
std::optional<std::string> emote_target(lua_State* L, int index) {
    std::optional<std::string> text;
    if (index <= lua_gettop(L)) {
        if (lua_type(L, index) == LUA_TSTRING)
            text = binding_abi::lossy_utf8(raw_text(L, index));
        else if (lua_type(L, index) == LUA_TNUMBER)
            text = emote_number_text(lua_tonumber(L, index));
    }
    if (text && text->empty()) text.reset();
    return text;
}

// The name argument of AssistByName and UninviteByName, when it is present and not blank.
std::optional<std::string> named_player(lua_State* L) {
    std::optional<std::string> name = optional_text(L, 1);
    if (name && toc::trim(*name).empty()) name.reset();
    return name;
}

int do_emote(lua_State* L) {
    const std::optional<std::string> token = optional_text(L, 1);
    if (!token || token->empty()) return 0;
    EmoteRequest request{quarnel_bytes::ascii_upper(*token), emote_target(L, 2)};
    model::borrow_mut(L)->emote_requests.push_back(std::move(request));
    return 0;
}

int random_roll(lua_State* L) {
    const uint32_t low = to_u32(L, 1);
    const uint32_t high = to_u32(L, 2);
    model::borrow_mut(L)->roll_requests.emplace_back(low, high);
    return 0;
}

int assist_by_name(lua_State* L) {
    if (std::optional<std::string> name = named_player(L)) {
        calls::SelectionRequest request{calls::SelectionRequest::AssistByName{std::move(*name)}};
        model::borrow_mut(L)->script_calls.push(calls::ScriptCall{calls::ScriptCall::Select{std::move(request)}});
    }
    return 0;
}

int uninvite_by_name(lua_State* L) {
    if (std::optional<std::string> name = named_player(L)) model::borrow_mut(L)->uninvite_requests.push_back(std::move(*name));
    return 0;
}

// The first word runs up to the first white space; the value is the trimmed rest after it.
std::pair<std::string_view, std::string_view> split_first_word(std::string_view line) {
    for (size_t at = 0; at < line.size(); ++at)
        if (const size_t width = toc::white_space_at(line, at))
            return {line.substr(0, at), toc::trim(line.substr(at + width))};
    return {line, {}};
}

int console_exec(lua_State* L) {
    const std::optional<std::string> text = optional_text(L, 1);
    if (!text) return 0;
    const std::string_view line = toc::trim(*text);
    if (line.empty()) return 0;
    const auto [word, value] = split_first_word(line);
    const model::ModelMut model = model::borrow_mut(L);
    if (!value.empty() && model->cvar_state->slots.contains(quarnel_bytes::ascii_lower(word))) {
        cvars::write_cvar(*model, word, value);
        return 0;
    }
    model->console_lines.emplace_back(line);
    return 0;
}

// LoggingChat (upvalue false) and LoggingCombat (upvalue true).
int logging_switch(lua_State* L) {
    const bool combat = lua_toboolean(L, lua_upvalueindex(1)) != 0;
    const std::optional<bool> state = flag_arg(L, 1);
    bool on = false;
    {
        const model::ModelMut model = model::borrow_mut(L);
        bool& current = combat ? model->logging_combat : model->logging_chat;
        if (!state) {
            on = current;
        } else {
            if (*state != current) {
                current = *state;
                model->logging_changed = true;
            }
            return 0;
        }
    }
    char_stats::args::push_flag(L, on);
    return 1;
}

}  // namespace chat_misc_detail

uint32_t to_u32(double value) {
    // Integral values within the signed 64-bit range count as integers: out of range gives 0.
    if (std::trunc(value) == value && value >= -9223372036854775808.0 && value < 9223372036854775808.0)
        return value >= 0 && value <= chat_misc_detail::kMaxBound ? uint32_t(value) : 0;
    if (!(value >= 0) || std::isinf(value)) return 0;
    return value >= chat_misc_detail::kMaxBound ? UINT32_MAX : uint32_t(std::trunc(value));
}

uint32_t to_u32(lua_State* L, int index) {
    if (index > lua_gettop(L)) return 0;
    switch (lua_type(L, index)) {
        case LUA_TNUMBER: return to_u32(lua_tonumber(L, index));
        case LUA_TSTRING: {
            const std::optional<double> value =
                chat_misc_detail::decimal_number(toc::trim(chat_misc_detail::raw_text(L, index)));
            return value ? to_u32(*value) : 0;
        }
        default: return 0;
    }
}

std::optional<bool> flag_arg(lua_State* L, int index) {
    if (index > lua_gettop(L)) return std::nullopt;
    switch (lua_type(L, index)) {
        case LUA_TNIL: return std::nullopt;
        case LUA_TBOOLEAN: return lua_toboolean(L, index) != 0;
        case LUA_TNUMBER: return lua_tonumber(L, index) != 0;
        case LUA_TSTRING: {
            const std::string_view text = chat_misc_detail::raw_text(L, index);
            return !(text.empty() || text == "0");
        }
        default: return true;
    }
}

Step install(lua_State* L) {
    using namespace chat_misc_detail;
    // Flag 0 binds the logging body to the chat log, 1 to the combat log.
    static constexpr std::array<FlaggedGlobal, 7> globals{{
        {"DoEmote", &do_emote, -1},
        {"RandomRoll", &random_roll, -1},
        {"AssistByName", &assist_by_name, -1},
        {"UninviteByName", &uninvite_by_name, -1},
        {"ConsoleExec", &console_exec, -1},
        {"LoggingChat", &logging_switch, 0},
        {"LoggingCombat", &logging_switch, 1},
    }};
    return set_flagged_globals(L, globals);
}

}  // namespace quarnel_ui::script::chat_misc
