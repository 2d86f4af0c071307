/*
 * Loads, queries, edits and saves the enabled state of addons for each character of a realm.
 * EnableStore::load parses one text file per character into a hash, enabled_for and set work on
 * those hashes in memory, and save writes back the ones that changed. Edits therefore reach the
 * disk only through save. Changes made by scripts take a separate path through save_enable_state,
 * which gets its rows from the script host and shares the same writer.
 */
#include "quarnel_app/interface/ui_script/addons/enable_store.hpp"

#include <algorithm>

#include "engine/core/log.hpp"
#include "quarnel_app/session/local_state.hpp"
#include "quarnel_bytes/ascii_case.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/source.hpp"
#include "quarnel_ui/toc.hpp"

namespace quarnel_app::ui_script::addons {

namespace enable_detail {

using quarnel_ui::script::addon::EnableHash;

// No path, no readable file and a file without usable lines all end in an empty hash, so a
// character without saved states still gets its entry in the store.
EnableHash read_character_file(std::string_view realm, std::string_view character) {
    const auto path = local_state::addons_state_path(realm, character);
    if (!path) return {};
    const auto bytes = local_state::read(*path);
    if (!bytes) return {};
    return EnableHash::from_rows(parse_enable_state(
        quarnel_ui::source::decode(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()))));
}

// Gives a pointer into the vector, or null when no name matches. It must not be kept across a
// change to the vector's size.
EnableStore::Character* find_character(std::vector<EnableStore::Character>& characters, std::string_view name) {
    auto it = std::ranges::find_if(characters, [&](const EnableStore::Character& c) {
        return quarnel_bytes::ascii_iequals(c.name, name);
    });
    return it == characters.end() ? nullptr : &*it;
}

}  // namespace enable_detail

EnableStore EnableStore::load(std::string_view realm, const std::vector<std::string>& characters) {
    EnableStore store;
    store.realm = std::string(realm);
    store.characters.reserve(characters.size());
    for (const std::string& name : characters)
        store.characters.push_back({name, enable_detail::read_character_file(realm, name)});
    return store;
}

bool EnableStore::enabled_for(std::string_view addon, bool fallback, std::optional<std::string_view> character) const {
    if (!character || characters.empty()) return fallback;
    auto own = std::ranges::find_if(
        characters, [&](const Character& c) { return quarnel_bytes::ascii_iequals(c.name, *character); });
    if (own == characters.end()) return fallback;
    // The character's own state, on or off, ends the search here, so the counts below are reached
    // only when it has none.
    if (const auto state = own->hash.get(addon)) return *state;
    // Without a state of its own, a character follows the characters that record the addon when
    // they all agree.
    size_t known = 0, on = 0;
    // The played character has no state here and adds nothing to the counts. If two others record
    // the addon as on, known and on are both 2 and the answer is true; with one on and one off, on
    // is 1 of 2 and the fallback decides.
    for (const Character& c : characters)
        if (const auto state = c.hash.get(addon)) {
            ++known;
            on += *state ? 1 : 0;
        }
    if (known == 0) return fallback;
    if (on == 0) return false;
    if (on == known) return true;
    return fallback;
}

void EnableStore::set(std::string_view addon, std::optional<std::string_view> character, bool enabled) {
    if (character) {
        // A named character the store lacks changes nothing; it is not added and the others keep
        // their states.
        if (Character* c = enable_detail::find_character(characters, *character)) c->hash.set(addon, enabled);
        return;
    }
    for (Character& c : characters) c.hash.set(addon, enabled);
}

void EnableStore::save() {
    // write_enable_state reports no result, so a failed write for one character does not stop the
    // next one from being saved.
    for (Character& c : characters)
        if (auto rows = c.hash.take_dirty()) write_enable_state(Identity{realm, c.name}, *rows);
}

std::vector<EnableRow> parse_enable_state(std::string_view text) {
    quarnel_ui::script::addon::EnableHash hash;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        // For a last line without a line break, `end` is the text's size, so this steps past it
        // and ends the loop.
        start = end + 1;
        if (line.ends_with('\r')) line.remove_suffix(1);
        // The state follows the last ":", so a folder name holding ":" stays whole.
        const size_t colon = line.rfind(':');
        if (colon == std::string_view::npos) continue;
        const std::string_view name = quarnel_ui::toc::trim(line.substr(0, colon));
        if (name.empty()) continue;
        // Only "disabled", in any ASCII letter case, turns an addon off; an empty or unknown word
        // counts as enabled.
        const bool enabled = !quarnel_bytes::ascii_iequals(quarnel_ui::toc::trim(line.substr(colon + 1)), "disabled");
        hash.put(std::string(name), enabled);
    }
    return hash.rows();
}

// The space after the colon is trimmed again by parse_enable_state. No rows give empty text, which
// parses back to no rows.
std::string enable_state_text(const std::vector<EnableRow>& rows) {
    std::string out;
    for (const auto& [name, enabled] : rows) {
        out += name;
        out += enabled ? ": enabled\n" : ": disabled\n";
    }
    return out;
}

void write_enable_state(const std::optional<Identity>& identity, const std::vector<EnableRow>& rows) {
    if (!identity) return;
    const auto path = local_state::addons_state_path(identity->realm, identity->character);
    if (!path) return;
    if (auto written = local_state::write_atomic(*path, enable_state_text(rows)); !written) {
        engine::log::warn("addons: cannot write {}: {}", path->string(), written.error().message());
        return;
    }
    engine::log::info("addons: wrote {} ({} rows)", path->string(), rows.size());
}

void save_enable_state(quarnel_ui::script::UiScript& host, const std::optional<Identity>& identity) {
    // take_addon_enable_rows gives none when there is nothing to save, and the existing file is
    // then left untouched.
    if (auto rows = host.take_addon_enable_rows()) write_enable_state(identity, *rows);
}

}  // namespace quarnel_app::ui_script::addons
