/*
 * Turns a typed slash line into a command value and quotes text for use in Lua source.
 * parse_slash_line splits off the command word, looks it up in the table and passes the argument
 * to parse_host or parse_instrument, or builds a text emote itself. Some commands become typed
 * values, others a RunScript holding Lua text. A line that cannot be used yields PassToInterface
 * rather than an error. Nothing is executed here and no state is kept between calls.
 */
#include "quarnel_app/interface/ui_chat/parse.hpp"

#include <charconv>
#include <vector>

#include <fmt/format.h>

#include "quarnel_bytes/ascii_case.hpp"
#include "quarnel_ui/toc.hpp"

namespace quarnel_app::ui_chat::input::parse {

// Returns only the inner text, so the caller must supply the double quotes around it. Line breaks
// are dropped because a raw one would end a quoted Lua string; quotes and backslashes get a
// backslash so that they stay part of the text.
std::string escape_lua_string(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\r' || c == '\n') continue;
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out;
}

namespace {

// The escape shared by both literal forms, or none for a character they write differently.
const char* common_escape(char c) {
    switch (c) {
        case '\t': return "\\t";
        case '\n': return "\\n";
        case '\r': return "\\r";
        case '"': return "\\\"";
        case '\\': return "\\\\";
        default: return nullptr;
    }
}

// The parameter is unsigned so that bytes from 0x80 up, which make up UTF-8 sequences, do not turn
// negative and count as controls.
bool is_control(unsigned char c) { return c < 0x20 || c == 0x7F; }

}  // namespace

// Unlike escape_lua_string, this adds the quotes itself and keeps line breaks, as escapes. Byte 7
// followed by "1" becomes \0071, which Lua reads back as those two bytes; \71 would be the letter
// G.
std::string lua_literal(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (const char* escape = common_escape(c))
            out += escape;
        else if (is_control(static_cast<unsigned char>(c)))
            // Three digits always: a shorter escape followed by a digit would read as another byte.
            out += fmt::format("\\{:03}", static_cast<unsigned>(static_cast<unsigned char>(c)));
        else
            out += c;
    }
    out += '"';
    return out;
}

std::string display_literal(std::string_view text) {
    std::string out = "\"";
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (const char* escape = common_escape(text[i])) {
            out += escape;
        } else if (c == 0) {
            out += "\\0";
        } else if (is_control(c)) {
            // In the format, each doubled brace prints one brace and the innermost pair is the
            // field.
            out += fmt::format("\\u{{{:x}}}", static_cast<unsigned>(c));
        } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            // The C1 controls U+0080 to U+009F.
            out += fmt::format("\\u{{{:x}}}", static_cast<unsigned>(static_cast<unsigned char>(text[++i])));
        } else {
            out += text[i];
        }
    }
    out += '"';
    return out;
}

// Splits at the first blank: "general  secret" gives "general" and "secret". A text that starts
// with a blank has an empty first word, so callers trim first. Both results are views into the
// given text and must not outlive it.
std::pair<std::string_view, std::string_view> split_word(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i)
        if (size_t blank = quarnel_ui::toc::white_space_at(text, i); blank > 0)
            return {text.substr(0, i), quarnel_ui::toc::trim(text.substr(i + blank))};
    return {text, {}};
}

namespace {

// An optional "+" and decimal digits whose value fits in 32 bits.
std::optional<uint32_t> plus_decimal(std::string_view word) {
    // from_chars does not accept a leading plus, so it is removed here; a lone "+" then fails the
    // empty test below.
    if (!word.empty() && word.front() == '+') word.remove_prefix(1);
    if (word.empty() || word.front() < '0' || word.front() > '9') return std::nullopt;
    uint32_t value = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    // Both tests are needed: "12a" parses but stops before the end, while 4294967296 is all digits
    // but one too large for 32 bits.
    if (ec != std::errc{} || end != word.data() + word.size()) return std::nullopt;
    return value;
}

// An empty argument becomes no name at all, so the command can tell "none given" from a name.
std::optional<std::string> optional_name(std::string_view argument) {
    if (argument.empty()) return std::nullopt;
    return std::string(argument);
}

// Builds a call to the interface's own handler for the command. The argument lands between quotes
// and is therefore escaped.
std::string slash_cmd_list(commands::HostCommand family, std::string_view argument) {
    return fmt::format("SlashCmdList[\"{}\"](\"{}\")", commands::stem(family), escape_lua_string(argument));
}

}  // namespace

// Uses the first two numbers and skips other words: no number gives 1 to 100, "50" gives 1 to 50,
// and "x 5 y 9" gives 5 to 9. The numbers are kept as typed, neither swapped nor clamped.
chat::Roll parse_roll(std::string_view argument) {
    std::vector<uint32_t> numbers;
    std::string_view rest = quarnel_ui::toc::trim(argument);
    // The rest is trimmed before each split, so every round consumes at least one character and
    // the loop ends.
    while (!rest.empty() && numbers.size() < 2) {
        auto [word, after] = split_word(rest);
        if (auto n = plus_decimal(word)) numbers.push_back(*n);
        rest = after;
    }
    if (numbers.empty()) return {1, 100};
    if (numbers.size() == 1) return {1, numbers[0]};
    return {numbers[0], numbers[1]};
}

// Expects a trimmed argument, as parse_slash_line passes it: the empty tests below would not catch
// one made of blanks. Commands that cannot work without an argument go to the interface when it is
// missing.
ParsedChat parse_host(commands::HostCommand family, std::string_view argument) {
    using commands::HostCommand;
    using namespace chat;
    const std::string_view first = split_word(argument).first;
    switch (family) {
        case HostCommand::Reply: return Reply{std::string(argument)};
        case HostCommand::Join: {
            if (argument.empty()) return PassToInterface{};
            // The password is everything after the name, so "Trade my key" joins "Trade" with the
            // password "my key".
            auto [name, password] = split_word(argument);
            return JoinChannel{std::string(name), std::string(password)};
        }
        case HostCommand::Leave:
            if (first.empty()) return PassToInterface{};
            // Words after the channel are ignored, as they are for ListChannel.
            return LeaveChannel{std::string(first)};
        case HostCommand::ListChannel:
            if (first.empty()) return PassToInterface{};
            return ListChannel{std::string(first)};
        case HostCommand::Random: return parse_roll(argument);
        case HostCommand::Played: return Played{};
        case HostCommand::Help: return Help{};
        case HostCommand::Logout: return Logout{};
        case HostCommand::Quit: return Quit{};
        case HostCommand::DuelCancel: return DuelCancel{};
        case HostCommand::Pvp: return PvpToggle{};
        case HostCommand::MacroHelp: return MacroHelp{};
        // From here to Follow the whole argument is the name, blanks included, and it may be
        // absent.
        case HostCommand::Invite: return Invite{{optional_name(argument)}};
        case HostCommand::Uninvite: return Uninvite{{optional_name(argument)}};
        case HostCommand::Promote: return Promote{{optional_name(argument)}};
        case HostCommand::Duel: return Duel{{optional_name(argument)}};
        case HostCommand::Target: return Target{{optional_name(argument)}};
        case HostCommand::Assist: return Assist{{optional_name(argument)}};
        case HostCommand::Follow: return Follow{{optional_name(argument)}};
        case HostCommand::ChatAfk:
        case HostCommand::ChatDnd:
        case HostCommand::Who:
        case HostCommand::Friends:
        case HostCommand::RemoveFriend:
        case HostCommand::Ignore:
        case HostCommand::Unignore: return RunScript{slash_cmd_list(family, argument)};
        // The argument is ignored: the script acts on the current target.
        case HostCommand::Trade: return RunScript{"InitiateTrade(\"target\")"};
        case HostCommand::Inspect: return RunScript{"InspectUnit(\"target\")"};
        case HostCommand::LootFfa: return RunScript{"SetLootMethod(\"freeforall\")"};
        case HostCommand::LootRoundRobin: return RunScript{"SetLootMethod(\"roundrobin\")"};
        case HostCommand::LootMaster:
            if (argument.empty()) return PassToInterface{};
            return RunScript{fmt::format("SetLootMethod(\"master\", \"{}\")", escape_lua_string(argument))};
        case HostCommand::Cast:
            if (argument.empty()) return PassToInterface{};
            return RunScript{fmt::format("CastSpellByName(\"{}\")", escape_lua_string(argument))};
        case HostCommand::Script:
            if (argument.empty()) return PassToInterface{};
            // The argument is itself the Lua to run, so it is passed on unescaped; escaping would
            // break its quotes.
            return RunScript{std::string(argument)};
        case HostCommand::Macro: return RunScript{"ShowMacroFrame()"};
        // lua_literal brings its own quotes, which is why the format has none.
        case HostCommand::Console: return RunScript{fmt::format("ConsoleExec({})", lua_literal(argument))};
    }
    return PassToInterface{};
}

namespace {

// The spell id, then an optional phase word (a third word is ignored); anything else is not ours.
ParsedChat parse_castvis(std::string_view argument) {
    using Kind = creature_anim::CastEvent::Kind;
    // "133" starts the visual of spell 133, "133 go" and "133 fail" choose the other kinds, and an
    // unknown phase word is passed to the interface.
    auto [first, rest] = split_word(argument);
    std::optional<uint32_t> spell = plus_decimal(first);
    if (!spell) return chat::PassToInterface{};
    const std::string phase = quarnel_bytes::ascii_lower(split_word(rest).first);
    if (phase.empty()) return chat::CastVis{*spell, Kind::Start, false};
    if (phase == "go") return chat::CastVis{*spell, Kind::Go, false};
    if (phase == "fail") return chat::CastVis{*spell, Kind::Fail, false};
    // "ground" is the same kind as "go"; only the last flag differs.
    if (phase == "ground") return chat::CastVis{*spell, Kind::Go, true};
    return chat::PassToInterface{};
}

}  // namespace

// Only CastVis, PartyTest and Reaction read the argument; the others ignore it.
ParsedChat parse_instrument(commands::Instrument instrument, std::string_view argument) {
    using commands::Instrument;
    switch (instrument) {
        case Instrument::CastVis: return parse_castvis(argument);
        case Instrument::ChatTest: return chat::ChatTest{};
        case Instrument::PartyTest: return chat::PartyTest{quarnel_bytes::ascii_lower(argument)};
        case Instrument::Shot: return chat::Shot{};
        case Instrument::Liquid: return chat::Liquid{};
        case Instrument::Reaction: return chat::Reaction{{optional_name(argument)}};
    }
    return chat::PassToInterface{};
}

ParsedChat parse_slash_line(std::string_view line, const commands::SlashCommands& table) {
    if (line.empty() || line.front() != '/') return chat::PassToInterface{};
    // The text is trimmed after the slash, so "/ roll 5" reads the same as "/roll 5". The slash
    // itself must be the very first character.
    auto [word, argument] = split_word(quarnel_ui::toc::trim(line.substr(1)));
    std::optional<commands::Command> command = table.lookup(word);
    if (!command) return chat::PassToInterface{};
    if (const auto* family = std::get_if<commands::HostCommand>(&*command)) return parse_host(*family, argument);
    if (const auto* emote = std::get_if<commands::TextEmote>(&*command))
        return chat::TextEmote{emote->id, optional_name(argument)};
    // std::get throws if the variant holds anything else, so a new kind of command needs its own
    // test above this line.
    return parse_instrument(std::get<commands::Instrument>(*command), argument);
}

}  // namespace quarnel_app::ui_chat::input::parse
