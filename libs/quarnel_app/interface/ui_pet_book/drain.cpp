/*
 * Carries pet book input to the server. Queued autocast switches are taken from the script host,
 * applied to the pet bar and then sent with the resulting state; casts arrive one at a time
 * through serve_cast and leave the bar as it is. A cast sends one command, either a cancel of the
 * pet's aura or a pet action. Both paths read the pet from the bar's pet_guid, where zero means no
 * pet and the request is dropped.
 */
#include "quarnel_app/interface/ui_pet_book/drain.hpp"

#include <optional>
#include <vector>

#include "engine/core/log.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/interface/ui_action/attack_icons.hpp"
#include "quarnel_app/interface/ui_pet_book/book.hpp"
#include "quarnel_formats/spells/display.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_pet_book {

namespace drain_detail {

namespace qnet = ::quarnel_app::net;
using CK = qnet::ClientCommandKind;
constexpr engine::log::Target kLog{"quarnel_app::ui_pet_book"};
// A kind-1 spell word without autocast bits.
constexpr uint32_t kSpellWord = 0x01000000;

}  // namespace drain_detail

void drain_pet_book(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> vm,
                    engine::ResMut<ui_pet::PetBar> bar,
                    engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>> commands, ui_pet::PetUnit unit) {
    using namespace drain_detail;
    if (!vm) return;
    // Taken before the pet check, so switches queued without a pet are discarded and do not wait
    // for the next one.
    const std::vector<uint32_t> toggles = (**vm).take_pet_spell_autocasts();
    if (toggles.empty()) return;
    if (bar->pet_guid == 0) {
        engine::log::debug(kLog, "ui_pet_book: dropping queued pet book intents — the bar is gone");
        return;
    }
    ui_pet::PetBar& state = bar.edit();
    for (const uint32_t spell : toggles) {
        // Asked again for each switch, against the bar as edited so far; a refused switch does not
        // stop the ones after it.
        if (!unit.actions_usable(state)) {
            engine::log::debug(kLog, "ui_pet_book: autocast {} refused, the pet's actions are not usable", spell);
            continue;
        }
        const std::optional<bool> on = toggle_autocast(state, spell);
        if (!on) continue;
        engine::log::debug(kLog, "ui_pet_book: autocast {} -> {}", spell, *on);
        if (commands)
            (void)(*commands).edit().send(qnet::ClientCommand::make<CK::PetSpellAutocast>(state.pet_guid, spell, *on));
    }
}

void cast_pet_spell(ui_pet::drain::PetPress& press, uint32_t spell, bool on_self) {
    using namespace drain_detail;
    const uint64_t pet_guid = press.bar->pet_guid;
    if (pet_guid == 0) {
        engine::log::debug(kLog, "ui_pet_book: dropping a queued pet book cast — the bar is gone");
        return;
    }
    const std::optional<uint64_t> self = press.unit.self_guid();
    // A self cast falls back to the selection while the player's guid is unknown, and the target
    // is 0 when nothing is selected.
    const uint64_t target = on_self && self ? *self : press.selection->target.value_or(0);
    // If the spell table, the row or the pet's fields are absent, the aura test cannot be made and
    // the cast goes out as an ordinary pet action.
    const auto* row = press.spells ? (*press.spells)->get(spell) : nullptr;
    const ObjectFields* pet = press.unit.store(pet_guid);
    if (row && pet && ui_action::active_action_toggle(spell, *row, *pet)) {
        engine::log::debug(kLog, "ui_pet_book: cast {} cancels the pet's own aura", spell);
        (void)press.seam.net.edit().send(qnet::ClientCommand::make<CK::PetCancelAura>(pet_guid, spell));
        return;
    }
    // The action word is packed from the id: spell 0x0ABC is sent as 0x01000ABC.
    engine::log::debug(kLog, "ui_pet_book: cast {} (target {:#x})", spell, target);
    (void)press.seam.net.edit().send(
        qnet::ClientCommand::make<CK::PetAction>(pet_guid, kSpellWord | ui_pet::word_id(spell), target));
}

void serve_cast(engine::In<CastAsk> ask, ui_pet::drain::PetPress press) { cast_pet_spell(press, ask->spell, ask->on_self); }

}  // namespace quarnel_app::ui_pet_book
