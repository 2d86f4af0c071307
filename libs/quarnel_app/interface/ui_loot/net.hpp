// The loot window's server events: the loot response and its errors, the slots and coins taken, the
// release, the master-loot candidates, the fishing verdicts, the item pushes and the session's end.
//
// This namespace hides the session's `net` from the sources parsed after it: include this header
// last, and qualify the session's names as ::quarnel_app::net.
#pragma once

namespace engine {
class App;
}

namespace quarnel_app::ui_loot::net {

// LootResponse on_response, LootError on_error, LootRemoved on_removed, LootMoneyNotify
// on_money_notify, LootClearMoney on_clear_money, LootReleaseResponse on_release_response,
// LootMasterList on_master_list, FishNotHooked and FishEscaped on_fish_verdict, ItemPushResult
// on_item_push_result, Disconnected on_session_end; in that order.
void register_handlers(engine::App& app);

}  // namespace quarnel_app::ui_loot::net
