// The interface's repair prices: what repairing each damaged item the player wears or carries costs
// at the open vendor (the repair cursor's tooltips and the character sheet read them), and what
// repairing everything costs there. The feed is gated: it works out the prices only in a frame in
// which one of its inputs changed (the items, the player, the item templates, the discount, whether
// the vendor repairs, the repair tables, a new interface), and pushes them only when they differ from
// what it last pushed.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/ecs/fwd.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/items/changes.hpp"
#include "quarnel_app/interface/ui_merchant/repair_purse.hpp"
#include "quarnel_app/game/ui_merchant/state.hpp"
#include "quarnel_app/game/ui_script/vm_memo.hpp"
#include "quarnel_ui/script/merchant/state.hpp"

namespace quarnel_app::ui_merchant {

using quarnel_ui::script::merchant::RepairCosts;

// The prices of every damaged item the player wears (by interface slot 1–19) and carries (by
// interface container and 1-based slot: backpack, bags, bank and bank bags); items that cost
// nothing have no entry.
[[nodiscard]] RepairCosts repair_costs(const ObjectFields& player, const ::quarnel_app::net::Objects& objects,
                                       const RepairPricing& pricing, double discount);

// What repairing everything costs at a vendor that repairs: the worn items and those in the backpack
// and the carried bags (not the bank), at most the largest 32-bit price; 0 at any other vendor.
[[nodiscard]] uint32_t repair_all_cost(const RepairCosts& costs, bool repairer);

// What the feed pushed last, and the inputs it compares with the present ones.
struct RepairFeedMemo {
    struct Result {
        uint32_t repair_all = 0;
        RepairCosts costs;
        bool operator==(const Result&) const = default;
    };
    std::optional<uint64_t> templates_version;
    std::optional<double> discount;
    std::optional<bool> repairer;
    std::optional<Result> last;
};

struct RepairFeedState {
    ui_script::VmMemo<RepairFeedMemo> memo;
    items::ItemChanges changes;
};

// Each frame while an interface exists and the player is in the world.
void feed_repair_costs(engine::World& world, engine::Local<RepairFeedState> state);

}  // namespace quarnel_app::ui_merchant
