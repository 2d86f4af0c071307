// Chat languages: how well the player understands each spoken language, and the garbling of chat
// text spoken in a language the player does not understand into that language's words.
//
// `ChatLanguages` holds the word pools of LanguageWords.dbc and the player's fluency per language
// (the skill of each language the player's known spells teach). The chat feed asks it, for every
// line it delivers, which language to garble with (`effective_language`) and then for the garbled
// text (`garble`). Language 0 leaves every text unchanged.
//
// Systems (each meant to run every frame before the chat feed, so a line sees that frame's
// fluency): load_language_words, feed_language_skills, feed_default_language (which keeps the chat
// windows' default-language name); rearm_language_words runs on entering the world.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_formats/languages.hpp"

namespace quarnel_assets {
struct WorldAssets;
}
namespace quarnel_app::ui_action {
struct PlayerActions;
struct Spells;
}  // namespace quarnel_app::ui_action
namespace quarnel_app::ui_spellbook {
struct SkillLines;
}
namespace quarnel_app::ui_unit {
struct DefaultLanguagesRes;
}
namespace quarnel_app::ui_chat::frames {
struct ChatWindows;
}

namespace quarnel_app::ui_chat::language {

using quarnel_protocol::messages::update_object::fields::ObjectFields;

// The game-master flag of the player flags: a game master understands every language.
inline constexpr uint32_t kGameMasterFlag = 0x08;

struct ChatLanguages {
    // LanguageWords.dbc as one pool per language id; absent until loaded.
    std::optional<quarnel_formats::languages::LanguageWords> words;
    // Language id → the player's skill in it, for the languages the player's known spells teach.
    std::map<uint32_t, uint32_t> fluency;
    bool gm = false;
    // The fluency map was computed for the current player.
    bool fed = false;
    // The word pools failed to load: no further read (and no further warning) until the next world
    // entry clears this.
    bool words_failed = false;

    // The language to garble a line with: the line's language once the fluency is known, for a
    // player who is no game master, on a line that is no emote or system line (protocol chat
    // types 8, 10, 13 and 90); 0 otherwise.
    [[nodiscard]] uint32_t effective_language(uint8_t chat_type, uint32_t language) const;
    // The text as the player reads it: unchanged without word pools; otherwise garbled at the
    // player's skill in the language (0 when the player has none).
    [[nodiscard]] std::string garble(uint32_t language, std::string_view text) const;
};

// The player's fluency from the known spells: for each spell (ascending) that teaches a language
// and belongs to a skill line, the player's effective skill in that line (0 without a slot for
// it); a later spell of the same language overwrites an earlier one. Empty when any table is
// missing.
std::map<uint32_t, uint32_t> fluency_of(const ObjectFields& player, const ui_action::PlayerActions* actions,
                                        const ui_action::Spells* spells, const ui_spellbook::SkillLines* skills);
// The information line of a new fluency map: entries "id:skill" sorted as text.
std::string fluency_line(const std::map<uint32_t, uint32_t>& fluency, bool gm);

// Loads the word pools while they are absent and the game data is there. A failure is warned
// about once and not retried until `rearm_language_words` runs.
void load_language_words(engine::ResMut<ChatLanguages> languages,
                         engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets);
// On entering the world: a failed word-pool load may be tried again.
void rearm_language_words(engine::ResMut<ChatLanguages> languages);

using PlayerStore = engine::Query<const net::ObjectStore&, engine::With<net::SelfPlayer>>;
using ChangedPlayerStore =
    engine::Query<engine::Entity, engine::With<net::SelfPlayer>, engine::Changed<net::ObjectStore>>;

// Recomputes fluency and the game-master flag when the player, the known spells or the tables
// changed (or were never read for this player); empties them when the player's object is gone.
void feed_language_skills(engine::ResMut<ChatLanguages> languages,
                          engine::Option<engine::Res<ui_action::PlayerActions>> actions,
                          engine::Option<engine::Res<ui_action::Spells>> spells,
                          engine::Option<engine::Res<ui_spellbook::SkillLines>> skills, PlayerStore player,
                          ChangedPlayerStore changed);

// The name of the player's race's default language (locale column 0); empty without the player,
// the table, the race or a name for it.
std::string default_language_name(const ObjectFields* player, const quarnel_formats::languages::DefaultLanguages* table);
// Replaces the held name only when it differs; true when it did.
bool keep_default_language(std::string& held, std::string wanted);
// Keeps the chat windows' default-language name equal to that of the player's race, marking the
// chat windows changed only when the name really changes.
void feed_default_language(engine::ResMut<frames::ChatWindows> windows,
                           engine::Option<engine::Res<ui_unit::DefaultLanguagesRes>> table, PlayerStore player);

}  // namespace quarnel_app::ui_chat::language
