// The player's spellbook and the pet's as the interface sees them: the tabs, one slot per spell in
// book order, and what the game side knows about each (rank, icon, cooldown, autocast, flags).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quarnel_ui/script/action/cooldown.hpp"
#include "quarnel_ui/script/model/fwd.hpp"

namespace quarnel_ui::script::spellbook {

// One tab of the player's book: its slots are offset + 1 to offset + spell_count.
struct SpellTabView {
    std::string name{};
    std::optional<std::string> texture{};
    uint32_t offset = 0;
    uint32_t spell_count = 0;
    bool operator==(const SpellTabView&) const = default;
};

// Whether a pet spell may autocast, and whether it does.
struct SpellAutocast {
    bool autocast_allowed = false;
    bool autocast_enabled = false;
    bool operator==(const SpellAutocast&) const = default;
};

// One slot of either book.
struct SpellSlotView {
    std::string name{};
    uint32_t spell_id = 0;
    std::optional<std::string> rank{};     // the label under the name ("Rank 3")
    std::optional<std::string> texture{};
    std::optional<action::Cooldown> cooldown{};
    uint32_t action = 0;  // pet book: the packed pet action word (type in bits 24-29)
    std::optional<SpellAutocast> autocast{};
    bool passive = false;
    bool current = false;  // the cast in progress
    bool operator==(const SpellSlotView&) const = default;
};

// The player's book; the first slot is slot 1. Nothing checks that the tabs cover the slots.
struct SpellBookState {
    std::vector<SpellTabView> tabs{};
    std::vector<SpellSlotView> slots{};
    bool operator==(const SpellBookState&) const = default;
};

// The pet's book, with the pet name token of the player's class ("PET" stands in without one).
struct PetBookState {
    std::vector<SpellSlotView> slots{};
    std::optional<std::string> token{};
    bool operator==(const PetBookState&) const = default;
};

inline constexpr std::string_view book_spell = "spell";
inline constexpr std::string_view book_pet = "pet";

// Whether the book type names the pet's book ("pet" in any ASCII case, nothing more or less).
bool is_pet_book(std::string_view book_type);

// The slot at a 1-based index of the player's book, or of the pet's when the type is "pet".
std::optional<SpellSlotView> book_slot(const model::Model& model, uint32_t slot, std::string_view book_type);
// The same without a copy; null for slot 0 or past the book's end.
const SpellSlotView* find_slot(const model::Model& model, uint32_t slot, std::string_view book_type);

}  // namespace quarnel_ui::script::spellbook
