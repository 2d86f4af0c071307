/*
 * Loads two language tables at start-up and carries their names into the script interpreter. The
 * loaders leave a resource absent when its data cannot be read, and the code that uses it then
 * does without. Seeding fills an interpreter directly from resources, while the two feeds compare
 * a fresh result with a memo kept per interpreter and push only a difference. What the player
 * speaks is derived by joining known spells, their skill lines and the player's skill slots.
 */
#include "quarnel_app/interface/ui_unit/languages.hpp"

#include <map>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/char_select/roster.hpp"
#include "quarnel_app/game/spell/skill_snapshot.hpp"
#include "quarnel_app/game/ui_action/player_actions.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/game/ui_spellbook/skill_lines.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_formats/skill_lines.hpp"
#include "quarnel_protocol/messages/fields.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_unit {

namespace {

using quarnel_ui::script::UiScript;

// Takes the first store the query yields, and null while no player object exists.
const ObjectFields* player_fields(const LanguagePlayer& player) {
    for (auto [store] : player) return &store.fields;
    return nullptr;
}

}  // namespace

void load_languages(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets) {
    if (!assets || !(*assets)->chain) return;
    auto table = quarnel_formats::languages::load_languages(*(*assets)->chain);
    if (!table) {
        engine::log::warn("ui_unit: Languages.dbc unavailable — {}", table.error().to_string());
        return;
    }
    engine::log::info("ui_unit: {} Languages.dbc rows", table->rows.size());
    commands.insert_resource(LanguagesRes{std::move(*table)});
}

void load_default_languages(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets) {
    if (!assets || !(*assets)->chain) return;
    auto table = quarnel_formats::languages::load_default_languages(*(*assets)->chain);
    if (!table) {
        engine::log::warn("ui_unit: default languages unavailable — {}", table.error().to_string());
        return;
    }
    engine::log::info("ui_unit: {} race → default-language rows", table->by_race.size());
    commands.insert_resource(DefaultLanguagesRes{std::move(*table)});
}

// Works in two steps: the known spells mark each language they declare as backed by a held skill
// line or not, then the table is walked to collect the names of the backed ones.
std::vector<std::string> spoken_languages(const quarnel_formats::languages::Languages& table,
                                          const ui_action::PlayerActions& actions, const ui_action::Spells& spells,
                                          const quarnel_formats::skill_lines::SkillLineCatalog* lines,
                                          const ObjectFields* player) {
    std::vector<std::string> out;
    if (!lines || !player) return out;
    const spell::SkillSnapshot skills = spell::skill_snapshot(player);
    const auto has_line = [&](uint32_t line) {
        for (const spell::SkillEntry& slot : skills)
            if (slot.line != 0 && slot.line == line) return true;
        return false;
    };
    // Language → whether one of its spells belongs to a line the player has.
    std::map<uint32_t, bool> spoken;
    for (const uint32_t id : actions.known_spells) {
        const auto language = spells.catalog.declared_language(id);
        if (!language) continue;
        const auto line = lines->spell_to_line(id);
        // The lookup creates a false entry for a new language, and the OR keeps a true one: if two
        // spells declare the same language and only the first has a held line, the second leaves
        // it true.
        bool& known = spoken[*language];
        known = known || (line && has_line(*line));
    }
    // Walking the table instead of the map gives row order rather than order by id. With rows 7, 1
    // and both spoken, the name of 7 comes first.
    for (const auto& [language, name] : table.names(0)) {
        const auto it = spoken.find(language);
        if (it != spoken.end() && it->second) out.emplace_back(name);
    }
    return out;
}

void seed_language_table(engine::World& world, UiScript& vm) {
    const auto* languages = world.res<LanguagesRes>();
    if (!languages) return;
    std::vector<std::pair<uint32_t, std::string>> table;
    for (const auto& [id, name] : languages->table.names(0)) table.emplace_back(id, std::string(name));
    vm.set_language_table(std::move(table));
}

// Takes the race from the roster, so it does not need the player's object. It leaves the feed's
// memo alone, so feed_default_language still makes its own first push.
void seed_default_language(engine::World& world, UiScript& vm) {
    const auto* defaults = world.res<DefaultLanguagesRes>();
    const auto* roster = world.res<char_select::Roster>();
    const auto* self = world.res<net::SelfGuid>();
    if (!defaults || !roster || !self || !self->guid) return;
    for (const char_select::Character& c : roster->characters) {
        if (c.guid != *self->guid) continue;
        const auto name = defaults->table.name(c.race, 0);
        // A race without a default language clears the setting; when no roster row matches, the
        // interpreter is left as it was.
        vm.set_default_language(name ? std::optional<std::string>(*name) : std::nullopt);
        return;
    }
}

void feed_known_languages(engine::Option<engine::NonSendMut<UiScript>> vm,
                          engine::Option<engine::Res<ui_action::PlayerActions>> actions,
                          engine::Option<engine::Res<ui_action::Spells>> spells,
                          engine::Option<engine::Res<ui_spellbook::SkillLines>> skill_lines,
                          engine::Option<engine::Res<LanguagesRes>> languages, LanguagePlayer player,
                          ChangedLanguagePlayer changed, engine::Local<ui_script::VmMemo<KnownLanguagesMemo>> memo) {
    if (!vm || !actions || !spells || !languages) return;
    UiScript& ui = (*vm).bypass_change_detection();
    KnownLanguagesMemo& last = memo->get(ui);
    const ObjectFields* fields = player_fields(player);
    const bool inputs_changed = !changed.is_empty() || (*actions).is_changed() || (*spells).is_changed() ||
                                (*languages).is_changed() || (skill_lines && (*skill_lines).is_changed());
    // A new interpreter has an empty memo, so its list is computed even when no input changed.
    if (last.pushed && !inputs_changed) return;

    const auto* catalog = skill_lines ? &(*skill_lines)->catalog : nullptr;
    std::vector<std::string> spoken = spoken_languages((*languages)->table, **actions, **spells, catalog, fields);
    // An empty memo equals no list, not even an empty one, so the first result is pushed even if
    // the player speaks nothing.
    if (last.pushed == spoken) return;
    // The memo takes its copy before the list is moved into the interpreter.
    last.pushed = spoken;
    ui.set_known_languages(std::move(spoken));
}

void feed_default_language(engine::Option<engine::NonSendMut<UiScript>> vm, LanguagePlayer player,
                           engine::Option<engine::Res<DefaultLanguagesRes>> defaults,
                           engine::Local<ui_script::VmMemo<DefaultLanguageMemo>> memo) {
    if (!vm) return;
    UiScript& ui = (*vm).bypass_change_detection();
    // Stays none when the player, the race, the table or the name for that race is missing, and
    // that absence is pushed like a name.
    std::optional<std::string> name;
    const ObjectFields* fields = player_fields(player);
    if (const auto race = fields ? fields->unit_race() : std::nullopt; race && defaults)
        if (const auto found = (*defaults)->table.name(*race, 0)) name = std::string(*found);
    DefaultLanguageMemo& last = memo->get(ui);
    if (last && *last == name) return;
    // Assigning an empty name still fills the outer optional, so the next pass finds none equal to
    // none and does not push again.
    last = name;
    ui.set_default_language(std::move(name));
}

}  // namespace quarnel_app::ui_unit
