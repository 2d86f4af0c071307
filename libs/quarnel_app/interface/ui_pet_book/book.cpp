/*
 * Turns the pet's packed spell words into sorted book slots and flips the autocast bit in those
 * same words. pet_book_slots only reads: it looks up each word, drops those not listed, sorts the
 * rest and fills in the cooldowns last. toggle_autocast edits the bar in place, and the bit it
 * flips is one that pet_book_slots decodes from the bar's entries on its next run.
 */
#include "quarnel_app/interface/ui_pet_book/book.hpp"

#include <algorithm>
#include <utility>

#include "quarnel_app/interface/ui_action/attack_icons.hpp"
#include "quarnel_app/game/ui_pet/bar.hpp"
#include "quarnel_app/interface/ui_spellbook/book.hpp"
#include "quarnel_formats/class_tables.hpp"
#include "quarnel_formats/spells/catalog.hpp"

namespace quarnel_app::ui_pet_book {

namespace book_detail {

constexpr uint32_t kAttrHiddenFromBooks = 0x80;
// The bits an entry and a bar slot must share to hold the same spell: all but the autocast pair.
constexpr uint32_t kEntryKey = 0x3FFFFFFF;

}  // namespace book_detail

std::optional<std::string> pet_name_token(const quarnel_formats::chr_classes::ChrClasses& classes,
                                          const ObjectFields* player) {
    const std::optional<uint8_t> klass = player ? player->unit_class() : std::nullopt;
    // A null player and a player without a class both end here, so the table is asked only about a
    // class it holds.
    if (!klass || !classes.classes.contains(*klass)) return std::nullopt;
    return std::string(classes.pet_name_token(*klass));
}

std::vector<SpellSlotView> pet_book_slots(const std::vector<uint32_t>& entries,
                                          const quarnel_formats::spells::SpellCatalog& spells,
                                          const spell::cooldowns::Cooldowns& cooldowns, const ObjectFields* pet,
                                          const ui_script::UiClock& clock, spell::cooldowns::Instant now) {
    using quarnel_ui::script::spellbook::SpellAutocast;
    // Each sort key is built once beside its slot and dropped after the sort, which compares keys
    // alone.
    std::vector<std::pair<ui_spellbook::SortKey, SpellSlotView>> keyed;
    keyed.reserve(entries.size());
    for (const uint32_t entry : entries) {
        const uint16_t id = ui_pet::word_id(entry);
        const auto* row = spells.get(id);
        if (!row || (row->attributes & book_detail::kAttrHiddenFromBooks) != 0) continue;
        SpellSlotView slot;
        slot.spell_id = id;
        slot.name = row->name;
        slot.rank = row->rank;
        slot.texture = row->icon;
        slot.action = entry;
        slot.autocast = SpellAutocast{(entry & ui_pet::kAutocastAllowed) != 0, (entry & ui_pet::kAutocastOn) != 0};
        slot.passive = row->passive;
        // Without the pet's fields the mark is false.
        slot.current = pet && ui_action::active_action_toggle(id, *row, *pet);
        keyed.emplace_back(ui_spellbook::spell_sort_key_of(row->name, row->rank), std::move(slot));
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<SpellSlotView> slots;
    slots.reserve(keyed.size());
    for (auto& [key, slot] : keyed) slots.push_back(std::move(slot));
    ui_spellbook::fill_cooldowns(slots, spells, cooldowns, now, clock.at, clock.now);
    return slots;
}

std::optional<bool> toggle_autocast(ui_pet::PetBar& bar, uint32_t spell) {
    using namespace book_detail;
    const auto entry = std::ranges::find_if(bar.spells, [spell](uint32_t word) {
        return (word & ui_pet::kAutocastAllowed) != 0 && ui_pet::word_id(word) == spell;
    });
    if (entry == bar.spells.end()) return std::nullopt;
    *entry ^= ui_pet::kAutocastOn;
    // Read back after the flip, because the bar slots are set to this state and not flipped
    // themselves: a slot that already had the new state keeps it.
    const bool on = (*entry & ui_pet::kAutocastOn) != 0;
    // The key ignores the two top bits, so 0xC1000010 and 0x81000010 both reduce to 0x01000010 and
    // count as the same entry.
    for (uint32_t& word : bar.actions) {
        // An empty slot stays empty, whatever the entry holds.
        if (word == 0 || (word & kEntryKey) != (*entry & kEntryKey)) continue;
        word = on ? word | ui_pet::kAutocastOn : word & ~ui_pet::kAutocastOn;
    }
    // Advances even when no bar slot matched, since the entry itself has changed.
    ++bar.generation;
    return on;
}

}  // namespace quarnel_app::ui_pet_book
