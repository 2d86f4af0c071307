// A full script host with a tooltip "Tip" (named unless asked otherwise) and an owner frame "Owner",
// a Lua log the handlers write into, and direct looks at the tooltip state, its cells and its layout
// input.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/tooltip/tooltip.hpp"

#include "../eval_host_fixture.hpp"

namespace quarnel_ui::script::testing {

// Construction runs a Lua chunk that makes the frames and helper functions as globals, then finds
// the tooltip's handle in the model. Tests then alternate between run for Lua and the accessors,
// which borrow the model for one call and hand back copies, so a saved state does not follow later
// changes.
struct TooltipHost : EvalHost {
    widget::FrameHandle tip{};

    // The argument is a Lua expression pasted in as the value of tip. The handle is then found by
    // frame kind, not by name, so an unnamed tooltip works too.
    explicit TooltipHost(const char* create = "CreateFrame('GameTooltip', 'Tip')") {
        // logged() empties the log as it returns it, so a call sees just the notes since the last
        // one. all() counts with arg.n, so nil arguments still appear, as "nil".
        const std::string chunk = std::string("log = {} owner = CreateFrame('Frame', 'Owner') tip = ") + create +
                                  " function note(s) table.insert(log, s) end"
                                  " function logged() local s = table.concat(log, ' ') log = {} return s end"
                                  " function all(...) local out = {} for i = 1, arg.n do out[i] = tostring(arg[i]) end"
                                  " return table.concat(out, ',') end";
        const Step ran = host.run(chunk);
        // EXPECT is used because a fatal ASSERT returns from its function and cannot be used in a
        // constructor.
        EXPECT_TRUE(ran.has_value()) << (ran ? "" : ran.error().message);
        const auto model = model::borrow(host.lua());
        for (const auto& [handle, frame] : model->arena.iter_frames())
            if (frame.kind == widget::FrameKind::GameTooltip) tip = handle;
    }

    // A failed ASSERT leaves this function but not the calling test, which goes on.
    void run(const std::string& source) {
        const Step ran = host.run(source);
        ASSERT_TRUE(ran.has_value()) << ran.error().message;
    }

    // A copy of the tooltip's state.
    widget::kinds::TooltipState state() {
        const auto model = model::borrow(host.lua());
        // std::get throws if tip is not a frame with tooltip state.
        return std::get<widget::kinds::TooltipState>(model->arena.frame(tip)->state);
    }

    // A region without an entry reads as default data.
    types::RegionData data(widget::RegionHandle region) {
        const auto model = model::borrow(host.lua());
        const auto found = model->region_data.find(region);
        return found == model->region_data.end() ? types::RegionData{} : found->second;
    }

    // Gives the cell a measured size, as the host's measuring would.
    void measure(widget::RegionHandle region, float width, float height) {
        auto model = model::borrow_mut(host.lua());
        model->region_data[region].measured = types::TextMeasurement{0, width, height, width};
    }

    // Runs the tooltip step alone, without a tick or resolve_layout.
    void layout() {
        auto model = model::borrow_mut(host.lua());
        tooltip::layout_tooltips(*model);
    }

    layout::LayoutInput input() {
        const auto model = model::borrow(host.lua());
        const auto found = model->layout_inputs.find(tip);
        return found == model->layout_inputs.end() ? layout::LayoutInput{} : found->second;
    }

    float alpha() { return model::borrow(host.lua())->arena.frame(tip)->alpha; }
    bool shown() { return model::borrow(host.lua())->arena.frame(tip)->shown; }
    void set_now(double seconds) { model::borrow_mut(host.lua())->now = seconds; }
    // Anchors name their target by id, so expected anchors are built with these.
    uint32_t id_of(widget::FrameHandle frame) { return model::borrow_mut(host.lua())->frame_id(frame); }
    uint32_t id_of(widget::RegionHandle region) { return model::borrow_mut(host.lua())->region_id(region); }
};

}  // namespace quarnel_ui::script::testing
