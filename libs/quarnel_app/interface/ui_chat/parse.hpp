// The parsed form of one chat input item: a typed slash line resolved through the slash command
// table, or a chat request the interface queued (DoEmote, RandomRoll, UninviteByName, ConsoleExec,
// the channel functions). Also the quoting of text placed into generated Lua.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/interface/ui_chat/commands.hpp"
#include "quarnel_ui/script/channel/state.hpp"

namespace quarnel_app::ui_chat::input::parse {

namespace chat {
struct Reply {
    std::string text;
    bool operator==(const Reply&) const = default;
};
struct JoinChannel {
    std::string name;
    std::string password;  // empty when none was given
    bool operator==(const JoinChannel&) const = default;
};
struct LeaveChannel {
    std::string name;
    bool operator==(const LeaveChannel&) const = default;
};
struct ListChannel {
    std::string name;
    bool operator==(const ListChannel&) const = default;
};
struct Roll {
    uint32_t low = 1;
    uint32_t high = 100;
    bool operator==(const Roll&) const = default;
};
struct TextEmote {
    uint32_t id = 0;  // EmotesText row
    std::optional<std::string> target;
    bool operator==(const TextEmote&) const = default;
};
struct Channel {
    quarnel_ui::script::channel::ChannelCommand command;
    bool operator==(const Channel&) const = default;
};
struct RunScript {
    std::string source;
    bool operator==(const RunScript&) const = default;
};
// A name argument: absent when the argument text is empty.
struct Named {
    std::optional<std::string> name;
    bool operator==(const Named&) const = default;
};
struct Invite : Named {};
struct Uninvite : Named {};
struct Promote : Named {};
struct Duel : Named {};
struct Target : Named {};
struct Assist : Named {};
struct Follow : Named {};
struct Console {
    std::string line;
    bool operator==(const Console&) const = default;
};
// Kinds without a payload.
struct Played { bool operator==(const Played&) const = default; };
struct Help { bool operator==(const Help&) const = default; };
struct Quit { bool operator==(const Quit&) const = default; };
struct Logout { bool operator==(const Logout&) const = default; };
struct DuelCancel { bool operator==(const DuelCancel&) const = default; };
struct PvpToggle { bool operator==(const PvpToggle&) const = default; };
struct MacroHelp { bool operator==(const MacroHelp&) const = default; };
// The developer instruments.
struct CastVis {
    uint32_t spell = 0;
    creature_anim::CastEvent::Kind phase = creature_anim::CastEvent::Kind::Start;
    bool ground = false;  // a go aimed at the ground ahead of the caster
    bool operator==(const CastVis&) const = default;
};
struct ChatTest { bool operator==(const ChatTest&) const = default; };
struct PartyTest {
    std::string text;  // the argument with ASCII letters lower-cased
    bool operator==(const PartyTest&) const = default;
};
struct Shot { bool operator==(const Shot&) const = default; };
struct Liquid { bool operator==(const Liquid&) const = default; };
struct Reaction : Named {};
// Handed back to the interface's own slash commands (the typed line is used).
struct PassToInterface { bool operator==(const PassToInterface&) const = default; };
}  // namespace chat

using ParsedChat =
    std::variant<chat::Reply, chat::JoinChannel, chat::LeaveChannel, chat::ListChannel, chat::Roll, chat::Played,
                 chat::Help, chat::TextEmote, chat::Channel, chat::RunScript, chat::Quit, chat::Logout, chat::Invite,
                 chat::Uninvite, chat::Promote, chat::Duel, chat::DuelCancel, chat::PvpToggle, chat::Target,
                 chat::Assist, chat::Follow, chat::MacroHelp, chat::Console, chat::CastVis, chat::ChatTest,
                 chat::PartyTest, chat::Shot, chat::Liquid, chat::Reaction, chat::PassToInterface>;

// Text for between double quotes in generated Lua where line breaks mean nothing: carriage returns
// and line feeds dropped, backslashes and double quotes backslashed, everything else unchanged.
std::string escape_lua_string(std::string_view text);

// A Lua string literal, double quotes included, that reads back as exactly these bytes: tab, line
// feed and carriage return as \t \n \r, quote and backslash backslashed, every other control
// character (and DEL) as a three-digit decimal escape; all other bytes unchanged.
std::string lua_literal(std::string_view text);

// The same text for a log line: quote, backslash, tab, line feed and carriage return escaped as in
// `lua_literal`, NUL as \0 and any other control character as \u{hex}. Not for Lua.
std::string display_literal(std::string_view text);

// The command word (up to the first Unicode white space) and the rest, trimmed.
std::pair<std::string_view, std::string_view> split_word(std::string_view text);

// The first two valid numbers among the words: none 1..100, one N 1..N, two A..B as given.
chat::Roll parse_roll(std::string_view argument);

// A host command family with its trimmed argument text.
ParsedChat parse_host(commands::HostCommand family, std::string_view argument);

// An instrument with its trimmed argument text.
ParsedChat parse_instrument(commands::Instrument instrument, std::string_view argument);

// A typed line that begins with "/" (already trimmed): its word looked up in the table.
ParsedChat parse_slash_line(std::string_view line, const commands::SlashCommands& table);

}  // namespace quarnel_app::ui_chat::input::parse
