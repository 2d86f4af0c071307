/*
 * Applies the server's book, action-bar and learning events to PlayerActions, whose changed flag
 * tells that the known spells or the buttons were altered. The book and button events replace what
 * was held, while the learn, remove and supersede events edit the known set one spell at a time.
 * Each handler first asks the event for its own message type and leaves without touching any state
 * if it holds another. Announcements go out as message keys with the spell's name, looked up in
 * the catalog; without a catalog the state still changes, but silently.
 */
#include "quarnel_app/game/spell/net_book.hpp"

#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "quarnel_formats/spells/catalog.hpp"
#include "quarnel_protocol/messages/spells.hpp"

namespace quarnel_app::spell::net {

namespace book_detail {

namespace msg = quarnel_protocol::messages::spells;
namespace ev = quarnel_protocol::events;
const engine::log::Target kLog{"quarnel_app::spell::net"};

// Spell.dbc's first attribute word.
constexpr uint32_t kAbility = 0x10;
constexpr uint32_t kRecipe = 0x20;
constexpr uint32_t kHidden = 0x80;

// Null stands for an absent catalog, and the callers test for it. The pointer leads into the
// Spells resource, so it is for use within the running handler.
const quarnel_formats::spells::SpellCatalog* catalog_of(const Catalog& spells) {
    return spells ? &(*spells)->catalog : nullptr;
}

}  // namespace book_detail

void announce_learn(uint32_t spell, const quarnel_formats::spells::SpellCatalog* catalog,
                    ui_action::UiErrorKeys& errors) {
    const quarnel_formats::spells::SpellDisplay* row = catalog ? catalog->get(spell) : nullptr;
    // Hidden is tested before the other bits and wins over them: attributes 0x90 (hidden and
    // ability) announce nothing.
    if (!row || (row->attributes & book_detail::kHidden) != 0) return;
    // The recipe bit is tested before the ability bit, so a spell with both, 0x30, is announced as
    // a recipe.
    if ((row->attributes & book_detail::kRecipe) != 0) errors.push("ERR_LEARN_RECIPE_S", {row->name});
    else if ((row->attributes & book_detail::kAbility) != 0) errors.push("ERR_LEARN_ABILITY_S", {row->ranked_name()});
    else errors.push("ERR_LEARN_SPELL_S", {row->ranked_name()});
}

void on_spell_book(engine::In<SessionEvent> e, engine::ResMut<ui_action::PlayerActions> actions,
                   engine::ResMut<cooldowns::Cooldowns> cooldowns) {
    const auto* m = e->get<book_detail::ev::SpellBook>();
    if (!m) return;
    ui_action::PlayerActions& a = actions.edit();
    cooldowns::Cooldowns& c = cooldowns.edit();
    engine::log::debug(book_detail::kLog, "net: spell book — {} spells, {} active cooldown(s)", m->spells.size(),
                       m->cooldowns.size());
    // The whole set is replaced, so a spell missing from the message is no longer known, and
    // duplicates in the message collapse.
    a.known_spells = std::set<uint32_t>(m->spells.begin(), m->spells.end());
    a.changed = true;
    // One reading of the clock serves the whole list, so the seeded cooldowns share the same
    // starting moment.
    const engine::Instant now = engine::SteadyClock::now();
    for (const auto& entry : m->cooldowns) c.seed_initial(entry, now);
}

void on_action_buttons(engine::In<SessionEvent> e, engine::ResMut<ui_action::PlayerActions> actions) {
    const auto* m = e->get<book_detail::msg::ActionButtons>();
    if (!m) return;
    ui_action::PlayerActions& a = actions.edit();
    engine::log::debug(book_detail::kLog, "net: action bar — {} occupied slots", m->buttons.size());
    // Built aside and then moved over the old map, so a slot the message leaves out ends up empty.
    // If a slot comes twice, the later button wins.
    std::unordered_map<uint8_t, ui_action::ActionButton> buttons;
    for (const auto& b : m->buttons) buttons.insert_or_assign(b.slot, b);
    a.buttons = std::move(buttons);
    a.changed = true;
}

void on_spell_learned(engine::In<SessionEvent> e, engine::ResMut<ui_action::PlayerActions> actions, Errors errors,
                      engine::ResMut<ui_spellbook::LearnedInTab> learned, Catalog spells) {
    const auto* m = e->get<book_detail::msg::LearnedSpell>();
    if (!m) return;
    const uint32_t spell = m->spell;
    ui_action::PlayerActions& a = actions.edit();
    auto& keys = errors.edit();
    auto& tab = learned.edit();
    engine::log::debug(book_detail::kLog, "net: learned spell {}", spell);
    // Learning a spell already held leaves the changed flag alone, yet it is still announced and
    // added to the tab list below.
    if (a.known_spells.insert(spell).second) a.changed = true;
    announce_learn(spell, book_detail::catalog_of(spells), keys);
    tab.spells.push_back(spell);
}

void on_spell_removed(engine::In<SessionEvent> e, engine::ResMut<ui_action::PlayerActions> actions, Errors errors,
                      Catalog spells) {
    const auto* m = e->get<book_detail::msg::RemovedSpell>();
    if (!m) return;
    const uint32_t spell = m->spell;
    ui_action::PlayerActions& a = actions.edit();
    auto& keys = errors.edit();
    engine::log::debug(book_detail::kLog, "net: removed spell {}", spell);
    if (a.known_spells.erase(spell) != 0) a.changed = true;
    // Only spells the spell book lists are announced, known or not.
    const auto* catalog = book_detail::catalog_of(spells);
    const quarnel_formats::spells::SpellDisplay* row = catalog ? catalog->get(spell) : nullptr;
    // A recipe or hidden spell (mask 0xa0) is dropped without an announcement, as is one the
    // catalog does not know.
    if (row && (row->attributes & (book_detail::kRecipe | book_detail::kHidden)) == 0 && row->raw_f3 == 0)
        keys.push("ERR_SPELL_UNLEARNED_S", {row->name});
}

void on_spell_superceded(engine::In<SessionEvent> e, engine::ResMut<ui_action::PlayerActions> actions, Errors errors,
                         engine::ResMut<ui_spellbook::LearnedInTab> learned, Catalog spells) {
    const auto* m = e->get<book_detail::ev::SpellSuperceded>();
    if (!m) return;
    ui_action::PlayerActions& a = actions.edit();
    auto& keys = errors.edit();
    auto& tab = learned.edit();
    engine::log::debug(book_detail::kLog, "net: superceded spell {} -> {}", m->old_spell, m->new_spell);
    // Erasing comes before inserting, so that if both ids are equal the spell stays known. The old
    // spell gets no unlearned announcement; only the new one is announced.
    a.known_spells.erase(m->old_spell);
    a.known_spells.insert(m->new_spell);
    a.changed = true;
    announce_learn(m->new_spell, book_detail::catalog_of(spells), keys);
    tab.spells.push_back(m->new_spell);
}

}  // namespace quarnel_app::spell::net
