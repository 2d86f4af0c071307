// The item functions of the interface: GetItemInfo and GetItemQualityColor, the usability test
// of an item for the player, the item link builder and the reader of an item argument.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::item_stats {

// The one error of a bad item argument.
inline constexpr std::string_view kItemInfoUsage = "Usage: GetItemInfo(itemID|\"itemlink\")";

// One row of the quality colour table: the colour's bytes and its colour code.
struct QualityColor {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
    std::string_view code;  // "|cff..." (10 characters)
};

// The row of a quality; 7 and above give row 1 (white).
const QualityColor& quality_color(uint32_t quality);

// The equip-location key of GetItemInfo for an inventory type; the empty text for 0 and above 28.
std::string_view equip_location(uint32_t inventory_type);

// An item argument read: the id (negative or too large ones are possible) and the link's numbers.
struct ItemArg {
    int64_t id = 0;
    uint32_t enchant = 0;
    uint32_t suffix = 0;
    uint32_t unique = 0;
    bool operator==(const ItemArg&) const = default;
};

// Reads the value at `index` as GetItemInfo does: a number, a numeric text, an "item:" text (any
// letter case); any other text is id 0; other values and invalid UTF-8 give the usage error.
std::expected<ItemArg, LuaError> parse_item_arg(lua_State* L, int index);

// The colour-coded hyperlink of an item: |cff1eff00|Hitem:1234:0:0:0|h[Rope]|h|r.
std::string item_link(uint32_t quality, uint32_t item_id, std::string_view name);
// The link of an item by its stored template's name and quality; none while no template is held.
std::optional<std::string> template_link(const model::Model& model, uint32_t item_id);

// Whether the player may use the item by its template's requirements; usable while the template
// or the player's data is unknown.
bool item_usable_by_id(const model::Model& model, uint32_t item_id);

// Sets GetItemQualityColor and GetItemInfo as Lua globals, in that order; the first failure ends it.
Step install(lua_State* L);

}  // namespace quarnel_ui::script::item_stats
