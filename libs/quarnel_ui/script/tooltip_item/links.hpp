// The readers of the served game's item and enchant hyperlinks. Malformed links never fail: an
// unreadable number reads as 0, and a link without an item id or a bracket gives nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quarnel_ui::script::tooltip_item {

// The numbers of an item link that the tooltips use (the unique id is not kept).
struct ItemLinkFields {
    uint32_t item_id = 0;  // never 0
    uint32_t enchant_id = 0;
    uint32_t suffix_id = 0;  // the random-property id
    bool operator==(const ItemLinkFields&) const = default;
};

// The first item link in the text: a bare "item:N:..." string or a whole coloured hyperlink.
std::optional<ItemLinkFields> hyperlink_item_fields(std::string_view text);

// The spell id of the first "enchant:" link in the text.
std::optional<uint32_t> hyperlink_enchant_spell(std::string_view text);

// The bracketed name of a link: the text between the first '[' and the first ']' after it.
std::optional<std::string> link_name(std::string_view text);

}  // namespace quarnel_ui::script::tooltip_item
