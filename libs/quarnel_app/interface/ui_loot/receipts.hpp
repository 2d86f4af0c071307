// The lines for items the server pushed into the player's bags: once an item's template is known, the
// interface hears "ITEM_PUSH" (when the item has an icon) and the chat shows what was received.
#pragma once

#include <cstdint>

#include "quarnel_app/session/items/enchant_lines.hpp"
#include "quarnel_app/game/ui_loot/state.hpp"

namespace quarnel_ui::script {
class UiScript;
}
namespace quarnel_app::net {
struct NetCommands;
}
namespace quarnel_app::items {
struct Items;
}
namespace quarnel_app::entities {
struct ItemDisplays;
}
namespace quarnel_app::ui_chat::feed {
struct ChatLog;
}

namespace quarnel_app::ui_loot {

// A receipt waits this many passes for its template, then goes without a line.
inline constexpr uint16_t kReceiptPasses = 120;

// What a receipt is resolved from: the item templates (asked for once when missing), the display
// catalog for icons (optional) and the random-property names.
struct ReceiptSources {
    const items::Items& items;
    ::quarnel_app::net::NetCommands* commands = nullptr;
    const entities::ItemDisplays* displays = nullptr;
    items::RollCatalogs names;
};

// One pass over the waiting receipts, in order: those whose template is known fire their event and
// queue their chat line; the others wait, in their order, until their passes run out. The loot
// feed runs it first in every frame it has a script host, so without one receipts wait uncounted.
void drain_receives(LootState& state, const ReceiptSources& from, ui_chat::feed::ChatLog& chat,
                    quarnel_ui::script::UiScript& vm);

}  // namespace quarnel_app::ui_loot
