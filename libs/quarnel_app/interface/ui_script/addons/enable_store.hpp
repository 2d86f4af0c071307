// Which addons load for which character: one small text file per character of the realm in the
// per-user folder ("MyAddon: disabled" lines), the store the addon panel edits and the rule that
// turns the states of all characters into one addon's flag for the character being played.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quarnel_app/session/character_identity.hpp"
#include "quarnel_ui/script/addon/enable_hash.hpp"

namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::ui_script::addons {

using Identity = quarnel_app::CharacterIdentity;

using EnableRow = quarnel_ui::script::addon::EnableHash::Row;

struct EnableStore {
    struct Character {
        std::string name;
        quarnel_ui::script::addon::EnableHash hash;
    };
    std::string realm;
    std::vector<Character> characters;  // in the order given to `load`

    // Reads each character's file in order; a missing or unreadable one gives an empty hash.
    [[nodiscard]] static EnableStore load(std::string_view realm, const std::vector<std::string>& characters);
    // The addon's flag for the character: its own state, else the agreement of the characters that
    // record the addon, else `fallback`. No character, or one the store lacks: `fallback`.
    [[nodiscard]] bool enabled_for(std::string_view addon, bool fallback,
                                   std::optional<std::string_view> character) const;
    // Changes the state for the named character (ASCII letter case ignored), or every character.
    void set(std::string_view addon, std::optional<std::string_view> character, bool enabled);
    // Rewrites the file of every character whose hash changed, in store order.
    void save();
};

// One file's rows, in file order, a repeated name (ASCII letter case ignored) keeping its first
// form and place with the last state. A line splits at its last ":" so that folder names holding
// ":" keep their state.
[[nodiscard]] std::vector<EnableRow> parse_enable_state(std::string_view text);
// The file text of those rows: "<name>: enabled" or "<name>: disabled", one per line.
[[nodiscard]] std::string enable_state_text(const std::vector<EnableRow>& rows);
// Writes one character's file atomically; nothing without an identity or a per-user folder. A failed
// write is logged and the old file stays.
void write_enable_state(const std::optional<Identity>& identity, const std::vector<EnableRow>& rows);
// Writes the rows Lua changed during the session (nothing when it changed none).
void save_enable_state(quarnel_ui::script::UiScript& host, const std::optional<Identity>& identity);

}  // namespace quarnel_app::ui_script::addons
