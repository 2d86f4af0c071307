// The browse categories from the item-class and item-subclass tables.
#include "quarnel_app/interface/ui_auction/categories.hpp"

#include <array>
#include <cstdint>

#include "quarnel_app/session/items/item_sub_classes.hpp"
#include "quarnel_app/interface/ui_items/tables.hpp"

namespace quarnel_app::ui_auction {

namespace {

struct OfferedClass {
    uint32_t id;
    bool expandable;  // the panel opens it into its sub-classes
};

// Weapons, armour, containers, consumables, trade goods, projectiles, quivers, recipes, reagents,
// miscellaneous: the panel's order, not the class ids'.
constexpr std::array<OfferedClass, 10> kOffered{{
    {2, true}, {4, true}, {1, true}, {0, false}, {7, false}, {6, true}, {11, true}, {9, true}, {5, false}, {15, false},
}};

constexpr uint32_t kHiddenFromBrowse = 0x2;      // display flags
constexpr uint32_t kHasInventoryTypes = 0x200;  // flags

}  // namespace

std::vector<AuctionCategory> categories(const ui_items::ItemClasses* classes,
                                        const items::ItemSubClasses* subclasses) {
    std::vector<AuctionCategory> out;
    if (classes == nullptr || subclasses == nullptr) return out;
    const auto& table = subclasses->catalog;
    for (const OfferedClass& offered : kOffered) {
        const std::string* name = classes->catalog.name(offered.id);
        if (name == nullptr) continue;
        AuctionCategory category{*name, {}, offered.id, offered.expandable};
        for (const uint32_t sub : table.subclasses_of(offered.id)) {
            if ((table.display_flags(offered.id, sub) & kHiddenFromBrowse) != 0) continue;
            const std::string* sub_name = table.name(offered.id, sub);
            if (sub_name == nullptr) continue;
            category.subclasses.push_back({*sub_name, sub, (table.flags(offered.id, sub) & kHasInventoryTypes) != 0});
        }
        out.push_back(std::move(category));
    }
    return out;
}

}  // namespace quarnel_app::ui_auction
