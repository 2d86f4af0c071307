// The tooltip methods of the items other windows show: the trade slots, the loot window and the
// group-loot rolls, the vendor and its buyback list, the inbox, the auction lists and the two
// slots where the player puts an item to mail or to auction.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include <lua.hpp>

#include "quarnel_ui/script/auction/state.hpp"
#include "quarnel_ui/script/cursor/neighbours.hpp"
#include "quarnel_ui/script/cursor/payload.hpp"
#include "quarnel_ui/script/loot_roll/loot_roll.hpp"
#include "quarnel_ui/script/mail/state.hpp"
#include "quarnel_ui/script/merchant/state.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/tooltip_item/methods_sequence.hpp"
#include "quarnel_ui/script/tooltip_item/render.hpp"
#include "quarnel_ui/script/tooltip_item/view.hpp"
#include "quarnel_ui/script/trade/state.hpp"

namespace quarnel_ui::script::tooltip_item::methods_detail {

namespace {

// An item found in a window: its id, the instance the renderer draws beside its template, and the
// line drawn while the template is missing.
struct WindowItem {
    uint32_t item_id = 0;
    std::optional<render::ItemInstance> instance;
    std::optional<NameLine> fallback;
};

// The instance of an item that a window knows by name and random property.
render::ItemInstance named_instance(lua_State* L, const std::optional<std::string>& name, uint32_t random_property) {
    render::ItemInstance instance;
    instance.enchants = roll_enchants(L, random_property);
    instance.name = name;
    return instance;
}

// The receiver resolved, then the item looked up under a borrow of the model; no item leaves the
// tooltip as it is.
template <class Lookup>
int show_window_item(lua_State* L, Lookup&& lookup) {
    const widget::FrameHandle tip = resolve_tooltip(L);
    std::optional<WindowItem> item;
    {
        const model::ModelRef model = model::borrow(L);
        item = lookup(*model);
    }
    if (!item) return 0;
    display_item(L, tip, item->item_id, item->instance, item->fallback);
    return 0;
}

// A name and random property copied out for an instance built after the model is let go (the
// random properties are read under their own borrow).
struct Named {
    uint32_t item_id = 0;
    std::optional<std::string> name;
    uint32_t random_property = 0;
    std::optional<NameLine> fallback;
};

int show_named_item(lua_State* L, widget::FrameHandle tip, const std::optional<Named>& found) {
    if (!found) return 0;
    const render::ItemInstance instance = named_instance(L, found->name, found->random_property);
    display_item(L, tip, found->item_id, instance, found->fallback);
    return 0;
}

// Index 0 reads as 1 in the vendor, inbox and auction lists.
size_t row_index(uint32_t index) { return index == 0 ? 0 : size_t(index) - 1; }

// The view drawn for a vendor row whose template has not arrived: the row's name and basic stats.
item_stats::ItemTemplateView vendor_view(const merchant::MerchantItem& row) {
    item_stats::ItemTemplateView view{};
    view.name = row.name.value_or(std::string());
    if (row.stats) {
        const merchant::MerchantItemStats& stats = *row.stats;
        view.quality = stats.quality;
        view.inventory_type = stats.inventory_type;
        view.klass = stats.item_class;
        view.subclass = stats.subclass;
        view.delay_ms = stats.delay_ms;
        view.armor = stats.armor;
        view.block = stats.block;
        if (stats.damage_max > 0)
            view.damages.push_back(item_stats::ItemDamage{stats.damage_min, stats.damage_max, stats.damage_school});
    }
    return view;
}

}  // namespace

int lua_set_trade_item(lua_State* L) {
    check_self_table(L);
    const uint32_t index = u32_arg(L, 2);
    const bool player_side = lua_toboolean(L, lua_upvalueindex(1)) != 0;
    const widget::FrameHandle tip = resolve_tooltip(L);
    std::optional<Named> found;
    {
        const model::ModelRef model = model::borrow(L);
        const auto& trade = model->trade;
        if (trade && index >= 1 && index <= trade::kTradeSlots) {
            const auto& held = (player_side ? trade->player : trade->target).slots[index - 1];
            if (held && held->item_id != 0)
                found = Named{held->item_id, held->name, 0, name_line(held->name, render::quality_rgb(held->quality.value_or(1)))};
        }
    }
    if (!found) return 0;
    render::ItemInstance instance;
    instance.name = found->name;
    display_item(L, tip, found->item_id, instance, found->fallback);
    return 0;
}

int lua_set_loot_item(lua_State* L) {
    check_self_table(L);
    const uint32_t slot = u32_arg(L, 2);
    const widget::FrameHandle tip = resolve_tooltip(L);
    std::optional<Named> found;
    {
        const model::ModelRef model = model::borrow(L);
        if (model->loot && slot >= 1 && slot <= model->loot->rows.size()) {
            const auto& row = model->loot->rows[slot - 1];
            if (row && !row->coin && row->item_id != 0)
                found = Named{row->item_id, row->name, row->random_property,
                              name_line(row->name, render::quality_rgb(row->quality.value_or(1)))};
        }
    }
    return show_named_item(L, tip, found);
}

int lua_set_loot_roll_item(lua_State* L) {
    check_self_table(L);
    const uint32_t roll_id = u32_arg(L, 2);
    const widget::FrameHandle tip = resolve_tooltip(L);
    std::optional<Named> found;
    {
        const model::ModelRef model = model::borrow(L);
        const loot::LootRollEntry* roll = loot_roll::find(*model, roll_id);
        if (roll && roll->item_id != 0)
            found = Named{roll->item_id, roll->name, roll->random_property,
                          name_line(roll->name, render::quality_rgb(roll->quality.value_or(1)))};
    }
    return show_named_item(L, tip, found);
}

int lua_set_merchant_item(lua_State* L) {
    check_self_table(L);
    const uint32_t index = u32_arg(L, 2);
    const bool buyback = lua_toboolean(L, lua_upvalueindex(1)) != 0;
    const widget::FrameHandle tip = resolve_tooltip(L);
    std::optional<merchant::MerchantItem> row;
    {
        const model::ModelRef model = model::borrow(L);
        if (const auto& vendor = model->cursor_world->merchant) {
            const auto& list = buyback ? vendor->buyback : vendor->items;
            if (row_index(index) < list.size()) row = list[row_index(index)];
        }
    }
    if (!row) return 0;
    clear_for_item(L, tip);
    if (auto view = view_of(L, row->item_id))
        object::value_or_raise(L, render::render_view(L, 1, *view, false, false, std::nullopt));
    else
        object::value_or_raise(L, render::render_view(L, 1, vendor_view(*row), false, false, std::nullopt));
    show_by_lines(L, tip);
    return 0;
}

int lua_set_inbox_item(lua_State* L) {
    check_self_table(L);
    const uint32_t index = u32_arg(L, 2);
    const widget::FrameHandle tip = resolve_tooltip(L);
    std::optional<Named> found;
    {
        const model::ModelRef model = model::borrow(L);
        if (model->mail && row_index(index) < model->mail->inbox.size()) {
            const mail::MailInboxRow& row = model->mail->inbox[row_index(index)];
            if (row.item_id != 0) found = Named{row.item_id, row.item_name, row.item_random_property, std::nullopt};
        }
    }
    return show_named_item(L, tip, found);
}

int lua_set_auction_item(lua_State* L) {
    check_self_table(L);
    const std::string type = text_arg(L, 2);
    const uint32_t index = u32_arg(L, 3);
    const widget::FrameHandle tip = resolve_tooltip(L);
    std::optional<Named> found;
    {
        const model::ModelRef model = model::borrow(L);
        const std::optional<size_t> list = auction::list_index_of(type);
        if (model->auction && list) {
            const auto& rows = model->auction->lists[*list].rows;
            if (row_index(index) < rows.size() && rows[row_index(index)].item_id != 0) {
                const auction::AuctionItemRow& row = rows[row_index(index)];
                found = Named{row.item_id, row.name, row.random_property, std::nullopt};
            }
        }
    }
    return show_named_item(L, tip, found);
}

int lua_set_auction_sell_item(lua_State* L) {
    check_self_table(L);
    return show_window_item(L, [](const model::Model& model) -> std::optional<WindowItem> {
        if (!model.auction_sell_item || model.auction_sell_item->item_id == 0) return std::nullopt;
        return WindowItem{model.auction_sell_item->item_id, std::nullopt, std::nullopt};
    });
}

int lua_set_send_mail_item(lua_State* L) {
    check_self_table(L);
    return show_window_item(L, [](const model::Model& model) -> std::optional<WindowItem> {
        if (!model.send_mail_item || model.send_mail_item->item_id == 0) return std::nullopt;
        return WindowItem{model.send_mail_item->item_id, std::nullopt, std::nullopt};
    });
}

}  // namespace quarnel_ui::script::tooltip_item::methods_detail
