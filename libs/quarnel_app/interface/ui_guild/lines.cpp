/*
 * Turns guild notices, command results, invitations and refusals into a global string key with the
 * texts that fill it. The functions keep no state: they pick a key from a table or a switch, after
 * the cases that the tables cannot express. An empty optional means that nothing is to be shown,
 * and the handlers that queue the lines pass over it.
 */
#include "quarnel_app/interface/ui_guild/lines.hpp"

#include <array>
#include <string_view>
#include <utility>
#include <vector>

namespace quarnel_app::ui_guild::lines {

namespace {

namespace msg = quarnel_protocol::messages::guild;

// Events 12 and 13 lie past the end of kEventKeys, so event_line must catch them before its
// lookup; otherwise they would be worded as ERR_GUILD_INTERNAL.
constexpr uint8_t kLogIn = 12;
constexpr uint8_t kLogOut = 13;
constexpr uint32_t kCommandQuit = 3;
// Both the size of kResultKeys and the bound checked before indexing it. Raised without new rows,
// it adds entries with an empty key, which show no line.
constexpr uint32_t kLastResult = 19;

// The keys of events 0 to 11; an empty key has no line.
constexpr std::array<std::string_view, 12> kEventKeys = {
    "ERR_GUILD_PROMOTE_SSS", "ERR_GUILD_DEMOTE_SSS",   "",
    "ERR_GUILD_JOIN_S",      "ERR_GUILD_LEAVE_S",      "ERR_GUILD_REMOVE_SS",
    "ERR_GUILD_LEADER_IS_S", "ERR_GUILD_LEADER_CHANGED_SS", "ERR_GUILD_DISBANDED",
    "ERR_GUILD_INTERNAL",    "",                       "",
};

// Whether a result's line names the player the command was about.
struct ResultKey {
    std::string_view key;
    bool named = false;
};

// Results 1 to 19; result 0 and result 8 depend on the command.
constexpr std::array<ResultKey, kLastResult + 1> kResultKeys = {{
    {"", false},
    {"ERR_GUILD_INTERNAL", false},
    {"ERR_ALREADY_IN_GUILD", false},
    {"ERR_ALREADY_IN_GUILD_S", true},
    {"ERR_INVITED_TO_GUILD", false},
    {"ERR_ALREADY_INVITED_TO_GUILD_S", true},
    {"ERR_GUILD_NAME_INVALID", false},
    {"ERR_GUILD_NAME_EXISTS_S", true},
    {"ERR_GUILD_PERMISSIONS", false},
    {"ERR_GUILD_PLAYER_NOT_IN_GUILD", false},
    {"ERR_GUILD_PLAYER_NOT_IN_GUILD_S", true},
    {"ERR_GUILD_PLAYER_NOT_FOUND_S", true},
    {"ERR_GUILD_NOT_ALLIED", false},
    {"ERR_GUILD_RANK_TOO_HIGH_S", true},
    {"ERR_GUILD_RANK_TOO_LOW_S", true},
    {"", false},
    {"", false},
    {"ERR_GUILD_RANKS_LOCKED", false},
    {"ERR_GUILD_RANK_IN_USE", false},
    {"ERR_IGNORING_YOU_S", true},
}};

std::string_view success_key(uint32_t command) {
    switch (command) {
        case 0: return "ERR_GUILD_CREATE_S";
        case 1: return "ERR_GUILD_INVITE_S";
        case 3: return "ERR_GUILD_QUIT_S";
        case 14: return "ERR_GUILD_FOUNDER_S";
        default: return {};
    }
}

}  // namespace

// Event 3 gives ERR_GUILD_JOIN_S, event 2 has an empty key and gives nothing, and event 40, beyond
// the table, falls back to ERR_GUILD_INTERNAL.
std::optional<UiError> event_line(const msg::GuildEventNotice& notice, bool announce) {
    const auto& texts = notice.texts;
    if (notice.event == kLogIn || notice.event == kLogOut) {
        if (!announce) return std::nullopt;
        // A notice without texts gives an empty name, since front() must not be called on an empty
        // vector.
        std::string name = texts.empty() ? std::string() : texts.front();
        if (notice.event == kLogOut) return UiError::s("ERR_FRIEND_OFFLINE_S", std::move(name));
        // This template takes the name twice, so it is copied for both places.
        return UiError::strings("ERR_FRIEND_ONLINE_SS", {name, name});
    }
    const std::string_view key = notice.event < kEventKeys.size() ? kEventKeys[notice.event] : "ERR_GUILD_INTERNAL";
    if (key.empty()) return std::nullopt;
    // A notice with more texts than any of its templates takes is shown without them.
    std::vector<std::string> args = texts.size() <= 3 ? texts : std::vector<std::string>{};
    return UiError::strings(key, std::move(args));
}

UiError invite_line(std::string inviter, std::string guild) {
    return UiError::strings("ERR_INVITED_TO_GUILD_SS", {std::move(inviter), std::move(guild)});
}

UiError decline_line(std::string player) { return UiError::s("ERR_GUILD_DECLINE_S", std::move(player)); }

// The order of the checks matters: the bound comes first so that the index below stays inside the
// table, then the two results that depend on the command. Result 8 to command 3 gives
// ERR_GUILD_LEADER_LEAVE, to another command ERR_GUILD_PERMISSIONS.
std::optional<UiError> command_line(const msg::GuildCommandResult& result) {
    if (result.result > kLastResult) return std::nullopt;
    if (result.result == 0) {
        const std::string_view key = success_key(result.command);
        if (key.empty()) return std::nullopt;
        return UiError::s(key, result.name);
    }
    if (result.result == 8 && result.command == kCommandQuit) return UiError{{}, "ERR_GUILD_LEADER_LEAVE"};
    const ResultKey& entry = kResultKeys[result.result];
    if (entry.key.empty()) return std::nullopt;
    if (entry.named) return UiError::s(entry.key, result.name);
    return UiError{{}, entry.key};
}

}  // namespace quarnel_app::ui_guild::lines
