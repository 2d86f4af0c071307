// The dressing room's own state: what the interface has tried on the dress-up model, the try-ons
// still waiting for their item template, and whether the worn set is hidden.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace quarnel_app::net {
struct NetCommands;
}
namespace quarnel_app::items {
struct Items;
}

namespace quarnel_app::ui_dressup {

// What one equipment slot of the model shows: (display id, inventory type).
using SlotLook = std::pair<uint32_t, uint8_t>;

inline constexpr size_t kSlots = 19;
inline constexpr uint8_t kMainHand = 15, kOffHand = 16, kRanged = 17;

constexpr bool is_weapon_slot(size_t slot) { return slot == kMainHand || slot == kOffHand || slot == kRanged; }

struct DressUpRoom {
    // The weapon slots in the order their try-ons resolved, each at most once: a later weapon wins a
    // pair that does not fit.
    std::vector<uint8_t> weapon_order;
    // Try-ons whose item template has not arrived, in call order.
    std::vector<uint32_t> pending;
    // The items tried on, by equipment slot.
    std::array<std::optional<SlotLook>, kSlots> slots{};
    bool open = false;
    // Worn items other than weapons are hidden.
    bool undressed = false;

    // The model shows what the player wears: every try-on goes.
    void dress();
    // The worn set and the armour tried on go; the tried-on weapons stay.
    void undress();
    void try_on(uint32_t item_id);
    // Both dress-up frames are hidden: the room forgets everything.
    void close();
    // Each pending try-on whose template is known now takes its slot (asking the server once for a
    // template it lacks); the others stay pending in their order.
    void resolve_pending(const items::Items& items, net::NetCommands* commands);
};

}  // namespace quarnel_app::ui_dressup
