/*
 * Keeps the PetBar resource in step with the session's pet messages and logs each new bar. A
 * PetSpells message replaces the bar's contents, or clears the bar when its pet is 0; a PetMode
 * message changes only the mode, and only for the pet stored by the last PetSpells. The spell
 * catalog is optional: without it spells are logged as not in the catalog and cooldowns are seeded
 * with a null row.
 */
#include "quarnel_app/ui_pet/net.hpp"

#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "quarnel_app/net/handlers/registry.hpp"
#include "quarnel_formats/spells/display.hpp"
#include "quarnel_protocol/messages/pvp.hpp"
#include "quarnel_protocol/messages/records.hpp"

namespace quarnel_app::ui_pet::net {

namespace net_detail {

namespace msg = quarnel_protocol::messages;
using quarnel_formats::spells::SpellDisplay;
using K = quarnel_protocol::events::SessionEventKind;
constexpr engine::log::Target kLog{"quarnel_app::ui_pet::net"};
constexpr uint32_t kDoNotDisplay = 0x80;

const SpellDisplay* row(const ui_action::Spells* spells, uint32_t id) { return spells ? spells->get(id) : nullptr; }

// A word that is neither zero, a command nor a reaction is taken as a spell and looked up by its
// id.
std::string slot_text(uint32_t word, const ui_action::Spells* spells) {
    const uint16_t id = word_id(word);
    const uint8_t kind = word_kind(word);
    if (word == 0) return "empty";
    if (kind == kKindCommand) return fmt::format("cmd {}", id);
    if (kind == kKindReaction) return fmt::format("react {}", id);
    if (const SpellDisplay* spell = row(spells, id)) return fmt::format("{} ({})", spell->name, id);
    return fmt::format("spell {} NOT IN CATALOG", id);
}

std::string book_text(uint32_t word, const ui_action::Spells* spells) {
    const uint16_t id = word_id(word);
    const SpellDisplay* spell = row(spells, id);
    if (!spell) return fmt::format("{} NOT IN CATALOG", id);
    return fmt::format("{} ({}){}", spell->name, id, (spell->attributes & kDoNotDisplay) ? " DO_NOT_DISPLAY" : "");
}

void log_list(const msg::pvp::PetSpells& m, const ui_action::Spells* spells) {
    const uint32_t mode = m.second_word;
    // The low byte is the reaction and the bits above it the command: 0x0102 logs as react 2
    // command 1.
    engine::log::debug(kLog, "net: pet bar for {:#x} — react {} command {} {}, {} known spell(s), {} cooldown(s)", m.pet,
                       mode & 0xFF, mode >> 8, (mode & kActionsDisabled) ? "DISABLED" : "usable", m.spells.size(),
                       m.cooldowns.size());
    std::vector<std::string> slots;
    for (size_t i = 0; i < m.action_bar.size(); ++i) {
        const uint32_t word = m.action_bar[i].raw;
        slots.push_back(fmt::format("{}:{}/{:#04x}", i + 1, slot_text(word, spells), word_kind(word)));
    }
    engine::log::debug(kLog, "net: pet bar slots — {}", fmt::join(slots, " "));
    std::vector<std::string> book;
    for (const auto& entry : m.spells) book.push_back(book_text(entry.raw, spells));
    engine::log::debug(kLog, "net: pet spellbook — {}", fmt::join(book, " · "));
}

}  // namespace net_detail

void on_spells(engine::In<quarnel_protocol::events::SessionEvent> e, engine::ResMut<PetBar> bar,
               engine::Option<engine::Res<ui_action::Spells>> spells) {
    using namespace net_detail;
    const auto* m = e->get<msg::pvp::PetSpells>();
    if (!m) return;
    PetBar& state = bar.edit();
    if (m->pet == 0) {
        if (state.pet_guid != 0) engine::log::debug(kLog, "net: pet bar torn down");
        state.clear();
        return;
    }
    // This has to run before pet_guid is overwritten below. A new pet starts without the attack
    // flag, while a refresh for the same pet keeps it.
    if (m->pet != state.pet_guid) state.attack_active = false;
    const ui_action::Spells* catalog = spells ? &(*spells).get() : nullptr;
    log_list(*m, catalog);
    // One time point serves the expiry and every cooldown, so they all count from the same moment.
    const auto now = spell::cooldowns::Clock::now();
    state.expires_at.reset();
    // A first word of 0 leaves the expiry unset; 30000 sets it 30 seconds from now.
    if (m->first_word != 0) state.expires_at = now + std::chrono::milliseconds(m->first_word);
    // The message's cooldowns replace the old records, so one it no longer lists disappears.
    state.pet_cooldowns.records.clear();
    for (const auto& entry : m->cooldowns) state.pet_cooldowns.seed_pet(entry, row(catalog, entry.spell), now);
    state.spells.clear();
    for (const auto& entry : m->spells) state.spells.push_back(entry.raw);
    state.cooldowns = m->cooldowns;
    state.pet_guid = m->pet;
    for (size_t i = 0; i < kBarSlots; ++i) state.actions[i] = m->action_bar[i].raw;
    state.duration_ms = m->first_word;
    state.mode = m->second_word;
    // Goes up for each bar taken over, even one identical to the last; on_mode does not raise it.
    ++state.generation;
}

void on_mode(engine::In<quarnel_protocol::events::SessionEvent> e, engine::ResMut<PetBar> bar) {
    using namespace net_detail;
    const auto* m = e->get<msg::PetMode>();
    // The test for 0 matters because pet_guid is 0 while there is no pet, and a message with GUID
    // 0 would otherwise match.
    if (!m || m->guid == 0 || m->guid != bar->pet_guid) return;
    engine::log::debug(kLog, "net: pet mode — state {:#010x}", m->mode);
    bar.edit().mode = m->mode;
}

void on_session_end(engine::In<quarnel_protocol::events::SessionEvent>, engine::ResMut<PetBar> bar) {
    bar.edit().clear();
}

void register_handlers(engine::App& app) {
    using net_detail::K;
    ::quarnel_app::net::handlers::NetHandlerApp(app)
        .net_handler(K::PetSpells, "quarnel_app::ui_pet::net::on_spells", &on_spells)
        .net_handler(K::PetMode, "quarnel_app::ui_pet::net::on_mode", &on_mode)
        .net_handler(K::Disconnected, "quarnel_app::ui_pet::net::on_session_end", &on_session_end);
}

}  // namespace quarnel_app::ui_pet::net
