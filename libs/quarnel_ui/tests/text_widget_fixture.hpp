// A host with the frame object system and the message frame method tables, for the snippet
// tables of the font string and message frame methods. The tick's row counter answers a number of
// rows the test sets (and is put back afterwards).
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <span>

#include "object_fixture.hpp"
#include "quarnel_ui/script/messageframe.hpp"
#include "quarnel_ui/script/tick.hpp"

namespace quarnel_ui::script::testing {

inline std::span<const host::InstallStep> text_widget_steps() {
    static const std::array<host::InstallStep, 5> steps{{
        {"stdlib::sandbox", &stdlib::sandbox},
        {"lua50::install", &lua50::install},
        {"stdlib::install", static_cast<Step (*)(lua_State*)>(&stdlib::install)},
        {"object::install", &object::install},
        {"messageframe::install", &messageframe::install},
    }};
    return steps;
}

inline uint32_t& text_widget_rows() {
    static uint32_t rows = 0;
    return rows;
}

inline uint32_t text_widget_row_counter(const model::Model&, widget::FrameHandle) { return text_widget_rows(); }

struct TextWidgetHost : ObjectHost {
    decltype(tick::TickSteps::message_viewport_rows) saved = tick::tick_steps().message_viewport_rows;

    TextWidgetHost() : ObjectHost(make_text_host()) {
        text_widget_rows() = 0;
        tick::tick_steps().message_viewport_rows = &text_widget_row_counter;
    }
    ~TextWidgetHost() { tick::tick_steps().message_viewport_rows = saved; }

    static UiScript make_text_host() {
        auto built = UiScript::create_with_steps(text_widget_steps());
        if (!built) ADD_FAILURE() << "text widget host: " << built.error().message;
        return std::move(built.value());
    }
};

}  // namespace quarnel_ui::script::testing
