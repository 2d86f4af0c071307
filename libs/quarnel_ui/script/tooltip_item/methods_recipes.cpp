// The tooltip methods of items known only by id and name: the quest-giver dialog and the quest log,
// the trade-skill and craft recipes and their reagents, and the item or enchant hyperlinks.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include <lua.hpp>

#include "quarnel_ui/script/craft/state.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/quest/quest.hpp"
#include "quarnel_ui/script/quest/state.hpp"
#include "quarnel_ui/script/quest_log/quest_log.hpp"
#include "quarnel_ui/script/tooltip_item/links.hpp"
#include "quarnel_ui/script/tooltip_item/methods_sequence.hpp"
#include "quarnel_ui/script/tooltip_item/render.hpp"
#include "quarnel_ui/script/tooltip_item/view.hpp"
#include "quarnel_ui/script/tooltip_spell/spell.hpp"
#include "quarnel_ui/script/tradeskill/view.hpp"

namespace quarnel_ui::script::tooltip_item::methods_detail {

namespace {

// The row at a 1-based index of a list; none for 0 or past the end.
template <class Row>
std::optional<Row> row_at(const std::vector<Row>& rows, uint32_t index) {
    // Zero is refused before the subtraction, which would otherwise wrap to a huge index. With
    // three rows, index 3 gives rows[2] and index 4 gives nothing. The row is returned as a copy,
    // so it outlives the borrow it was read under.
    if (index == 0 || index > rows.size()) return std::nullopt;
    return rows[index - 1];
}

// An item known by id and optional name, drawn through `render_by_id` without a quality.
struct NamedId {
    // Both fields are copies, so drawing can start after the model has been let go.
    uint32_t item_id = 0;
    std::optional<std::string> name;
};

}  // namespace

// No open quest, a type without a list and an index out of range all leave the item empty. The
// empty value is still handed to set_quest_item_view, so that call, not this method, settles what
// an absent item does to the tooltip.
int lua_set_quest_item(lua_State* L) {
    check_self_table(L);
    const std::string type = text_arg(L, 2);
    const uint32_t index = u32_arg(L, 3);
    std::optional<quest::QuestItemView> item;
    {
        const model::ModelRef model = model::borrow(L);
        if (model->quest)
            if (const std::vector<quest::QuestItemView>* items = quest::item_vec(*model->quest, type))
                item = row_at(*items, index);
    }
    object::value_or_raise(L, set_quest_item_view(L, 1, item));
    return 0;
}

// Works like lua_set_quest_item but reads the entry selected in the quest log. The type is matched
// exactly, so "choice" and "reward" find a list while "Choice" leaves the item empty.
int lua_set_quest_log_item(lua_State* L) {
    check_self_table(L);
    const std::string type = text_arg(L, 2);
    const uint32_t index = u32_arg(L, 3);
    std::optional<quest::QuestItemView> item;
    {
        const model::ModelRef model = model::borrow(L);
        if (const quest::QuestLogDetail* detail = quest_log::selected_detail(*model)) {
            if (type == "choice")
                item = row_at(detail->choices, index);
            else if (type == "reward")
                item = row_at(detail->rewards, index);
        }
    }
    object::value_or_raise(L, set_quest_item_view(L, 1, item));
    return 0;
}

// Tries the link as an enchant first and as an item second. A link that is neither returns without
// touching the tooltip or raising an error.
int lua_set_hyperlink(lua_State* L) {
    check_self_table(L);
    const std::string link = text_arg(L, 2);
    // An enchant link is drawn as a spell and ends here, so none of the item steps below run for
    // it.
    if (const std::optional<uint32_t> spell = hyperlink_enchant_spell(link)) {
        object::value_or_raise(L, tooltip_spell::set_spell_by_id(L, 1, *spell, link_name(link),
                                                                 tooltip_spell::RenderFlags{}, std::nullopt));
        return 0;
    }
    const std::optional<ItemLinkFields> fields = hyperlink_item_fields(link);
    if (!fields) return 0;
    const widget::FrameHandle tip = resolve_tooltip(L);
    render::ItemInstance instance;
    // A link carries no live item, so the instance is built from the link alone: the enchants from
    // its suffix id and the name from its text.
    instance.enchants = roll_enchants(L, fields->suffix_id);
    instance.name = link_name(link);
    // The link's name serves twice: in the instance beside the template, and as a plain white line
    // when there is no template.
    display_item(L, tip, fields->item_id, instance, name_line(instance.name, kWhite));
    return 0;
}

// Draws the recipe's product when no reagent index is given, otherwise that reagent.
int lua_set_trade_skill_item(lua_State* L) {
    check_self_table(L);
    const uint32_t skill_index = u32_arg(L, 2);
    std::optional<uint32_t> reagent_index;
    // A missing argument and an explicit nil both ask for the product. A 0 does not: it is kept as
    // a reagent index, row_at refuses it, and the method draws nothing.
    if (lua_gettop(L) >= 3 && !lua_isnil(L, 3)) reagent_index = u32_arg(L, 3);
    std::optional<NamedId> found;
    {
        const model::ModelRef model = model::borrow(L);
        if (const auto recipe = tradeskill::view::recipe_at(*model, skill_index)) {
            if (!reagent_index) {
                found = NamedId{recipe->product_id, recipe->name};
            } else if (const auto reagent = row_at(recipe->reagents, *reagent_index)) {
                found = NamedId{reagent->item_id, reagent->name};
            }
        }
    }
    // An unknown recipe or reagent leaves the tooltip as it was.
    if (!found) return 0;
    object::value_or_raise(L, render_by_id(L, 1, found->item_id, found->name, false, 0));
    return 0;
}

// Unlike lua_set_trade_skill_item, the reagent index is required here, and only reagents can be
// drawn, never the recipe itself.
int lua_set_craft_item(lua_State* L) {
    check_self_table(L);
    const uint32_t craft_index = u32_arg(L, 2);
    const uint32_t reagent_index = u32_arg(L, 3);
    std::optional<NamedId> found;
    {
        const model::ModelRef model = model::borrow(L);
        if (model->craft) {
            // Two 1-based look-ups in a row, recipe then reagent. A miss in either one leaves
            // `found` empty.
            if (const auto recipe = row_at(model->craft->recipes, craft_index)) {
                if (const auto reagent = row_at(recipe->reagents, reagent_index))
                    found = NamedId{reagent->item_id, reagent->name};
            }
        }
    }
    // The borrow has ended by this point, so the rendering below is free to take its own.
    if (!found) return 0;
    object::value_or_raise(L, render_by_id(L, 1, found->item_id, found->name, false, 0));
    return 0;
}

}  // namespace quarnel_ui::script::tooltip_item::methods_detail
