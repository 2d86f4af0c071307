/*
 * Builds addon messages from Lua arguments and queues them in the model. The Lua function reads
 * its arguments as text, joins prefix and text with a tab, cuts the result to the byte limit,
 * checks its escapes and then picks the audience. The checks that refuse a message run before the
 * model is borrowed, so a refused call queues nothing.
 */
#include "quarnel_ui/script/addon_message/addon_message.hpp"

#include <array>
#include <string>
#include <utility>

#include <lua.hpp>

#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/party/state.hpp"

namespace quarnel_ui::script::addon_message {

namespace addon_message_detail {

constexpr std::string_view send_usage = "Usage: SendAddonMessage(\"prefix\", \"message\" [,\"type\"])";
constexpr std::string_view invalid_escape = "Invalid escape code in chat message";
constexpr std::string_view unknown_type = "Unknown addon chat type";

bool equal_folded(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Only ASCII letters are folded, so the result does not depend on the locale; other bytes
        // must match exactly.
        const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

int send_addon_message(lua_State* L) {
    const std::string prefix = value_text(L, 1);
    const std::string text = value_text(L, 2);
    // One empty half is accepted: an empty prefix with "hi" is queued as a tab and "hi".
    if (prefix.empty() && text.empty()) object::raise(L, send_usage);

    std::string message;
    message.reserve(prefix.size() + 1 + text.size());
    message.append(prefix).push_back('\t');
    message.append(text);
    // The cut comes before the escape check because it can split an escape: a "||" that straddles
    // the limit leaves a lone bar, which is then refused.
    message.resize(cut_on_boundary(message, max_message_bytes).size());
    if (validate_escapes(message)) object::raise(L, invalid_escape);

    AddonDistribution distribution = AddonDistribution::Party;
    const int type = lua_type(L, 3);
    // A missing or other-typed third argument keeps Party, but a number is read as text, so 5
    // raises the unknown type error.
    if (type == LUA_TSTRING || type == LUA_TNUMBER) {
        auto token = AddonDistribution::from_token(binding_abi::lossy_utf8(value_text(L, 3)));
        if (!token) object::raise(L, unknown_type);
        distribution = *token;
    }

    auto model = model::borrow_mut(L);
    if (distribution == AddonDistribution::Raid && model->party->raid.empty()) distribution = AddonDistribution::Party;
    model->addon_sends.push_back(AddonSend{std::move(message), distribution});
    return 0;
}

}  // namespace addon_message_detail

std::optional<AddonDistribution> AddonDistribution::from_token(std::string_view token) {
    static constexpr std::array<std::pair<std::string_view, Kind>, 4> tokens{{
        {"party", Party},
        {"raid", Raid},
        {"guild", Guild},
        {"battleground", Battleground},
    }};
    for (const auto& [word, kind] : tokens)
        if (addon_message_detail::equal_folded(token, word)) return AddonDistribution(kind);
    return std::nullopt;
}

std::string_view cut_on_boundary(std::string_view text, size_t limit) {
    if (text.size() <= limit) return text;
    // The text is longer than the limit here, so text[end] exists. For "aé" and a limit of 2, byte
    // 2 continues the "é", so the cut moves back to 1 and leaves "a".
    size_t end = limit;
    // Back off over continuation bytes so that the cut falls before a lead byte (or an ASCII one).
    while (end > 0 && (uint8_t(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

bool validate_escapes(std::string& message) {
    size_t at = 0;
    while (true) {
        const size_t bar = message.find('|', at);
        if (bar == std::string::npos) return false;
        if (bar + 1 == message.size()) return true;
        const char next = message[bar + 1];
        if (next == '|') {
            // Both bars are passed, or the second would be read as opening another escape.
            at = bar + 2;
        } else if (next == 'c') {
            const size_t close = message.find("|r", bar);
            if (close == std::string::npos) {
                message.resize(bar);
                return false;
            }
            at = close + 2;
        } else {
            return true;
        }
    }
}

std::string value_text(lua_State* L, int index) {
    const int type = lua_type(L, index);
    if (type != LUA_TSTRING && type != LUA_TNUMBER) return {};
    // A copy is converted so that a number argument stays a number on the stack.
    lua_pushvalue(L, index);
    // The text is copied out before the pop, since the bytes belong to the stack value.
    size_t length = 0;
    const char* bytes = lua_tolstring(L, -1, &length);
    std::string text = binding_abi::lossy_utf8(std::string_view(bytes, length));
    lua_pop(L, 1);
    return text;
}

Step install(lua_State* L) {
    return protect(L, [](lua_State* state) {
        lua_pushcfunction(state, &addon_message_detail::send_addon_message);
        lua_setglobal(state, "SendAddonMessage");
    });
}

}  // namespace quarnel_ui::script::addon_message
