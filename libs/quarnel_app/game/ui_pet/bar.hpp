// The pet action bar's state: the last pet spell list the server sent (the ten bar slots, the pet's
// known spells, its mode word and the duration of a temporary pet) with the pet's own cooldown
// records, and the packed action word every slot, order and spell of the pet uses.
//
// Packed action word: bits 0-15 the id (spell, command or reaction), 16-23 carried along, 24-29 the
// kind (1 to 5 a spell, 6 a reaction, 7 a command; a word 0 as a whole is an empty slot), bit 30
// autocast on, bit 31 autocast allowed.
//
// Mode word: byte 0 the reaction (0 passive, 1 defensive, 2 aggressive), byte 1 the command (0 wait,
// 1 follow), bytes 2-3 flags; bit 27 disables every action of the pet.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "quarnel_app/session/spell/cooldowns.hpp"
#include "quarnel_protocol/messages/pvp.hpp"

namespace quarnel_app::ui_pet {

inline constexpr size_t kBarSlots = 10;

inline constexpr uint8_t kKindReaction = 6;
inline constexpr uint8_t kKindCommand = 7;
inline constexpr uint32_t kAutocastOn = 0x40000000;
inline constexpr uint32_t kAutocastAllowed = 0x80000000;
inline constexpr uint32_t kActionsDisabled = 0x08000000;
// The order words of the commands and reactions.
inline constexpr uint32_t kOrderWait = 0x07000000, kOrderFollow = 0x07000001, kOrderAttack = 0x07000002,
                          kOrderDismiss = 0x07000003;
inline constexpr uint32_t kOrderPassive = 0x06000000, kOrderDefensive = 0x06000001, kOrderAggressive = 0x06000002;
inline constexpr uint16_t kCommandAttack = 2;

// The id (low 16 bits) and the kind (bits 24-29) of a packed word.
[[nodiscard]] constexpr uint16_t word_id(uint32_t word) { return uint16_t(word & 0xFFFF); }
[[nodiscard]] constexpr uint8_t word_kind(uint32_t word) { return uint8_t((word >> 24) & 0x3F); }
[[nodiscard]] constexpr bool is_spell_word(uint32_t word) { return word_kind(word) >= 1 && word_kind(word) <= 5; }
// The attack order, whatever its autocast and carried bits.
[[nodiscard]] constexpr bool is_attack_order(uint32_t word) { return (word & 0x3F00FFFF) == kOrderAttack; }

struct PetBar {
    using Instant = spell::cooldowns::Instant;

    // The last pet spell list, field by field.
    std::vector<uint32_t> spells;  // the pet's spellbook entries, packed, in the server's order
    std::vector<quarnel_protocol::messages::pvp::PetSpellCooldown> cooldowns;
    uint64_t pet_guid = 0;  // 0: no pet
    std::array<uint32_t, kBarSlots> actions{};  // slots 1 to 10
    uint32_t duration_ms = 0;  // of a temporary pet; 0 for a permanent one
    uint32_t mode = 0;

    // The pet's own spell cooldowns: `revision` counts the starts, `expiries` the prunes.
    spell::cooldowns::Cooldowns pet_cooldowns;
    std::optional<Instant> expires_at;  // when a temporary pet runs out
    // Advanced by every live pet spell list and every local change of the mode word or of an
    // autocast state: the bar feed announces a new generation even when every slot looks the same.
    uint32_t generation = 0;
    // A unit the player possesses was ordered to attack and has not stopped.
    bool attack_active = false;

    // Empties the bar; the cooldown counters keep their values.
    void clear() {
        spells.clear();
        cooldowns.clear();
        pet_guid = 0;
        actions.fill(0);
        duration_ms = 0;
        mode = 0;
        pet_cooldowns.records.clear();
        expires_at.reset();
        generation = 0;
        attack_active = false;
    }
    [[nodiscard]] bool actions_disabled() const { return (mode & kActionsDisabled) != 0; }
};

}  // namespace quarnel_app::ui_pet
