// A full host with UIParent, GameTooltip and its status bar, the level-line globals, and readers of
// the tooltip's lines, state and bar, for the unit and world tooltip tests.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/item_stats/state.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/unit/state.hpp"
#include "quarnel_ui/widget.hpp"
#include "quarnel_ui/widget/kinds.hpp"

#include "../eval_host_fixture.hpp"

namespace quarnel_ui::script::testing {

// A creature of the level and reaction, alive and known.
inline unit::UnitState creature(uint32_t level, uint8_t reaction) {
    unit::UnitState unit;
    // Units made here share one GUID, so a test that needs two different units must change it on
    // one of them.
    unit.guid = 0xF130000000001234ull;
    unit.exists = true;
    unit.name = "Grizzled Bear";
    unit.creature_type = "Beast";
    unit.level = level;
    unit.reaction = reaction;
    unit.health = 100;
    unit.max_health = 100;
    return unit;
}

// Makes a living player whose GUID differs from that of creature(). Race and class are both
// filled, so a test can reset either one and see which words of the level line remain.
inline unit::UnitState player_unit(uint32_t level) {
    unit::UnitState unit;
    unit.guid = 0x42;
    unit.exists = true;
    unit.is_player = true;
    unit.name = "Aerin";
    unit.race = "Night Elf";
    unit.klass = "Druid";
    unit.level = level;
    unit.reaction = 5;
    unit.health = 100;
    unit.max_health = 100;
    return unit;
}

// Builds the frames and globals in the constructor, then reads results straight from the widget
// model, so a test checks what was stored and not what a script function reports.
struct TooltipUnitHost : EvalHost {
    struct Line {
        std::string text;
        std::array<float, 4> color;
        // Colours compare as exact floats, so an expected channel must be written with enough
        // digits to give the same 32-bit value.
        bool operator==(const Line&) const = default;
        // Lets a failed comparison of line lists print the text and the four channels.
        friend std::ostream& operator<<(std::ostream& out, const Line& line) {
            return out << line.text << " (" << line.color[0] << ", " << line.color[1] << ", " << line.color[2] << ", "
                       << line.color[3] << ")";
        }
    };

    // Passing false leaves the name GameTooltipStatusBar free, so a test can give it to another
    // kind of frame.
    explicit TooltipUnitHost(bool with_bar = true) {
        // UIParent has to exist before the tooltip that names it as parent, and is created only
        // when the host has none. The strings are the templates and words from which level lines
        // are put together.
        const bool made = host.run(
                              "if not UIParent then CreateFrame('Frame', 'UIParent') end "
                              "CreateFrame('GameTooltip', 'GameTooltip', UIParent) "
                              "TOOLTIP_UNIT_LEVEL = 'Level %s' TOOLTIP_UNIT_LEVEL_CLASS = 'Level %s %s' "
                              "TOOLTIP_UNIT_LEVEL_TYPE = 'Level %s (%s)' "
                              "TOOLTIP_UNIT_LEVEL_CLASS_TYPE = 'Level %s %s (%s)' "
                              "CORPSE = 'Corpse' PLAYER = 'Player' ELITE = 'Elite' BOSS = 'Boss'")
                              .has_value();
        EXPECT_TRUE(made);
        if (with_bar) {
            EXPECT_TRUE(host.run("CreateFrame('StatusBar', 'GameTooltipStatusBar', GameTooltip)").has_value());
        }
        // SetUnit needs a player level to compare with; tests that depend on the grey range set
        // their own.
        set_player_level(12);
    }

    lua_State* L() const { return host.lua(); }

    void set_player_level(uint32_t level) {
        item_stats::PlayerReqState req;
        req.level = level;
        host.set_player_req_state(req);
    }

    // An unknown name records a test failure without stopping the test, and the caller gets a
    // default handle.
    widget::FrameHandle frame(const char* name) {
        auto model = host.model_mut();
        const auto handle = model->arena.lookup(name);
        EXPECT_TRUE(handle.has_value()) << name;
        return handle.value_or(widget::FrameHandle{});
    }

    // Returns a copy, so a result taken before a later call does not follow the tooltip's changes.
    // std::get throws if the named frame is not a tooltip.
    widget::kinds::TooltipState tip(const char* name = "GameTooltip") {
        const widget::FrameHandle handle = frame(name);
        auto model = host.model_mut();
        return std::get<widget::kinds::TooltipState>(model->arena.frame(handle)->state);
    }

    std::vector<Line> lines(const char* name = "GameTooltip") {
        const widget::kinds::TooltipState state = tip(name);
        auto model = host.model_mut();
        std::vector<Line> out;
        // The count decides how many cells are in use, since cells beyond it may exist; the second
        // bound keeps the index inside the array.
        for (size_t i = 0; i < state.line_count && i < state.left_cells.size(); ++i) {
            const auto& data = model->region_data[state.left_cells[i]];
            const auto& c = data.text_color;
            out.push_back({data.text.value_or("<none>"), {c.r, c.g, c.b, c.a}});
        }
        return out;
    }

    std::vector<std::string> texts(const char* name = "GameTooltip") {
        std::vector<std::string> out;
        for (const Line& line : lines(name)) out.push_back(line.text);
        return out;
    }

    bool shown(const char* name = "GameTooltip") {
        const widget::FrameHandle handle = frame(name);
        return host.model_mut()->arena.frame(handle)->shown;
    }

    // Throws when the named frame has another kind of state, so it suits only names that were
    // created as a StatusBar.
    widget::kinds::StatusBarState bar(const char* name = "GameTooltipStatusBar") {
        const widget::FrameHandle handle = frame(name);
        auto model = host.model_mut();
        return std::get<widget::kinds::StatusBarState>(model->arena.frame(handle)->state);
    }

    bool bar_shown(const char* name = "GameTooltipStatusBar") { return shown(name); }
};

}  // namespace quarnel_ui::script::testing
