// The spell tooltip views per book, the asks for missing views and the tooltips waiting for one.
// The game side builds every view's texts; the interface only stores them and turns them into
// tooltip lines.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "quarnel_ui/widget/handles.hpp"

namespace quarnel_ui::script::tooltip_spell {

// One spell's ready-made tooltip texts, as the game side formatted them.
struct SpellTooltipView {
    std::string name{};
    std::string description{};       // may be empty
    std::string aura_description{};  // the text of the aura the spell leaves; may be empty
    std::optional<std::string> rank{};
    std::optional<std::string> dispel_type{};
    std::optional<std::string> cost{};
    std::optional<std::string> range{};
    std::optional<std::string> cast_time{};
    std::optional<std::string> cooldown{};
    std::optional<std::string> equipped_item{};
    bool equipped_item_met = false;
    std::optional<std::string> required_form{};
    bool in_required_form = false;
    std::optional<std::string> reagents{};  // the lacking reagents already coloured inside the text
    std::optional<std::string> statistic{};
    bool operator==(const SpellTooltipView&) const = default;
};

// The text and explicit colour of one tooltip cell, as a wait remembers it.
using DrawnCell = std::pair<std::optional<std::string>, std::optional<std::array<float, 4>>>;

// What a tooltip was asked to show while the spell's view was missing.
struct SpellWait {
    std::vector<DrawnCell> drawn{};  // every left cell, then every right cell, right after the placeholder
    std::optional<std::string> placeholder{};
    std::optional<std::string> trailing{};
    uint32_t spell_id = 0;
    bool aura_mode = false;
    bool show_rank = false;
    bool pet_book = false;
    bool operator==(const SpellWait&) const = default;
};

// The views of both books, the ids looked up and missed (never 0, each once), and at most one
// wait per tooltip frame.
struct SpellTooltipState {
    std::unordered_map<uint32_t, SpellTooltipView> player_views{};
    std::unordered_map<uint32_t, SpellTooltipView> pet_views{};
    std::unordered_set<uint32_t> player_asks{};
    std::unordered_set<uint32_t> pet_asks{};
    std::unordered_map<widget::FrameHandle, SpellWait> waits{};
};

}  // namespace quarnel_ui::script::tooltip_spell
