/*
 * Turns uses of the pet bar into commands for the server and into changes of the local PetBar. A
 * press runs through PetPress: refusals first, then the local mode, attack flag and global
 * cooldown, then the PetAction. Toggles, stops and placements wait in the script host until
 * drain_pet_actions takes them. That function and pet_stop_on_old_target_clear both end an attack
 * through stop_attack, which clears the attack_active flag set by a possessed unit's attack press.
 * Local changes are made at once, without waiting for an answer.
 */
#include "quarnel_app/interface/ui_pet/drain.hpp"

#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "engine/core/log.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/interface/ui_action/attack_icons.hpp"
#include "quarnel_app/game/ui_action/refusals.hpp"
#include "quarnel_formats/spells/display.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_pet::drain {

namespace drain_detail {

namespace qnet = ::quarnel_app::net;
using CK = qnet::ClientCommandKind;
using quarnel_formats::spells::SpellDisplay;
constexpr engine::log::Target kLog{"quarnel_app::ui_pet"};
// Third attribute word: an auto-repeat spell keeps its own timing and starts no global cooldown.
constexpr uint32_t kNoGlobalCooldown = 0x20;
// A bit position, not a mask; it is read just for the log line of an autocast toggle.
constexpr uint32_t kAutocastBit = 30;

// The flag is cleared even without a command channel. Callers test it first, so one attack is
// stopped once.
void stop_attack(PetBar& bar, qnet::NetCommands* commands) {
    if (commands) (void)commands->send(qnet::ClientCommand::make<CK::PetStopAttack>(bar.pet_guid));
    bar.attack_active = false;
}

}  // namespace drain_detail

// Slots count from 1 and the array from 0, so slot 1 reads actions[0]. Slot 0 stands for an order.
void PetPress::press_slot(uint32_t slot) {
    if (slot < 1 || slot > kBarSlots) return;
    press(slot, bar->actions[slot - 1]);
}

void PetPress::order(uint32_t word) { press(0, word); }

// The word decides what happens; the slot serves the log lines alone. Each refusal returns before
// the bar's mode, attack flag and cooldowns change, so those steps must stay below the checks.
void PetPress::press(uint32_t slot, uint32_t word) {
    using namespace drain_detail;
    PetBar& state = bar.edit();
    const ObjectFields* pet = unit.usable_pet(state);
    if (!pet) {
        engine::log::debug(kLog, "ui_pet: slot {} refused, the pet's actions are not usable — no packet", slot);
        return;
    }
    const std::optional<uint64_t> self = unit.self_guid();
    // Possession needs both the flag on the unit and the player as its owner. Without the player's
    // GUID it is false.
    const bool possessed = self && (pet->unit_flags() & kPossessedFlag) != 0 && pet->unit_owner(false) == self;
    const uint16_t id = word_id(word);
    const uint8_t kind = word_kind(word);
    const SpellDisplay* row = nullptr;
    if (is_spell_word(word)) {
        row = spells ? (*spells)->get(id) : nullptr;
        // A toggle that is already on ends here, before a target is picked or a global cooldown
        // starts.
        if (word != 0 && row && ui_action::active_action_toggle(id, *row, *pet)) {
            engine::log::debug(kLog, "ui_pet: slot {} cancels its own aura (spell {}) — no PetAction", slot, id);
            (void)seam.net.edit().send(qnet::ClientCommand::make<CK::PetCancelAura>(state.pet_guid, uint32_t(id)));
            return;
        }
        if (!row) {
            engine::log::debug(kLog, "ui_pet: slot {} (spell {}) has no record — no packet", slot, id);
            return;
        }
    }
    uint64_t target = selection->target.value_or(0);
    // An attack order replaces the selected target with the picked one. The pick runs only if
    // attack_actor_refusal reports nothing; failure of either leaves `picked` empty.
    if (is_attack_order(word)) {
        std::optional<uint64_t> picked;
        if (!ui_action::attack_actor_refusal(pet, self, errors.edit()))
            picked = pick.target(std::nullopt, selection.edit(), scan, seam, errors.edit());
        if (!picked) {
            engine::log::debug(kLog, "ui_pet: slot {} refused by the attack validator — no packet", slot);
            return;
        }
        target = *picked;
    }
    if (kind == kKindReaction) {
        // The low byte of the mode is the reaction: 0x0102 with id 0 becomes 0x0100, keeping the
        // command byte.
        state.mode = (state.mode & ~0xFFu) | id;
        ++state.generation;
    } else if (kind == kKindCommand && id <= 1) {
        // The reaction and the disabling flag stay; every other flag goes.
        state.mode = (state.mode & (kActionsDisabled | 0xFFu)) | (uint32_t(id) << 8);
        // The command sits in the second byte: 0x0102 with id 0 becomes 0x0002. The new generation
        // makes feed_pet_bar announce the bar again.
        ++state.generation;
    } else if (kind == kKindCommand && id == kCommandAttack && possessed) {
        state.attack_active = true;
        ++state.generation;
    }
    // A possessed unit starts no global cooldown here, nor does a spell whose attribute exempts
    // it.
    if (row && !possessed && (row->attributes_ex2 & kNoGlobalCooldown) == 0)
        state.pet_cooldowns.start_gcd(id, *row, spell::cooldowns::Clock::now(),
                                      modifiers ? &(*modifiers).get() : nullptr);
    engine::log::debug(kLog, "ui_pet: press slot {} (action {} kind {:#04x}) at {:#x}", slot, id, kind, target);
    (void)seam.net.edit().send(qnet::ClientCommand::make<CK::PetAction>(state.pet_guid, word, target));
}

void serve_press(engine::In<PressAsk> ask, PetPress press) {
    if (ask->slot == 0) press.order(ask->word);
    else press.press_slot(ask->slot);
}

void drain_pet_actions(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> vm, engine::ResMut<PetBar> bar,
                       engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>> commands, PetUnit unit) {
    using namespace drain_detail;
    if (!vm) return;
    quarnel_ui::script::UiScript& host = **vm;
    // All three queues are taken before the pet check, so requests made without a pet do not wait
    // for the next one.
    const std::vector<uint32_t> toggles = host.take_pet_autocast_toggles();
    const uint32_t stops = host.take_pet_stop_attacks();
    const auto placements = host.take_pet_set_actions();
    if (toggles.empty() && stops == 0 && placements.empty()) return;
    if (bar->pet_guid == 0) {
        engine::log::debug(kLog, "ui_pet: dropping queued pet intents — the bar is gone");
        return;
    }
    PetBar& state = bar.edit();
    qnet::NetCommands* net = commands ? &(*commands).edit() : nullptr;
    const auto send = [&](qnet::ClientCommand command) {
        if (net) (void)net->send(std::move(command));
    };
    for (const uint32_t n : toggles) {
        // Tested for each toggle and not for the whole drain: the stops and placements below are
        // carried out even if the pet is not usable.
        if (!unit.actions_usable(state)) {
            engine::log::debug(kLog, "ui_pet: autocast toggle on slot {} refused, the pet's actions are not usable", n);
            continue;
        }
        if (n < 1 || n > kBarSlots) continue;
        const uint32_t old_word = state.actions[n - 1];
        if ((old_word & kAutocastAllowed) == 0) continue;
        const uint32_t new_word = old_word ^ kAutocastOn;
        state.actions[n - 1] = new_word;
        if (word_kind(old_word) == 1) {
            // The same spell entry, whatever its own autocast bits.
            const uint32_t key = old_word & 0x01FFFFFF;
            // Keeps the spell list in step with the bar. The masks drop the autocast bits from
            // both sides: a slot word 0xC1000ABC gives the key 0x01000ABC, which an entry
            // 0x81000ABC matches. The search runs from the end and changes one entry.
            for (auto it = state.spells.rbegin(); it != state.spells.rend(); ++it) {
                if ((*it & 0x3FFFFFFF) != key) continue;
                *it = new_word;
                break;
            }
        }
        engine::log::debug(kLog, "ui_pet: autocast {} for spell {} (slot {})", ((new_word >> kAutocastBit) & 1) != 0,
                           word_id(new_word), n);
        // The command counts positions from 0, so a toggle on slot 3 sends position 2.
        send(qnet::ClientCommand::make<CK::PetSetAction>(
            state.pet_guid, std::vector<std::pair<uint32_t, uint32_t>>{{n - 1, new_word}}));
    }
    for (uint32_t i = 0; i < stops; ++i) {
        // The first stop clears the flag, so three queued stops during one attack send one
        // command.
        if (!state.attack_active) continue;
        stop_attack(state, net);
        engine::log::debug(kLog, "ui_pet: stop attack");
    }
    // Positions here already count from 0. The pairs of one placement go out together in a single
    // command.
    for (const auto& pairs : placements) {
        for (const auto& [position, word] : pairs)
            if (position < kBarSlots) state.actions[position] = word;
        engine::log::debug(kLog, "ui_pet: bar write {}", pairs);
        send(qnet::ClientCommand::make<CK::PetSetAction>(state.pet_guid, pairs));
    }
}

void pet_stop_on_old_target_clear(engine::Option<engine::Res<target::Selection>> selection, engine::ResMut<PetBar> bar,
                                  engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>> commands,
                                  engine::Local<std::optional<uint64_t>> last) {
    using namespace drain_detail;
    const std::optional<uint64_t> now = selection ? (*selection)->target : std::nullopt;
    std::optional<uint64_t>& seen = *last;
    // An empty memory only takes the current selection. Going from unit 7 to none stops the
    // attack; selecting unit 9 afterwards is just recorded.
    if (!seen) {
        seen = now;
        return;
    }
    if (now == seen) return;
    // Recorded before the pet checks, so a change made while nothing attacks is not taken for a
    // new one later.
    seen = now;
    if (bar->pet_guid == 0 || !bar->attack_active) return;
    stop_attack(bar.edit(), commands ? &(*commands).edit() : nullptr);
    engine::log::debug(kLog, "ui_pet: the old-target clear called the pet off");  // no code address of the other program
}

}  // namespace quarnel_app::ui_pet::drain
