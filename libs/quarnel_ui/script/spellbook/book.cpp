// The spellbook look-ups the tooltip, cursor and spellbook functions share.
#include <cstddef>
#include <optional>
#include <string_view>

#include "quarnel_bytes/ascii_case.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/spellbook/state.hpp"

namespace quarnel_ui::script::spellbook {

// ASCII case is ignored, and every other text counts as the spell book.
bool is_pet_book(std::string_view book_type) { return quarnel_bytes::ascii_iequals(book_type, book_pet); }

// The pointer leads into the model's own vector, so it must not be kept once that book is
// replaced.
const SpellSlotView* find_slot(const model::Model& model, uint32_t slot, std::string_view book_type) {
    const std::vector<SpellSlotView>& slots = is_pet_book(book_type) ? model.pet_book->slots : model.spellbook->slots;
    // Slots count from 1: with three slots, 3 reads index 2, while 0 and 4 give null.
    if (slot == 0 || slot > slots.size()) return nullptr;
    return &slots[slot - 1];
}

// Returns a copy, which outlives changes to the book.
std::optional<SpellSlotView> book_slot(const model::Model& model, uint32_t slot, std::string_view book_type) {
    if (const SpellSlotView* found = find_slot(model, slot, book_type)) return *found;
    return std::nullopt;
}

}  // namespace quarnel_ui::script::spellbook
