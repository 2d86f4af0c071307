// A full script host for the trade and auction tests: every result of a call as tostring shows it,
// the queued events, and the cursor's item and money set directly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "quarnel_ui/tests/cursor_fixture.hpp"
#include "quarnel_ui/tests/char_stats/sheet_fixture.hpp"

namespace quarnel_ui::script::testing {

struct MarketHost : SheetHost {
    std::vector<std::string> take_events() { return take_event_texts(host); }
    void purse(uint64_t copper) { host.set_money(copper); }
    void hold(cursor::CursorPayload payload) { host.model_mut()->cursor->payload = std::move(payload); }
    // An item from a bag slot on the cursor.
    void hold_item(int64_t bag, uint32_t slot, uint32_t item_id = 25) { hold(cursor::payload::Item{item_at(bag, slot, item_id)}); }
    static cursor::CursorItem item_at(int64_t bag, uint32_t slot, uint32_t item_id) {
        cursor::CursorItem item;
        item.bag = bag;
        item.slot = slot;
        item.item_id = item_id;
        return item;
    }
    std::string cursor_money() { return answer("GetCursorMoney()"); }
    bool cursor_empty() { return !host.model_mut()->cursor->payload.has_value(); }
};

}  // namespace quarnel_ui::script::testing
