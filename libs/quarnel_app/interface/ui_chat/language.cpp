/*
 * Turns the player's known spells into a skill per language and uses that skill to garble chat
 * text. The systems share ChatLanguages: one loads the word pools, another fills the fluency, the
 * game-master flag and the fed mark, and the two const methods read them for a line. Pools and
 * fluency arrive independently, and until either is there text stays as sent. The feeding systems
 * compare with the held state first and write only on a difference, so idle frames leave the
 * resources untouched. The default-language name takes a separate path, from the player's race to
 * the chat windows.
 */
#include "quarnel_app/interface/ui_chat/language.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.hpp"
#include "quarnel_app/game/spell/skill_snapshot.hpp"
#include "quarnel_app/game/ui_action/player_actions.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/interface/ui_chat/frames.hpp"
#include "quarnel_app/game/ui_spellbook/skill_lines.hpp"
#include "quarnel_app/interface/ui_unit/languages.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_formats/skill_lines.hpp"
#include "quarnel_protocol/messages/fields.hpp"

namespace quarnel_app::ui_chat::language {

namespace language_detail {

// Emotes, system lines, monster emotes and raid-boss emotes are shown as sent.
constexpr bool never_garbled(uint8_t chat_type) {
    return chat_type == 8 || chat_type == 10 || chat_type == 13 || chat_type == 90;
}

}  // namespace language_detail

uint32_t ChatLanguages::effective_language(uint8_t chat_type, uint32_t language) const {
    // The fed check matters because an unfilled fluency map looks like skill 0 in each language,
    // which would garble even the player's own.
    if (!fed || gm || language_detail::never_garbled(chat_type)) return 0;
    return language;
}

std::string ChatLanguages::garble(uint32_t language, std::string_view text) const {
    if (!words) return std::string(text);
    const auto it = fluency.find(language);
    // A language missing from the map is an ordinary case, not an error: none of the known spells
    // teaches it.
    const uint32_t skill = it == fluency.end() ? 0 : it->second;
    return quarnel_formats::garble::garble_chat(*words, language, skill, text);
}

std::map<uint32_t, uint32_t> fluency_of(const ObjectFields& player, const ui_action::PlayerActions* actions,
                                        const ui_action::Spells* spells, const ui_spellbook::SkillLines* skills) {
    std::map<uint32_t, uint32_t> out;
    if (!actions || !spells || !skills) return out;
    for (const uint32_t spell : actions->known_spells) {  // a std::set: ascending
        const auto language = spells->catalog.declared_language(spell);
        if (!language) continue;
        // A spell without a skill line adds no entry, while one whose line the player has no slot
        // for adds an entry of 0. Both garble alike, but the fluency line in the log shows the
        // difference.
        if (!skills->catalog.spell_to_line(spell)) continue;
        // 0 when no slot holds the line, and for a line id no slot can hold.
        const int32_t skill = spell::spell_skill_value(&player, &skills->catalog, spell);
        // Clamped before the cast, since a negative skill would wrap to a huge one: -5 would
        // become 4294967291.
        out[*language] = uint32_t(std::max(skill, 0));
    }
    return out;
}

std::string fluency_line(const std::map<uint32_t, uint32_t>& fluency, bool gm) {
    std::vector<std::string> entries;
    entries.reserve(fluency.size());
    for (const auto& [language, skill] : fluency) entries.push_back(std::to_string(language) + ":" + std::to_string(skill));
    // Sorts as text, not by number: "10:300" comes before "7:300", although the map held 7 first.
    std::sort(entries.begin(), entries.end());
    std::string line = "ui_chat: language fluency {";
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i) line += ' ';
        line += entries[i];
    }
    line += "} gm=";
    line += gm ? "true" : "false";
    return line;
}

void load_language_words(engine::ResMut<ChatLanguages> languages,
                         engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets) {
    const ChatLanguages& held = languages.get();
    // Runs each frame, so the usual case of loaded pools leaves here. Missing game data also
    // leaves, but without setting words_failed, so the load is tried again next frame.
    if (held.words || held.words_failed || !assets || !(*assets)->chain) return;
    auto pools = quarnel_formats::languages::load_language_words(*(*assets)->chain);
    if (!pools) {
        // Read and warned about once; the table does not appear while the game data stays the same,
        // so the next try waits for the next world entry.
        engine::log::warn("ui_chat: language word pools unavailable — {}", pools.error().to_string());
        languages->words_failed = true;
        return;
    }
    engine::log::info("ui_chat: {} language word pools", pools->pools.size());
    languages->words = std::move(*pools);
}

void rearm_language_words(engine::ResMut<ChatLanguages> languages) {
    if (languages.get().words_failed) languages->words_failed = false;
}

void feed_language_skills(engine::ResMut<ChatLanguages> languages,
                          engine::Option<engine::Res<ui_action::PlayerActions>> actions,
                          engine::Option<engine::Res<ui_action::Spells>> spells,
                          engine::Option<engine::Res<ui_spellbook::SkillLines>> skills, PlayerStore player,
                          ChangedPlayerStore changed) {
    const net::ObjectStore* store = nullptr;
    // Takes the first match only; the loop serves to test whether the player's object exists.
    for (auto [s] : player) {
        store = &s;
        break;
    }
    const ChatLanguages& held = languages.get();
    if (!store) {
        // Clears only when something is held. Dropping fed makes the next player's object compute
        // its fluency afresh, even if no input is marked as changed.
        if (!held.fluency.empty() || held.gm || held.fed) {
            languages->fluency.clear();
            languages->gm = false;
            languages->fed = false;
        }
        return;
    }
    // A missing resource counts as unchanged here, and fluency_of then gives an empty map for it.
    const bool inputs_changed = !changed.is_empty() || (actions && (*actions).is_changed()) ||
                                (spells && (*spells).is_changed()) || (skills && (*skills).is_changed());
    if (held.fed && !inputs_changed) return;

    const bool gm = (store->fields.player_flags() & kGameMasterFlag) != 0;
    auto fluency = fluency_of(store->fields, actions ? &**actions : nullptr, spells ? &**spells : nullptr,
                              skills ? &**skills : nullptr);
    // Changes to the player's object that touch neither value end here, without a write or a log
    // line. The fed test is needed: a first result of no languages and no game-master flag equals
    // the defaults, yet fed must still become true.
    if (held.fed && gm == held.gm && fluency == held.fluency) return;

    // Logged before the map is moved away below.
    engine::log::info("{}", fluency_line(fluency, gm));
    ChatLanguages& out = *languages;
    out.fluency = std::move(fluency);
    out.gm = gm;
    out.fed = true;
}

std::string default_language_name(const ObjectFields* player,
                                  const quarnel_formats::languages::DefaultLanguages* table) {
    if (!player || !table) return {};
    const auto race = player->unit_race();
    if (!race) return {};
    const auto name = table->name(*race, 0);
    return name ? std::string(*name) : std::string();
}

bool keep_default_language(std::string& held, std::string wanted) {
    if (held == wanted) return false;
    held = std::move(wanted);
    return true;
}

void feed_default_language(engine::ResMut<frames::ChatWindows> windows,
                           engine::Option<engine::Res<ui_unit::DefaultLanguagesRes>> table, PlayerStore player) {
    const ObjectFields* fields = nullptr;
    for (auto [store] : player) {
        fields = &store.fields;
        break;
    }
    // Without a player the wanted name is empty, so a name left from an earlier player is cleared.
    std::string wanted = default_language_name(fields, table ? &(*table)->table : nullptr);
    // The comparison needs a mutable reference to the held name, and taking it the normal way
    // would mark the windows as changed every frame.
    if (keep_default_language(windows.bypass_change_detection().default_language, std::move(wanted)))
        (void)windows.edit();  // the one real change marks the chat windows
}

}  // namespace quarnel_app::ui_chat::language
