// The lines of an item tooltip: an item's template, and what the caller knows of one concrete item,
// drawn in the fixed order of the item tooltip (name, binding, kind, damage, armour, attributes,
// resistances, enchantments, durability, requirements, effects, the set block, flavour and hints);
// and the two entry points that draw an item known only by its id.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_ui/script/container/state.hpp"
#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::item_stats {
struct ItemTemplateView;
}  // namespace quarnel_ui::script::item_stats

namespace quarnel_ui::script::quest {
struct QuestItemView;
}  // namespace quarnel_ui::script::quest

namespace quarnel_ui::script::tooltip_item::render {

using container::EnchantView;
using Rgba = std::array<float, 4>;

// Line colours.
inline constexpr Rgba kWhite{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Rgba kGreen{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Rgba kRed{1.0f, 32.0f / 255.0f, 32.0f / 255.0f, 1.0f};
inline constexpr Rgba kPureRed{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Rgba kGrey{128.0f / 255.0f, 128.0f / 255.0f, 128.0f / 255.0f, 1.0f};
inline constexpr Rgba kGold{1.0f, 210.0f / 255.0f, 0.0f, 1.0f};
inline constexpr Rgba kPaleYellow{1.0f, 1.0f, 151.0f / 255.0f, 1.0f};

// The colour of an item name by quality; 7 and above read as 1 (white).
[[nodiscard]] Rgba quality_rgb(uint32_t quality);

// A charter's text lines.
struct ItemPetition {
    std::string title{};
    std::optional<std::string> creator{};
    bool guild = false;  // a guild charter rather than another petition
    bool operator==(const ItemPetition&) const = default;
};

// What a caller knows of one concrete item besides its template; every field may be empty.
struct ItemInstance {
    std::optional<uint64_t> duration_ms{};  // remaining lifetime
    std::vector<EnchantView> enchants{};
    std::optional<std::string> name{};     // replaces the template's name (e.g. with its suffix)
    std::optional<std::string> creator{};  // maker or writer
    std::optional<ItemPetition> petition{};
    std::optional<std::pair<uint32_t, uint32_t>> durability{};  // (current, maximum)
    uint32_t flags = 0;     // the item object's flags: 0x4 the lock is open, 0x8 see render_view
    bool written = false;   // the creator wrote it; it can be read
    bool soulbound = false;
    bool may_open = false;  // false leaves out the "can be opened" hint; only a bag slot sets it
    bool operator==(const ItemInstance&) const = default;
};

// Appends the item's lines to the tooltip whose wrapper is at stack index `self`. It never clears,
// shows or hides the tooltip and fires nothing. `equipped_header` starts with the grey "currently
// equipped" line; `brief` is the short form (white name; no binding, uniqueness, quest, lock,
// combat, enchantment, flavour, creator or open/read lines). A missing item set is asked for and
// its block left out. The first failing append ends the drawing with its error (the lines
// already added stay).
Step render_view(lua_State* L, int self, const item_stats::ItemTemplateView& view, bool equipped_header, bool brief,
                 const std::optional<ItemInstance>& instance);

}  // namespace quarnel_ui::script::tooltip_item::render

namespace quarnel_ui::script::tooltip_item {

// Clears the tooltip at `self` (its OnTooltipCleared runs), draws the item of that id, or, while
// its template is unknown (it is then asked for), one line with the fallback name in the colour of
// `quality` (white without `has_quality`); then shows or hides it by its line count. A wrapper
// error comes back before anything is cleared; an append error skips the show-or-hide.
Step render_by_id(lua_State* L, int self, uint32_t item_id, const std::optional<std::string>& fallback_name,
                  bool has_quality, uint32_t quality);

// A quest-dialog item: `render_by_id` with the item's name and quality; without an item the
// tooltip is cleared (no OnTooltipCleared) and hidden.
Step set_quest_item_view(lua_State* L, int self, const std::optional<quest::QuestItemView>& item);

}  // namespace quarnel_ui::script::tooltip_item
