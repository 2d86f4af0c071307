// A tooltip host with spell views at hand: a way to store views, to read a tooltip's lines with
// their colours, and a second tooltip for the wait tests.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/tooltip_spell/spell.hpp"

#include "../tooltip/tooltip_fixture.hpp"

namespace quarnel_ui::script::testing {

using tooltip_spell::SpellTooltipView;

inline std::string spell_color_name(const types::RegionData& data) {
    if (!data.color_override) return "none";
    const std::array<float, 3> rgb{data.text_color.r, data.text_color.g, data.text_color.b};
    struct Named {
        const char* name;
        std::array<float, 3> rgb;
    };
    const Named known[] = {{"white", {1.0f, 1.0f, 1.0f}},
                           {"gold", {1.0f, 0.8235294f, 0.0f}},
                           {"grey", {0.5019608f, 0.5019608f, 0.5019608f}},
                           {"red", {1.0f, 0.1254902f, 0.1254902f}},
                           {"green", {0.0f, 1.0f, 0.0f}}};
    for (const Named& n : known)
        if (n.rgb == rgb) return n.name;
    return "other";
}

struct SpellTipHost : TooltipHost {
    // The tooltip's lines in use as "text:colour", with " | text:colour" for a shown right cell.
    std::vector<std::string> lines_of(widget::FrameHandle frame) {
        widget::kinds::TooltipState st;
        {
            const auto model = model::borrow(host.lua());
            st = std::get<widget::kinds::TooltipState>(model->arena.frame(frame)->state);
        }
        std::vector<std::string> out;
        for (size_t i = 0; i < st.line_count; ++i) {
            const types::RegionData left = data(st.left_cells[i]);
            std::string line = left.text.value_or("<none>") + ":" + spell_color_name(left);
            if (i < st.right_cells.size()) {
                const types::RegionData right = data(st.right_cells[i]);
                if (right.text && !right.hidden) line += " | " + *right.text + ":" + spell_color_name(right);
            }
            out.push_back(line);
        }
        return out;
    }
    std::vector<std::string> lines() { return lines_of(tip); }
    bool shown_of(widget::FrameHandle frame) { return model::borrow(host.lua())->arena.frame(frame)->shown; }

    widget::FrameHandle frame_named(const char* name) {
        return *model::borrow(host.lua())->arena.lookup(name);
    }
    size_t waits() { return model::borrow(host.lua())->spell_tooltips->waits.size(); }
};

// A view with only a name and a description.
inline SpellTooltipView plain_view(const std::string& name, const std::string& description = "Does things.") {
    SpellTooltipView view;
    view.name = name;
    view.description = description;
    return view;
}

}  // namespace quarnel_ui::script::testing
