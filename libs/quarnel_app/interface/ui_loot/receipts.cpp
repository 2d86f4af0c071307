/*
 * Turns queued item pushes into an interface event and a chat line once the item's template is
 * known. drain_receives takes the whole queue, passes over it once and puts back the receipts that
 * still wait, in their order. The chat text comes from receipt_line, with the item's
 * random-property name inside the link.
 */
#include "quarnel_app/interface/ui_loot/receipts.hpp"

#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/session/ui_items/positions.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_loot {

namespace {

const engine::log::Target kReceiptLog{"quarnel_app::ui_loot"};

std::string receipt_line(const PendingReceive& r, const items::ItemInfo& info, const items::RollCatalogs& names) {
    // `created` wins over `from_npc` when both are set.
    const char* prefix = r.created ? "You create" : r.from_npc ? "You receive item" : "You receive loot";
    const std::string shown = names.name(info.name, int32_t(r.random_property_id));
    const std::string link = ui_items::item_link_full(r.item_id, 0, r.random_property_id, r.suffix_factor, shown, info.quality);
    // A count of 3 reads "You receive loot: [link]x3."; a count of 1 shows no number.
    return r.count > 1 ? fmt::format("{}: {}x{}.", prefix, link, r.count) : fmt::format("{}: {}.", prefix, link);
}

}  // namespace

void drain_receives(LootState& state, const ReceiptSources& from, ui_chat::feed::ChatLog& chat,
                    quarnel_ui::script::UiScript& vm) {
    if (state.receives.empty()) return;
    std::vector<PendingReceive> waiting;
    // The queue is emptied first and refilled by the assignment after the loop. That assignment
    // replaces the contents, so nothing called from the loop may add to state.receives.
    for (PendingReceive& r : std::exchange(state.receives, {})) {
        const items::ItemInfo* info = from.items.template_of(r.item_id, 0, from.commands);
        if (!info) {
            // An item the server never describes must not hold a line for ever.
            if (++r.waited < kReceiptPasses) waiting.push_back(r);
            continue;
        }
        // A missing catalog, display or icon costs only the ITEM_PUSH event; the chat line below
        // does not depend on it.
        const quarnel_formats::items::ItemDisplay* display =
            from.displays ? from.displays->catalog.get(info->display_info_id) : nullptr;
        if (display && display->icon) {
            engine::log::debug(kReceiptLog, "ui_loot: ITEM_PUSH container {} icon {} (item {})", r.container, *display->icon,
                               r.item_id);
            vm.fire_event("ITEM_PUSH", {r.container, *display->icon});
        }
        if (r.show_in_chat)
            chat.push_event(ui_chat::event::ChatEvent::text_only(ui_chat::event::ChatEventKind::Loot,
                                                                 receipt_line(r, *info, from.names)));
    }
    state.receives = std::move(waiting);
}

}  // namespace quarnel_app::ui_loot
