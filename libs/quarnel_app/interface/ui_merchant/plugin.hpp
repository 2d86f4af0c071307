// The vendor window: the server's list and refusals, the walk-away close, the feed that shows the
// vendor to the interface and the drain of the interface's vendor requests.
//
// Files:
//   plugin                    this plug-in
//   state (game floor)        the vendor window as the server last described it: the open vendor, its
//                             rows with their stock, the refused purchases and sales
//   merchant (game floor)     the header its readers include for the open vendor window (state.hpp)
//   net                       the vendor's list, a purchase's new stock, the refusals, the session's end
//   rows                      the vendor and buyback rows as the interface sees them
//   feed                      the refusal lines, the player's money and the vendor snapshot
//   requests                  the interface's buybacks, repairs, purchases and sales
//   repair_purse              what a repair costs at the open vendor, and whether the player can pay
//   repair_feed               the repair prices the repair cursor and the character sheet read
//   repair_mode (game floor)  the end of the repair mode on a right click into the world
#pragma once

#include <string>

#include "engine/app/app.hpp"

namespace quarnel_app::ui_merchant {

struct UiMerchantPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::ui_merchant::UiMerchantPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::ui_merchant
