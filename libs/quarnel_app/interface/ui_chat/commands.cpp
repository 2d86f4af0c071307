/*
 * Builds the table that gives each typed slash word its meaning, and registers the developer words
 * with the interface. The host command words go in first, then the emote words, then the words of
 * instruments whose switch is on. Since the first entry of a word wins, that order decides
 * conflicts. The sources of text and emote ids are passed in as functions, so the building itself
 * needs no Lua state; build_slash_commands binds them to the running interface and stores the
 * result as a resource.
 */
#include "quarnel_app/interface/ui_chat/commands.hpp"

#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/ecs/commands.hpp"
#include "engine/core/log.hpp"
#include "quarnel_app/session/switches.hpp"
#include "quarnel_bytes/ascii_case.hpp"
#include "quarnel_app/game/sound/emote.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/strings.hpp"
#include "quarnel_ui/toc.hpp"

namespace quarnel_app::ui_chat::commands {

bool SlashCommands::insert(std::string_view word, Command command) {
    // Trimming comes first so that slashes behind leading blanks are found: " //Wave " is stored
    // as "wave".
    std::string_view text = quarnel_ui::toc::trim(word);
    while (!text.empty() && text.front() == '/') text.remove_prefix(1);
    if (text.empty()) return false;
    return words_.try_emplace(quarnel_bytes::ascii_lower(text), command).second;
}

std::optional<Command> SlashCommands::lookup(std::string_view word) const {
    if (words_.empty()) return std::nullopt;
    // Unlike insert, this neither trims nor drops slashes, so "/wave" finds nothing while "WAVE"
    // finds "wave".
    auto it = words_.find(quarnel_bytes::ascii_lower(word));
    if (it == words_.end()) return std::nullopt;
    return it->second;
}

namespace {

// Enters "<prefix><n><suffix>" for n = first, first + 1, ... until one is missing.
size_t insert_numbered(SlashCommands& table, const GlobalText& global, std::string_view prefix, std::string_view suffix,
                       uint32_t first, Command command) {
    size_t entered = 0;
    for (uint32_t n = first;; ++n) {
        std::optional<std::string> word = global(fmt::format("{}{}{}", prefix, n, suffix));
        if (!word) break;
        // A word that insert turns down is not counted, but the scan goes on; only a missing
        // number ends it.
        if (table.insert(*word, command)) ++entered;
    }
    return entered;
}

}  // namespace

SlashCommands build_table(const GlobalText& global, const TextIdOf& text_id, TableCounts* counts) {
    SlashCommands table;
    for (const HostCommandRow& row : kHostCommands)
        insert_numbered(table, global, fmt::format("SLASH_{}", row.stem), "", 1, row.family);
    const size_t command_aliases = table.size();

    for (uint32_t n = 1;; ++n) {
        std::optional<std::string> first = global(fmt::format("EMOTE{}_CMD1", n));
        if (!first) break;
        std::optional<std::string> token = global(fmt::format("EMOTE{}_TOKEN", n));
        if (!token) continue;
        std::optional<uint32_t> id = text_id(quarnel_bytes::ascii_upper(*token));
        if (!id) continue;
        // The first word is already in hand from the loop's own test, so the numbered scan resumes
        // at 2.
        table.insert(*first, TextEmote{*id});
        insert_numbered(table, global, fmt::format("EMOTE{}_CMD", n), "", 2, TextEmote{*id});
    }
    // Counted by table size, so an emote word that a host command already holds counts for neither
    // group twice.
    if (counts != nullptr) *counts = {command_aliases, table.size() - command_aliases, 0};
    return table;
}

namespace {

// The switch of each instrument, in the instruments' order; each is named as the instrument's key
// (the switches' names are defined in another file, so the instruments' tests check that).
constexpr std::array<const engine::env::Switch*, kInstruments.size()> kInstrumentSwitches{
    &quarnel_app::switches::castvis, &quarnel_app::switches::chattest, &quarnel_app::switches::partytest,
    &quarnel_app::switches::shot,    &quarnel_app::switches::liquid,   &quarnel_app::switches::reaction,
};

}  // namespace

size_t insert_instruments(SlashCommands& table, const std::function<bool(Instrument)>& switched_on) {
    size_t entered = 0;
    for (const InstrumentRow& row : kInstruments) {
        if (!switched_on(row.instrument)) continue;
        for (std::string_view word : row.words)
            if (table.insert(word, row.instrument)) ++entered;
    }
    return entered;
}

bool instrument_switched_on(Instrument instrument) {
    // The array is as long as kInstruments, so a new instrument without a switch of its own would
    // leave a null pointer at the end, dereferenced here.
    return kInstrumentSwitches[static_cast<size_t>(instrument)]->flag();
}

void build_slash_commands(engine::Commands commands, engine::Option<engine::NonSend<quarnel_ui::script::UiScript>> host,
                          engine::Option<engine::Res<sound::emote::EmoteSounds>> emotes) {
    if (!host || !emotes) {
        engine::log::warn("chat: no UI VM or emote catalog — the slash-command table is EMPTY");
        // An empty table is still inserted, so that lookups on the resource simply find no word.
        commands.insert_resource(SlashCommands{});
        return;
    }
    lua_State* L = (*host)->lua();
    const sound::emote::EmoteSounds& sounds = **emotes;
    TableCounts counts;
    // Both lambdas borrow local state, which is enough because build_table calls them only while
    // it runs and keeps neither.
    SlashCommands table = build_table([L](std::string_view name) { return quarnel_ui::strings::global_text(L, name); },
                                      [&sounds](std::string_view token) { return sounds.text_id(token); }, &counts);
    // Must follow build_table, which overwrites all of counts and sets the instrument count to 0.
    counts.instrument_aliases = insert_instruments(table, instrument_switched_on);
    engine::log::info("chat: slash table — {} command aliases, {} emote aliases, {} instrument aliases",
                      counts.command_aliases, counts.emote_aliases, counts.instrument_aliases);
    if (counts.emote_aliases == 0)
        engine::log::error("chat: NO emote aliases — every /wave-style command is dead (GlobalStrings?)");
    commands.insert_resource(std::move(table));
}

void register_dev_commands(quarnel_ui::script::UiScript& host, bool enabled) {
    if (!enabled) return;
    for (const InstrumentRow& row : kInstruments) {
        // The empty second word is left out: Shot registers only "/shot", while Reaction registers
        // "/reaction" and "/react".
        std::vector<std::string> words;
        for (std::string_view word : row.words)
            if (!word.empty()) words.push_back(fmt::format("/{}", word));
        if (auto done = host.register_host_slash_command(row.key, words); !done)
            engine::log::warn("chat: registering /{}: {}", row.words[0], done.error().message);
    }
}

}  // namespace quarnel_app::ui_chat::commands
