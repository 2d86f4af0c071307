// A host for the edit box tests: the frame object system, a handler log that every edit box
// handler appends to ("B OnChar x", "B OnCursorChanged 14 0 4 14"), and a fixed-advance measurer:
// every byte is 7 units wide, a line is 14 units tall, and a multi-line text starts a row after
// each line break.
#pragma once

#include <gtest/gtest.h>
#include <lua.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "object_fixture.hpp"
#include "quarnel_ui/script/measure.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/widget.hpp"
#include "quarnel_ui/widget/kinds/editbox.hpp"

namespace quarnel_ui::script::testing {

struct SevenUnitMeasure final : measure::TextMeasure {
    int advance_calls = 0;
    bool answers = true;
    std::vector<types::EditBoxAdvanceRequest> requests;

    measure::TextSize measure(const types::MeasureRequest& request) override {
        const float width = 7.0f * float(request.text.size());
        return {width, 14.0f, width};
    }
    measure::EditBoxAdvances editbox_advances(const types::EditBoxAdvanceRequest& request) override {
        ++advance_calls;
        requests.push_back(request);
        if (!answers) return {};
        measure::EditBoxAdvances out;
        out.row_starts.push_back(0);
        for (size_t i = 0; i <= request.text.size(); ++i) {
            out.advances.push_back(7.0f * float(i));
            if (i < request.text.size() && request.text[i] == '\n') out.row_starts.push_back(i + 1);
        }
        out.line_height = 14.0f;
        return out;
    }
};

inline constexpr const char* kEditBoxHandlers[] = {
    "OnEditFocusGained", "OnEditFocusLost", "OnChar",        "OnSpacePressed",  "OnEnterPressed",
    "OnEscapePressed",   "OnTabPressed",    "OnTextSet",     "OnTextChanged",   "OnCursorChanged",
};

struct EditBoxHost : ObjectHost {
    std::shared_ptr<SevenUnitMeasure> measurer = std::make_shared<SevenUnitMeasure>();

    EditBoxHost() {
        EXPECT_EQ(all("LOG = {}"), "");
        EXPECT_EQ(all(R"(
function LogEditBox(box)
  local name = box:GetName()
  for _, handler in ipairs(EDIT_HANDLERS) do
    local h = handler
    box:SetScript(h, function()
      local line = name .. " " .. h
      for _, a in ipairs({arg1, arg2, arg3, arg4}) do line = line .. " " .. tostring(a) end
      table.insert(LOG, line)
    end)
  end
end)"),
                  "");
    }

    // A logged edit box of that global name (created hidden when `shown` is false).
    widget::FrameHandle make_box(const std::string& name, bool shown = true) {
        std::string handlers = "EDIT_HANDLERS = {";
        for (const char* h : kEditBoxHandlers) handlers += std::string("\"") + h + "\",";
        handlers += "}";
        EXPECT_EQ(all(handlers), "");
        EXPECT_EQ(all("local b = CreateFrame(\"EditBox\", \"" + name + "\") LogEditBox(b)" +
                      (shown ? "" : " b:Hide()")),
                  "");
        return handle(name);
    }

    widget::FrameHandle handle(const std::string& global) {
        lua_getglobal(L(), global.c_str());
        auto found = object::frame_handle_of(L(), -1);
        lua_pop(L(), 1);
        EXPECT_TRUE(found.has_value()) << global;
        return found.value_or(widget::FrameHandle{});
    }

    widget::kinds::EditBoxState& box(model::ModelMut& m, widget::FrameHandle frame) {
        return std::get<widget::kinds::EditBoxState>(m->arena.frame_mut(frame)->state);
    }

    // Edits a box's state directly under a short borrow.
    template <class Edit>
    void edit(widget::FrameHandle frame, Edit&& change) {
        auto m = model();
        change(box(m, frame));
    }

    void use_measurer() { host.set_text_measurer(measurer); }

    // The handler lines since the last call, joined by "; ".
    std::string log() {
        const std::string lines = first("local s = table.concat(LOG, '; ') LOG = {} return s");
        return lines;
    }
};

}  // namespace quarnel_ui::script::testing
