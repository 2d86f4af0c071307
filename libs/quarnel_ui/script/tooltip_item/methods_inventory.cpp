// The tooltip method of an equipped, bank, bank-bag or key-ring slot (SetInventoryItem), with the
// one-shot "currently equipped" header a compare tooltip sets and the slot's repair cost.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <lua.hpp>

#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/char_stats/records.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/tooltip/tooltip.hpp"
#include "quarnel_ui/script/tooltip_item/methods_sequence.hpp"
#include "quarnel_ui/script/tooltip_item/render.hpp"
#include "quarnel_ui/script/tooltip_item/view.hpp"
#include "quarnel_ui/strings.hpp"

namespace quarnel_ui::script::tooltip_item::methods_detail {

namespace {

// Compares without regard to ASCII case: the lengths must match first, then each capital A to Z is
// folded to lower case by hand. "Player" and "PLAYER" match, while "player1" fails on its length.
bool is_player_token(std::string_view unit) {
    constexpr std::string_view player = "player";
    if (unit.size() != player.size()) return false;
    for (size_t i = 0; i < unit.size(); ++i) {
        const char c = unit[i] >= 'A' && unit[i] <= 'Z' ? char(unit[i] - 'A' + 'a') : unit[i];
        if (c != player[i]) return false;
    }
    return true;
}

// What SetInventoryItem copies out of the slot before it lets go of the model.
struct WornItem {
    uint32_t item_id = 0;
    std::optional<std::string> name;
    uint32_t quality = 1;
    // Kept apart from the instance because it becomes the method's second Lua result.
    bool has_lifetime = false;
    render::ItemInstance instance;
};

}  // namespace

// Returns three values to Lua: 1 or nil for whether the slot holds an item, true or nil for a
// running lifetime, and the repair cost.
int lua_set_inventory_item(lua_State* L) {
    check_self_table(L);
    const std::string unit = text_arg(L, 2);
    const uint32_t slot = u32_arg(L, 3);
    const bool brief = object::value_or_raise(L, binding_abi::positive_number_flag(L, 4));
    const widget::FrameHandle tip = resolve_tooltip(L);

    bool header = false;
    uint32_t repair_cost = 0;
    std::optional<WornItem> worn;
    {
        // The mutable borrow must end with this block. The calls below run script handlers and
        // borrow the model again, so everything they need is copied into locals here.
        model::ModelMut model = model::borrow_mut(L);
        // Reading the flag also resets it, so the header serves one call only. It is used up even
        // when the slot turns out to be empty.
        if (auto state = tooltip::tip_mut(*model, tip)) header = std::exchange((*state)->equipped_header, false);
        // Any unit other than the player keeps a cost of 0.
        if (is_player_token(unit)) repair_cost = model->inv_repair_cost(slot);
        const auto view = model->inv_slot(unit, slot);
        // An item id of 0 counts as an empty slot, the same as no view at all.
        if (view && view->item_id != 0) {
            WornItem item;
            item.item_id = view->item_id;
            item.name = view->name;
            item.quality = view->quality;
            item.has_lifetime = view->lifetime_ms.has_value();
            item.instance.duration_ms = view->lifetime_ms;
            item.instance.enchants = view->enchants;
            item.instance.name = view->name;
            item.instance.creator = view->creator;
            if (view->has_durability) item.instance.durability = std::pair{view->durability, view->max_durability};
            item.instance.flags = view->flags;
            item.instance.soulbound = view->soulbound;
            worn = std::move(item);
        }
    }
    // An empty slot gives nil, nil, 0 and leaves the tooltip's lines alone, since nothing has been
    // cleared yet.
    if (!worn) {
        lua_pushnil(L);
        lua_pushnil(L);
        lua_pushnumber(L, 0);
        return 3;
    }

    clear_for_item(L, tip);
    // Calls the renderer directly instead of draw_item, which passes false for both the header and
    // the brief flag.
    if (auto view = view_of(L, worn->item_id)) {
        object::value_or_raise(L, render::render_view(L, 1, *view, header, brief, worn->instance));
    } else {
        // Without a template the header has to be added by hand, and before the name so that it
        // stays the top line. When the string is not defined, the line is left out.
        if (header) {
            if (auto text = strings::global(L, "CURRENTLY_EQUIPPED"))
                object::value_or_raise(
                    L, tooltip::append_line_to(L, tip, tooltip::LineCell{std::move(*text), kGrey}, std::nullopt, false));
        }
        // The brief form draws the name in white, the full form in its quality colour. With
        // neither a header nor a name no line is added, and show_by_lines then hides the tooltip.
        if (worn->name)
            object::value_or_raise(L, tooltip::append_line_to(
                                          L, tip,
                                          tooltip::LineCell{*worn->name, brief ? kWhite : render::quality_rgb(worn->quality)},
                                          std::nullopt, false));
    }
    show_by_lines(L, tip);
    // The 1 reports that the slot holds an item, whether or not the tooltip ended up with lines to
    // show.
    lua_pushnumber(L, 1);
    if (worn->has_lifetime)
        lua_pushboolean(L, 1);
    else
        lua_pushnil(L);
    lua_pushnumber(L, lua_Number(repair_cost));
    return 3;
}

}  // namespace quarnel_ui::script::tooltip_item::methods_detail
