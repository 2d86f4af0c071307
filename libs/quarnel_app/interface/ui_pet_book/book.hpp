// The pet's spellbook as the interface shows it, built from the pet spell list on the pet bar: one
// slot per entry the spell table knows and shows, in name and rank order, with the entry's autocast
// bits, its cooldown on the interface clock and whether its toggled aura sits on the pet; and an
// autocast switch made from the book, carried onto the entry and onto the bar slots that hold it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/spell/cooldowns.hpp"
#include "quarnel_app/game/ui_script/resources.hpp"
#include "quarnel_ui/script/spellbook/state.hpp"

namespace quarnel_formats::spells {
class SpellCatalog;
}
namespace quarnel_formats::chr_classes {
class ChrClasses;
}
namespace quarnel_app::ui_pet {
struct PetBar;
}

namespace quarnel_app::ui_pet_book {

using ::quarnel_app::net::ObjectFields;
using quarnel_ui::script::spellbook::SpellSlotView;

// The pet name token of the player's class: "PET" for a class whose row has none, none for a class
// the table lacks or a player without a class.
[[nodiscard]] std::optional<std::string> pet_name_token(const quarnel_formats::chr_classes::ChrClasses& classes,
                                                        const ObjectFields* player);

// The book's slots for the packed entries, in name and rank order (equal keys keep the entries'
// order). An entry whose spell the table lacks or hides from books is left out. `pet` (none when
// unknown) decides the current marks; the cooldowns are read at `now`.
[[nodiscard]] std::vector<SpellSlotView> pet_book_slots(const std::vector<uint32_t>& entries,
                                                        const quarnel_formats::spells::SpellCatalog& spells,
                                                        const spell::cooldowns::Cooldowns& cooldowns,
                                                        const ObjectFields* pet, const ui_script::UiClock& clock,
                                                        spell::cooldowns::Instant now);

// Flips the autocast state of the first entry that allows autocast and holds `spell`, sets the bar
// slots holding the same entry to the new state and advances the bar's generation. The new state,
// or none when no entry allows autocast for that spell (nothing changes then).
[[nodiscard]] std::optional<bool> toggle_autocast(ui_pet::PetBar& bar, uint32_t spell);

}  // namespace quarnel_app::ui_pet_book
