// The player's spellbook and the pet's as the interface sees them: one slot per spell, in book
// order, with the name and spell id the game side stored.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quarnel_ui/script/model/fwd.hpp"

namespace quarnel_ui::script::spellbook {

// One spellbook slot.
struct SpellSlotView {
    std::string name{};
    uint32_t spell_id = 0;
    bool operator==(const SpellSlotView&) const = default;
};

// The player's spellbook; the first slot is slot 1.
struct SpellBookState {
    std::vector<SpellSlotView> slots{};
    bool operator==(const SpellBookState&) const = default;
};

// Whether the book type names the pet's book ("pet" in any ASCII case).
bool is_pet_book(std::string_view book_type);

// The slot at a 1-based index of the player's book, or of the pet's when the type is "pet".
std::optional<SpellSlotView> book_slot(const model::Model& model, uint32_t slot, std::string_view book_type);

}  // namespace quarnel_ui::script::spellbook
