// Using an item: the one path every item use takes to the server, whoever asks (the interface's
// right-click, the self-resurrection, a key used on a locked object, a confirmed binding). Quest
// starters and charters ask the server for what they show; a disarmed hand refuses; a toggled aura
// the item keeps up is cancelled; an item its use would bind waits for the player's confirmation;
// anything else casts its use spell through the cast ladder.
#pragma once

#include <cstdint>
#include <optional>

#include "quarnel_app/game/spell/cast_target.hpp"

namespace quarnel_app {
class UiScript;
}
namespace quarnel_app::spell::cast_send {
struct CastLadder;
}
namespace quarnel_app::ui_action {
struct UiErrorKeys;
}

namespace quarnel_app::ui_bind_confirm {
struct BindGate;
}

namespace quarnel_app::ui_items {

// One use of an item, as built from what the store and the template cache know at the moment.
struct ItemUseRequest {
    // The template was known; when false the template's fields below are 0.
    bool known = false;
    uint64_t item = 0;
    // The game object the item is used on; none lets the cast ladder bind the target.
    std::optional<uint64_t> target;
    std::optional<uint32_t> use_spell;
    uint32_t start_quest = 0;
    uint32_t entry = 0;
    bool charter = false;  // template flag 0x2000
    uint8_t wire_bag = 0;
    uint8_t wire_slot = 0;
    uint8_t spell_index = 0;  // of the template's first on-use spell entry
    bool operator==(const ItemUseRequest&) const = default;
};

// Uses the item; true when something went to the server. `skip_binding` is set only by the
// binding confirmation; a disarmed hand's refusal lands in `errors`.
bool send_item_use(const ItemUseRequest& request, const spell::cast_target::CastContext& context,
                   spell::cast_send::CastLadder& ladder, UiScript& host, ui_bind_confirm::BindGate& gate, bool skip_binding,
                   ui_action::UiErrorKeys* errors);

}  // namespace quarnel_app::ui_items
