// The slash command table: what a word typed after a slash means. A word is one of the host
// commands the game side carries out itself, a text emote (an EmotesText row) or one of the
// developer instruments. The table is built once after start-up from the interface's "SLASH_" and
// "EMOTE" global strings and the emote catalogue; the chat input and the macro runner read it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

#include "engine/ecs/system_param.hpp"

namespace quarnel_ui::script {
class UiScript;
}
namespace quarnel_app::sound::emote {
struct EmoteSounds;
}

namespace quarnel_app::ui_chat::commands {

// The host command families. The order is shared with the chat input and the macro runner (which
// looks for Cast); each family's words are the globals "SLASH_" + stem + 1, 2, ...
enum class HostCommand : uint8_t {
    Reply, Join, Leave, ListChannel, ChatAfk, ChatDnd, Random, Played, Help, Logout, Quit, Invite,
    Uninvite, Promote, Duel, DuelCancel, Pvp, Who, Friends, RemoveFriend, Ignore, Unignore, Trade,
    Inspect, Script, LootFfa, LootRoundRobin, LootMaster, Target, Assist, Follow, Cast, Macro,
    MacroHelp, Console,
};

struct HostCommandRow {
    HostCommand family;
    std::string_view stem;
};

inline constexpr std::array<HostCommandRow, 35> kHostCommands{{
    {HostCommand::Reply, "REPLY"},
    {HostCommand::Join, "JOIN"},
    {HostCommand::Leave, "LEAVE"},
    {HostCommand::ListChannel, "LIST_CHANNEL"},
    {HostCommand::ChatAfk, "CHAT_AFK"},
    {HostCommand::ChatDnd, "CHAT_DND"},
    {HostCommand::Random, "RANDOM"},
    {HostCommand::Played, "PLAYED"},
    {HostCommand::Help, "HELP"},
    {HostCommand::Logout, "LOGOUT"},
    {HostCommand::Quit, "QUIT"},
    {HostCommand::Invite, "INVITE"},
    {HostCommand::Uninvite, "UNINVITE"},
    {HostCommand::Promote, "PROMOTE"},
    {HostCommand::Duel, "DUEL"},
    {HostCommand::DuelCancel, "DUEL_CANCEL"},
    {HostCommand::Pvp, "PVP"},
    {HostCommand::Who, "WHO"},
    {HostCommand::Friends, "FRIENDS"},
    {HostCommand::RemoveFriend, "REMOVEFRIEND"},
    {HostCommand::Ignore, "IGNORE"},
    {HostCommand::Unignore, "UNIGNORE"},
    {HostCommand::Trade, "TRADE"},
    {HostCommand::Inspect, "INSPECT"},
    {HostCommand::Script, "SCRIPT"},
    {HostCommand::LootFfa, "LOOT_FFA"},
    {HostCommand::LootRoundRobin, "LOOT_ROUNDROBIN"},
    {HostCommand::LootMaster, "LOOT_MASTER"},
    {HostCommand::Target, "TARGET"},
    {HostCommand::Assist, "ASSIST"},
    {HostCommand::Follow, "FOLLOW"},
    {HostCommand::Cast, "CAST"},
    {HostCommand::Macro, "MACRO"},
    {HostCommand::MacroHelp, "MACROHELP"},
    {HostCommand::Console, "CONSOLE"},
}};

// Each row sits at its family's index; the macro runner relies on Cast being 31.
static_assert([] {
    for (size_t i = 0; i < kHostCommands.size(); ++i)
        if (static_cast<size_t>(kHostCommands[i].family) != i) return false;
    return true;
}());
static_assert(static_cast<size_t>(HostCommand::Cast) == 31);

constexpr std::string_view stem(HostCommand family) { return kHostCommands[static_cast<size_t>(family)].stem; }

// The developer instruments, in their fixed order, with their words and the key they are
// registered under as host slash commands of the interface.
enum class Instrument : uint8_t { CastVis, ChatTest, PartyTest, Shot, Liquid, Reaction };

struct InstrumentRow {
    Instrument instrument;
    std::array<std::string_view, 2> words;  // the second empty when there is only one
    std::string_view key;
};

inline constexpr std::array<InstrumentRow, 6> kInstruments{{
    {Instrument::CastVis, {"castvis", ""}, "QUARNEL_CASTVIS"},
    {Instrument::ChatTest, {"chattest", ""}, "QUARNEL_CHATTEST"},
    {Instrument::PartyTest, {"partytest", ""}, "QUARNEL_PARTYTEST"},
    {Instrument::Shot, {"shot", ""}, "QUARNEL_SHOT"},
    {Instrument::Liquid, {"liquid", ""}, "QUARNEL_LIQUID"},
    {Instrument::Reaction, {"reaction", "react"}, "QUARNEL_REACTION"},
}};

static_assert([] {
    for (size_t i = 0; i < kInstruments.size(); ++i)
        if (static_cast<size_t>(kInstruments[i].instrument) != i) return false;
    return true;
}());

// A text emote word: the id of its EmotesText row.
struct TextEmote {
    uint32_t id = 0;
    bool operator==(const TextEmote&) const = default;
};

using Command = std::variant<HostCommand, TextEmote, Instrument>;

// Word -> meaning. Keys are kept without leading slashes and with ASCII letters lower-cased; the
// first word entered wins.
class SlashCommands {
public:
    // Enters one word: trimmed of white space, leading slashes dropped, ASCII lower-cased; an empty
    // word or one already present enters nothing. Whether it was entered.
    bool insert(std::string_view word, Command command);
    // The word without its slash, as typed; only ASCII letter case is ignored.
    [[nodiscard]] std::optional<Command> lookup(std::string_view word) const;
    [[nodiscard]] size_t size() const { return words_.size(); }

private:
    std::unordered_map<std::string, Command> words_;
};

// The interface global of that name as text, none when missing or not text.
using GlobalText = std::function<std::optional<std::string>(std::string_view)>;
// The EmotesText id of an emote token.
using TextIdOf = std::function<std::optional<uint32_t>(std::string_view)>;

struct TableCounts {
    size_t command_aliases = 0;
    size_t emote_aliases = 0;
    size_t instrument_aliases = 0;
};

// The host families in index order, then the emotes "EMOTE<n>_CMD<m>" whose token names an
// EmotesText row. A missing "SLASH_<stem><n>" ends its family; a missing "EMOTE<n>_CMD1" ends the
// emote scan; an unknown token skips that emote.
SlashCommands build_table(const GlobalText& global, const TextIdOf& text_id, TableCounts* counts = nullptr);

// Enters the words of each instrument that `switched_on` admits, in index order after whatever the
// table holds (a word already present keeps its meaning). The number of words entered.
size_t insert_instruments(SlashCommands& table, const std::function<bool(Instrument)>& switched_on);

// Whether the instrument's switch (the environment variable named as its key) is on.
bool instrument_switched_on(Instrument instrument);

// After start-up: inserts `SlashCommands`, empty (with a warning) without the interface or the
// emote tables; the words of the instruments whose switches are on are entered last. The switches
// are read here, once per run.
void build_slash_commands(engine::Commands commands, engine::Option<engine::NonSend<quarnel_ui::script::UiScript>> host,
                          engine::Option<engine::Res<sound::emote::EmoteSounds>> emotes);

// The instruments as host slash commands of the interface ("/castvis" under QUARNEL_CASTVIS, ...)
// when `enabled`; nothing otherwise. A failed registration is a warning; the rest still register.
void register_dev_commands(quarnel_ui::script::UiScript& host, bool enabled);

}  // namespace quarnel_app::ui_chat::commands
