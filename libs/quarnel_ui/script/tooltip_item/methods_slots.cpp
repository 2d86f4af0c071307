// The tooltip method of a bag slot (SetBagItem), with the vendor's sell price.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include <lua.hpp>

#include "quarnel_ui/script/cursor/neighbours.hpp"
#include "quarnel_ui/script/merchant/state.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/tooltip/tooltip.hpp"
#include "quarnel_ui/script/tooltip_item/links.hpp"
#include "quarnel_ui/script/tooltip_item/methods_sequence.hpp"
#include "quarnel_ui/script/tooltip_item/render.hpp"
#include "quarnel_ui/script/tooltip_item/view.hpp"
#include "quarnel_ui/strings.hpp"

namespace quarnel_ui::script::tooltip_item::methods_detail {

namespace {

// What SetBagItem copies out of the bag slot.
struct BaggedItem {
    uint32_t item_id = 0;
    std::optional<std::string> name;
    uint32_t quality = 1;
    // Multiplies the sell price in vendor_price, so it is kept at 1 or more.
    uint32_t stack = 1;
    bool busy = false;  // a cooldown is running or the item's lifetime runs
    render::ItemInstance instance;
};

// Runs under the caller's borrow and returns copies only. An unknown bag, an absent slot and an
// item id of 0 all give nothing.
std::optional<BaggedItem> bagged_item(const model::Model& model, int64_t bag, uint32_t slot) {
    const auto container = model.containers->find(bag);
    if (container == model.containers.end()) return std::nullopt;
    const auto found = container->second.slots.find(slot);
    if (found == container->second.slots.end() || found->second.item_id == 0) return std::nullopt;
    const container::ContainerSlot& held = found->second;
    // A cooldown counts only when it is enabled and has both a start and a duration. No clock is
    // read here; the stored fields alone decide.
    const bool cooling = held.cooldown && held.cooldown->enabled && held.cooldown->start > 0 && held.cooldown->duration != 0;
    BaggedItem out;
    out.item_id = held.item_id;
    // The name is taken from the link's text, so a slot without a link has no name and no fallback
    // line.
    out.name = held.link ? link_name(*held.link) : std::nullopt;
    out.quality = held.quality.value_or(1);
    // A count of 0 is read as a single item; otherwise the vendor price would come out as 0.
    out.stack = held.count == 0 ? 1 : held.count;
    out.busy = cooling || held.lifetime_ms.has_value();
    out.instance.duration_ms = held.lifetime_ms;
    out.instance.enchants = held.enchants;
    out.instance.name = out.name;
    out.instance.creator = held.creator;
    if (held.petition)
        out.instance.petition = render::ItemPetition{held.petition->title, held.petition->creator, held.petition->guild};
    out.instance.durability = held.durability;
    out.instance.flags = held.flags;
    out.instance.written = held.readable;
    out.instance.soulbound = held.bound;
    // Only a cooldown blocks opening. An item with a running lifetime but no cooldown is busy and
    // may still be opened.
    out.instance.may_open = !cooling;
    return out;
}

// The vendor price step: with a vendor open and the repair cursor down, the sell price of the
// stack goes to the money hook, or the unsellable line is drawn.
void vendor_price(lua_State* L, widget::FrameHandle tip, const item_stats::ItemTemplateView& view, uint32_t stack) {
    // Copied out so that the borrow ends before the steps below, as fire_add_money takes a mutable
    // borrow of its own.
    bool selling = false;
    {
        const model::ModelRef model = model::borrow(L);
        selling = model->cursor_world->merchant.has_value() && !model->cursor_world->repair_cursor;
    }
    if (!selling) return;
    // A price of 0 means the item cannot be sold: it gets a text line and the money hook is not
    // called.
    if (view.sell_price == 0) {
        if (auto text = strings::global(L, "ITEM_UNSELLABLE"))
            object::value_or_raise(
                L, tooltip::append_line_to(L, tip, tooltip::LineCell{std::move(*text), kWhite}, std::nullopt, false));
        return;
    }
    // Both factors are widened before the product is taken. A price of 300,000,000 for a stack of
    // 20 makes 6,000,000,000, which would wrap in 32 bits.
    fire_add_money(L, tip, uint64_t(view.sell_price) * uint64_t(stack));
}

}  // namespace

// Returns a single nil for an empty slot, otherwise two values: the busy flag and the repair cost.
int lua_set_bag_item(lua_State* L) {
    check_self_table(L);
    const int64_t bag = i64_arg(L, 2);
    const uint32_t slot = u32_arg(L, 3);
    const widget::FrameHandle tip = resolve_tooltip(L);

    uint32_t repair_cost = 0;
    std::optional<BaggedItem> item;
    {
        const model::ModelRef model = model::borrow(L);
        // Read under the same borrow as the item, so both describe the same state of the slot,
        // before any handler can run.
        repair_cost = model->repair_costs->bag_cost(bag, slot);
        item = bagged_item(*model, bag, slot);
    }
    if (!item) {
        lua_pushnil(L);
        return 1;
    }

    // The steps of display_item are written out here because the vendor price has to fall between
    // drawing and showing. An unsellable line added after show_by_lines would miss its line count.
    clear_for_item(L, tip);
    const auto view = draw_item(L, tip, item->item_id, item->instance, name_line(item->name, render::quality_rgb(item->quality)));
    // The sell price comes from the template, so an item drawn by its fallback name gets no price
    // step.
    if (view) vendor_price(L, tip, *view, item->stack);
    show_by_lines(L, tip);
    lua_pushboolean(L, item->busy);
    lua_pushnumber(L, lua_Number(repair_cost));
    return 2;
}

}  // namespace quarnel_ui::script::tooltip_item::methods_detail
