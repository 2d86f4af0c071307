// The spellbook look-ups the tooltip and cursor functions share.
#include <cstddef>
#include <optional>
#include <string_view>

#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/spellbook/state.hpp"

namespace quarnel_ui::script::spellbook {

bool is_pet_book(std::string_view book_type) {
    constexpr std::string_view pet = "pet";
    if (book_type.size() != pet.size()) return false;
    for (size_t i = 0; i < pet.size(); ++i) {
        char c = book_type[i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != pet[i]) return false;
    }
    return true;
}

std::optional<SpellSlotView> book_slot(const model::Model& model, uint32_t slot, std::string_view book_type) {
    const std::vector<SpellSlotView>& slots = is_pet_book(book_type) ? model.pet_spellbook : model.spellbook.slots;
    if (slot == 0 || slot > slots.size()) return std::nullopt;
    return slots[slot - 1];
}

}  // namespace quarnel_ui::script::spellbook
