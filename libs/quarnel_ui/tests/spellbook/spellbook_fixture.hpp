// A full host with a small spell book and pet book stored, for the spellbook functions' tests.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/spellbook/state.hpp"

#include "../reputation/sheet_fixture.hpp"

namespace quarnel_ui::script::testing {

// Sets the name, id and rank and leaves the other fields at their defaults, so a test adds just
// what it is about. A rank left out stays empty as an optional, which differs from an empty text.
inline spellbook::SpellSlotView spell(std::string name, uint32_t id, std::optional<std::string> rank = std::nullopt) {
    spellbook::SpellSlotView slot;
    slot.name = std::move(name);
    slot.spell_id = id;
    slot.rank = std::move(rank);
    return slot;
}

struct SpellbookHost : PanelSheetHost {
    SpellbookHost() {
        spellbook::SpellBookState book;
        // The last two numbers are the slots before the tab and its slot count. Together the tabs
        // must cover the four slots stored below: 0 and 2, then 2 and 2.
        book.tabs = {{"General", std::string("Interface\\Icons\\General"), 0, 2}, {"Fire", std::nullopt, 2, 2}};
        spellbook::SpellSlotView attack = spell("Attack", 6603);
        attack.texture = "Interface\\Icons\\Attack";
        spellbook::SpellSlotView armor = spell("Frost Armor", 168, "Rank 1");
        armor.passive = true;
        spellbook::SpellSlotView fireball = spell("Fireball", 133, "Rank 1");
        fireball.current = true;
        // The order fixes the slot numbers the tests use, counted from one. Two ranks of Fireball
        // have different ids, 133 and 143, so a result shows which slot was read.
        book.slots = {attack, armor, fireball, spell("Fireball", 143, "Rank 2")};
        host.set_spellbook(std::move(book));

        spellbook::PetBookState pet;
        spellbook::SpellSlotView bite = spell("Bite", 17253, "Rank 1");
        bite.action = 0x0100'0000u | 17253;  // type 1: a spell
        // The first flag allows autocast and the second turns it on: Bite may use it but has it
        // off, and Growl may not use it.
        bite.autocast = spellbook::SpellAutocast{true, false};
        spellbook::SpellSlotView growl = spell("Growl", 2649);
        growl.action = 0x0100'0000u | 2649;
        growl.autocast = spellbook::SpellAutocast{false, false};
        pet.slots = {bite, growl};
        host.set_pet_book(std::move(pet));
    }
    // The queued events' names, taken off the queue.
    std::vector<std::string> take_event_names() {
        std::vector<std::string> names;
        model::ModelMut model = host.model_mut();
        // The names are copied before the queue is cleared, and the arguments are dropped. Tests
        // also call this just to discard earlier events.
        for (const auto& [name, args] : model->queued_events) names.push_back(name);
        model->queued_events.clear();
        return names;
    }
};

}  // namespace quarnel_ui::script::testing
