// The action bars as the interface sees them: what each slot holds, its fed state, and the
// requests the action functions leave for the game side.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "quarnel_ui/script/action/cooldown.hpp"

namespace quarnel_ui::script::action {

// The served game's action button types.
inline constexpr uint8_t kSpell = 0x00;
inline constexpr uint8_t kMacro = 0x40;
inline constexpr uint8_t kItem = 0x80;

// What one slot holds; `id` is a spell id, an item id or a macro index, by `kind`.
struct ActionSlot {
    std::optional<std::string> texture;
    uint32_t id = 0;
    uint32_t count = 0;
    bool consumable = false;
    uint8_t kind = kSpell;
    // Any type whose high four bits are 4 is a macro; only exactly 0x80 is an item.
    [[nodiscard]] bool is_macro() const { return (kind >> 4) == 0x4; }
    [[nodiscard]] bool is_item() const { return kind == kItem; }
    bool operator==(const ActionSlot&) const = default;
};

// The fed state of one slot, kept as fed: its cooldown is answered in seconds by the one
// cooldown rule (cooldown.hpp).
struct ActionState {
    std::optional<Cooldown> cooldown;
    std::optional<bool> in_range;  // none: range does not apply or is unknown
    bool usable = false;
    bool no_mana = false;
    bool has_range = false;
    bool current = false;
    bool auto_repeat = false;
    bool attack = false;
    bool equipped = false;
    bool operator==(const ActionState&) const = default;
};

// The action id in the low 24 bits and the kind in the high 8: how a placement names its action.
inline uint32_t packed_action(uint32_t id, uint8_t kind) { return (id & 0xFFFFFFu) | (uint32_t(kind) << 24); }

}  // namespace quarnel_ui::script::action
