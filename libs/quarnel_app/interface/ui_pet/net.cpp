/*
 * Turns the session's pet events into writes to the pet bar, interface error keys, queued failure
 * codes and sound messages. The handlers that need a payload fetch it by type and return when the
 * event carries another one, so a wrong event changes nothing. on_spells fills the bar; on_mode
 * later replaces only its mode word and relies on the pet GUID that on_spells stored;
 * on_session_end empties it. The spell catalogue serves the log texts and the cooldown seeding,
 * and may be absent.
 */
#include "quarnel_app/interface/ui_pet/net.hpp"

#include <array>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "quarnel_assets/coords.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_formats/spells/display.hpp"
#include "quarnel_protocol/messages/pvp.hpp"
#include "quarnel_protocol/messages/records.hpp"

namespace quarnel_app::ui_pet::net {

namespace net_detail {

namespace msg = quarnel_protocol::messages;
using quarnel_formats::spells::SpellDisplay;
using K = quarnel_protocol::events::SessionEventKind;
constexpr engine::log::Target kLog{"quarnel_app::ui_pet::net"};
// Only adds a marker to the debug text; on_spells stores such a spell like the others.
constexpr uint32_t kDoNotDisplay = 0x80;

// No catalogue and no row for the id both end as null, so callers need a single test.
const SpellDisplay* row(const ui_action::Spells* spells, uint32_t id) { return spells ? spells->get(id) : nullptr; }

// The zero word is tested before the kinds, and a kind that is neither command nor reaction is
// read as a spell. Id 17 with a row named "Bite" gives "Bite (17)", without a row "spell 17 NOT IN
// CATALOG".
std::string slot_text(uint32_t word, const ui_action::Spells* spells) {
    const uint16_t id = word_id(word);
    const uint8_t kind = word_kind(word);
    if (word == 0) return "empty";
    if (kind == kKindCommand) return fmt::format("cmd {}", id);
    if (kind == kKindReaction) return fmt::format("react {}", id);
    if (const SpellDisplay* spell = row(spells, id)) return fmt::format("{} ({})", spell->name, id);
    return fmt::format("spell {} NOT IN CATALOG", id);
}

// Looks the spell up by the id part alone; the kind byte plays no part here.
std::string book_text(uint32_t word, const ui_action::Spells* spells) {
    const uint16_t id = word_id(word);
    const SpellDisplay* spell = row(spells, id);
    if (!spell) return fmt::format("{} NOT IN CATALOG", id);
    return fmt::format("{} ({}){}", spell->name, id, (spell->attributes & kDoNotDisplay) ? " DO_NOT_DISPLAY" : "");
}

// Debug output only. The mode word is split at its low byte: 0x0102 logs react 2 and command 1.
void log_list(const msg::pvp::PetSpells& m, const ui_action::Spells* spells) {
    const uint32_t mode = m.second_word;
    engine::log::debug(kLog, "net: pet bar for {:#x} — react {} command {} {}, {} known spell(s), {} cooldown(s)", m.pet,
                       mode & 0xFF, mode >> 8, (mode & kActionsDisabled) ? "DISABLED" : "usable", m.spells.size(),
                       m.cooldowns.size());
    std::vector<std::string> slots;
    for (size_t i = 0; i < m.action_bar.size(); ++i) {
        const uint32_t word = m.action_bar[i].raw;
        // Slots are numbered from 1 in the log but from 0 in the array; the kind follows in hex,
        // so kind 7 ends the entry with "/0x07".
        slots.push_back(fmt::format("{}:{}/{:#04x}", i + 1, slot_text(word, spells), word_kind(word)));
    }
    engine::log::debug(kLog, "net: pet bar slots — {}", fmt::join(slots, " "));
    std::vector<std::string> book;
    for (const auto& entry : m.spells) book.push_back(book_text(entry.raw, spells));
    engine::log::debug(kLog, "net: pet spellbook — {}", fmt::join(book, " · "));
}

// The interface errors of pet action feedback codes 1 to 4.
constexpr std::array<std::string_view, 4> kFeedbackKeys = {"ERR_PET_SPELL_DEAD", "ERR_NO_ATTACK_TARGET",
                                                          "ERR_INVALID_ATTACK_TARGET", "ERR_PET_SPELL_NOPATH"};
// The taming failure names of codes 1 to 11.
constexpr std::array<std::string_view, 11> kTameNames = {
    "PETTAME_INVALIDCREATURE", "PETTAME_TOOMANY", "PETTAME_CREATUREALREADYOWNED", "PETTAME_NOTTAMEABLE",
    "PETTAME_ANOTHERSUMMONACTIVE", "PETTAME_UNITSCANTTAME", "PETTAME_NOPETAVAILABLE", "PETTAME_INTERNALERROR",
    "PETTAME_TOOHIGHLEVEL", "PETTAME_DEAD", "PETTAME_NOTDEAD"};

}  // namespace net_detail

std::optional<std::string_view> feedback_error_key(uint8_t code) {
    // Codes start at 1 and the array at 0: code 1 reads entry 0, code 4 entry 3, while 0 and 5
    // have no key. The test for 0 also keeps the subtraction below from wrapping to a huge index.
    if (code < 1 || code > net_detail::kFeedbackKeys.size()) return std::nullopt;
    return net_detail::kFeedbackKeys[code - 1];
}

std::string_view tame_failure_name(uint8_t code) {
    // Code 11 is the last with a name, "PETTAME_NOTDEAD"; 0 and 12 fall back to the unknown error.
    if (code < 1 || code > net_detail::kTameNames.size()) return "PETTAME_UNKNOWNERROR";
    return net_detail::kTameNames[code - 1];
}

void on_spells(engine::In<quarnel_protocol::events::SessionEvent> e, engine::ResMut<PetBar> bar,
               engine::Option<engine::Res<ui_action::Spells>> spells) {
    using namespace net_detail;
    const auto* m = e->get<msg::pvp::PetSpells>();
    if (!m) return;
    // Mutable access is taken only after the payload check, because feed_pet_unit opens its gate
    // when the bar counts as changed.
    PetBar& state = bar.edit();
    if (m->pet == 0) {
        // Logged only if there was a pet to lose; the clear below runs either way, and the rest of
        // the message is not read.
        if (state.pet_guid != 0) engine::log::debug(kLog, "net: pet bar torn down");
        state.clear();
        return;
    }
    // Must run before pet_guid is overwritten below. A repeated list for the same pet keeps its
    // running attack; a different pet starts without one.
    if (m->pet != state.pet_guid) state.attack_active = false;
    const ui_action::Spells* catalog = spells ? &(*spells).get() : nullptr;
    log_list(*m, catalog);
    // One clock reading serves the expiry and the cooldowns, so both count from the same instant.
    const auto now = spell::cooldowns::Clock::now();
    // Reset first, or a lasting pet would inherit the expiry of the temporary one before it. A
    // first word of 30000 expires 30 seconds from now; 0 leaves no expiry.
    state.expires_at.reset();
    if (m->first_word != 0) state.expires_at = now + std::chrono::milliseconds(m->first_word);
    // Emptied before seeding, so a cooldown missing from the new list does not linger. The row
    // passed to seed_pet is null when the catalogue lacks the spell.
    state.pet_cooldowns.records.clear();
    for (const auto& entry : m->cooldowns) state.pet_cooldowns.seed_pet(entry, row(catalog, entry.spell), now);
    state.spells.clear();
    for (const auto& entry : m->spells) state.spells.push_back(entry.raw);
    state.cooldowns = m->cooldowns;
    state.pet_guid = m->pet;
    // The message must carry at least kBarSlots words, as the loop runs to the bar's size and not
    // to the message's.
    for (size_t i = 0; i < kBarSlots; ++i) state.actions[i] = m->action_bar[i].raw;
    state.duration_ms = m->first_word;
    state.mode = m->second_word;
    // Advances for each list that names a pet, even one equal to the last.
    ++state.generation;
}

void on_mode(engine::In<quarnel_protocol::events::SessionEvent> e, engine::ResMut<PetBar> bar) {
    using namespace net_detail;
    const auto* m = e->get<msg::PetMode>();
    // GUID 0 is refused on its own because it would otherwise match an empty bar, whose pet_guid
    // is 0 as well.
    if (!m || m->guid == 0 || m->guid != bar->pet_guid) return;
    engine::log::debug(kLog, "net: pet mode — state {:#010x}", m->mode);
    // The whole word is replaced, so the flag that disables the pet's actions changes along with
    // reaction and command.
    bar.edit().mode = m->mode;
}

void on_action_feedback(engine::In<quarnel_protocol::events::SessionEvent> e,
                        engine::ResMut<ui_action::UiErrorKeys> errors) {
    using namespace net_detail;
    const auto* m = e->get<msg::PetActionFeedback>();
    if (!m) return;
    // Logged before the lookup, so a code without an error key still leaves a trace.
    engine::log::debug(kLog, "net: pet action feedback {}", m->feedback);
    if (const auto key = feedback_error_key(m->feedback)) errors.edit().push(*key);
}

void on_cast_failed(engine::In<quarnel_protocol::events::SessionEvent> e, engine::ResMut<ui_action::CastErrors> casts) {
    using namespace net_detail;
    const auto* m = e->get<msg::pvp::PetCastFailed>();
    if (!m) return;
    engine::log::debug(kLog, "net: pet cast failed — spell {} reason {}", m->spell,
                       m->reason ? fmt::format("Some({})", *m->reason) : std::string("None"));
    // Tests whether a reason is present, not its value: a reason of 0 is queued too.
    if (m->reason) casts.edit().push_pet(m->spell, *m->reason);
}

void on_tame_failure(engine::In<quarnel_protocol::events::SessionEvent> e,
                     engine::ResMut<ui_action::PetTameFailures> tames) {
    using namespace net_detail;
    const auto* m = e->get<msg::pvp::PetTameFailure>();
    if (!m) return;
    engine::log::debug(kLog, "net: pet tame failure {} ({})", m->reason, tame_failure_name(m->reason));
    // The raw number is queued; the name found above serves the log only.
    tames.edit().codes.push_back(m->reason);
}

void on_refusal_line(engine::In<quarnel_protocol::events::SessionEvent> e,
                     engine::ResMut<ui_action::UiErrorKeys> errors) {
    using namespace net_detail;
    // Both kinds are told apart by the event's kind alone, with no payload read; another kind
    // would push nothing.
    if (e->kind() == K::PetNameInvalid) {
        engine::log::debug(kLog, "net: pet name refused");
        errors.edit().push("ERR_INVALID_PETNAME");
    } else if (e->kind() == K::PetBroken) {
        engine::log::debug(kLog, "net: pet ran away");
        errors.edit().push("ERR_PET_BROKEN");
    }
}

void on_action_sound(engine::In<quarnel_protocol::events::SessionEvent> e,
                     engine::Option<engine::Res<::quarnel_app::net::GuidIndex>> index,
                     engine::MessageWriter<::quarnel_app::net::PetTalkMessage> talks) {
    using namespace net_detail;
    const auto* m = e->get<msg::PetActionSound>();
    if (!m) return;
    engine::log::debug(kLog, "net: pet talk {} from {:#x}", m->sound, m->guid);
    // Without the index the GUID cannot be turned into an entity, so the cue ends here, already
    // logged.
    if (!index) return;
    if (const auto unit = (*index)->find(m->guid)) talks.write({*unit, m->sound});
}

void on_dismiss_sound(engine::In<quarnel_protocol::events::SessionEvent> e,
                      engine::MessageWriter<::quarnel_app::net::PetDismissSoundMessage> sounds) {
    using namespace net_detail;
    const auto* m = e->get<msg::pvp::PetDismissSound>();
    if (!m) return;
    engine::log::debug(kLog, "net: pet dismissed — model {} at ({}, {}, {})", m->sound, m->position.x, m->position.y,
                       m->position.z);
    // The served game's axes turned into the engine's, one yard up.
    const glm::vec3 at = quarnel_assets::coords::game_to_engine(glm::vec3(m->position.x, m->position.y, m->position.z));
    // The lift is added after the conversion, since y is the engine's upward axis: a converted
    // height of 10 is sent as 11.
    sounds.write({m->sound, at.x, at.y + 1.0f, at.z});
}

void on_session_end(engine::In<quarnel_protocol::events::SessionEvent>, engine::ResMut<PetBar> bar) {
    // The same emptying as for a list with GUID 0, so no pet outlives its session.
    bar.edit().clear();
}

// Each kind must be paired with the handler that reads its payload type; a mismatch would make
// get() find nothing and the event pass silently. on_refusal_line is registered twice, once per
// kind it tells apart.
void register_handlers(engine::App& app) {
    using net_detail::K;
    ::quarnel_app::net::handlers::NetHandlerApp(app)
        .net_handler(K::PetSpells, "quarnel_app::ui_pet::net::on_spells", &on_spells)
        .net_handler(K::PetMode, "quarnel_app::ui_pet::net::on_mode", &on_mode)
        .net_handler(K::PetActionFeedback, "quarnel_app::ui_pet::net::on_action_feedback", &on_action_feedback)
        .net_handler(K::PetCastFailed, "quarnel_app::ui_pet::net::on_cast_failed", &on_cast_failed)
        .net_handler(K::PetTameFailure, "quarnel_app::ui_pet::net::on_tame_failure", &on_tame_failure)
        .net_handler(K::PetNameInvalid, "quarnel_app::ui_pet::net::on_refusal_line", &on_refusal_line)
        .net_handler(K::PetBroken, "quarnel_app::ui_pet::net::on_refusal_line", &on_refusal_line)
        .net_handler(K::PetActionSound, "quarnel_app::ui_pet::net::on_action_sound", &on_action_sound)
        .net_handler(K::PetDismissSound, "quarnel_app::ui_pet::net::on_dismiss_sound", &on_dismiss_sound)
        .net_handler(K::Disconnected, "quarnel_app::ui_pet::net::on_session_end", &on_session_end);
}

}  // namespace quarnel_app::ui_pet::net
