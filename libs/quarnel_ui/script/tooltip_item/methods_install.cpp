// The item methods of the tooltip method table, in their order. Two pairs of names share a body
// told apart by a bound flag: the two sides of a trade, and a vendor's items and its buyback list.
#include <optional>

#include <lua.hpp>

#include "quarnel_ui/script/tooltip_item/methods.hpp"
#include "quarnel_ui/script/tooltip_item/methods_sequence.hpp"

namespace quarnel_ui::script::tooltip_item {

namespace {

struct ItemMethod {
    const char* name;
    lua_CFunction body;
    std::optional<bool> side;  // the bound flag of a shared body
};

constexpr ItemMethod item_methods[]{
    {"SetQuestItem", &methods_detail::lua_set_quest_item, std::nullopt},
    {"SetQuestLogItem", &methods_detail::lua_set_quest_log_item, std::nullopt},
    {"SetHyperlink", &methods_detail::lua_set_hyperlink, std::nullopt},
    {"SetInventoryItem", &methods_detail::lua_set_inventory_item, std::nullopt},
    {"SetBagItem", &methods_detail::lua_set_bag_item, std::nullopt},
    {"SetTradePlayerItem", &methods_detail::lua_set_trade_item, true},
    {"SetTradeTargetItem", &methods_detail::lua_set_trade_item, false},
    {"SetLootItem", &methods_detail::lua_set_loot_item, std::nullopt},
    {"SetLootRollItem", &methods_detail::lua_set_loot_roll_item, std::nullopt},
    {"SetMerchantCompareItem", &methods_detail::lua_set_merchant_compare_item, std::nullopt},
    {"SetAuctionCompareItem", &methods_detail::lua_set_auction_compare_item, std::nullopt},
    {"SetMerchantItem", &methods_detail::lua_set_merchant_item, false},
    {"SetBuybackItem", &methods_detail::lua_set_merchant_item, true},
    {"SetInboxItem", &methods_detail::lua_set_inbox_item, std::nullopt},
    {"SetAuctionItem", &methods_detail::lua_set_auction_item, std::nullopt},
    {"SetAuctionSellItem", &methods_detail::lua_set_auction_sell_item, std::nullopt},
    {"SetSendMailItem", &methods_detail::lua_set_send_mail_item, std::nullopt},
    {"SetTradeSkillItem", &methods_detail::lua_set_trade_skill_item, std::nullopt},
    {"SetCraftItem", &methods_detail::lua_set_craft_item, std::nullopt},
};

// Sets one method: the table at 1, the method's row at 2 (a light userdata).
int set_item_method(lua_State* L) {
    const auto* method = static_cast<const ItemMethod*>(lua_touserdata(L, 2));
    lua_pushstring(L, method->name);
    if (method->side) {
        lua_pushboolean(L, *method->side ? 1 : 0);
        lua_pushcclosure(L, method->body, 1);
    } else {
        lua_pushcfunction(L, method->body);
    }
    lua_rawset(L, 1);
    return 0;
}

}  // namespace

Step install_methods(lua_State* L, int methods) {
    if (methods < 0 && methods > LUA_REGISTRYINDEX) methods = lua_gettop(L) + 1 + methods;
    // Each name is set in its own protected call, so the first failure ends the table there and
    // comes back as the result.
    for (const ItemMethod& method : item_methods) {
        lua_pushcfunction(L, &set_item_method);
        lua_pushvalue(L, methods);
        lua_pushlightuserdata(L, const_cast<ItemMethod*>(&method));
        if (Step step = pcall_step(L, 2); !step) return step;
    }
    return {};
}

}  // namespace quarnel_ui::script::tooltip_item
