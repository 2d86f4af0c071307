// A host with the frame object system and the pointer functions, frames placed by a small Lua
// helper, and a handler log: every handler a test sets appends "<frame> <handler> <args>" to it.
#pragma once

#include <gtest/gtest.h>
#include <lua.hpp>

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/host/install_table.hpp"
#include "quarnel_ui/script/lua50.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/pointer/pointer.hpp"
#include "quarnel_ui/script/stdlib.hpp"
#include "object_fixture.hpp"

namespace quarnel_ui::script::testing {

inline std::span<const host::InstallStep> pointer_host_steps() {
    static const std::array<host::InstallStep, 6> steps{{
        {"stdlib::sandbox", &stdlib::sandbox},
        {"lua50::install", &lua50::install},
        {"stdlib::install", static_cast<Step (*)(lua_State*)>(&stdlib::install)},
        {"object::install", &object::install},
        {"pointer::install", &pointer::install},
        {"empty kind tables", &empty_kind_tables},
    }};
    return steps;
}

// `box(name, kind, left, bottom, width, height [, parent])` makes a shown, mouse-enabled frame at
// that place; `logs(frame, handler...)` sets handlers that write to LOG, each entry ended by ";".
inline constexpr std::string_view pointer_prelude = R"lua(
LOG = ""
function box(name, kind, left, bottom, width, height, parent)
    local f = CreateFrame(kind or "Frame", name, parent)
    f:SetWidth(width)
    f:SetHeight(height)
    f:SetPoint("BOTTOMLEFT", nil, "BOTTOMLEFT", left, bottom)
    f:EnableMouse(true)
    return f
end
function logs(f, ...)
    for i = 1, arg.n do
        local handler = arg[i]
        f:SetScript(handler, function()
            local line = this:GetName() .. " " .. handler
            if arg1 ~= nil then line = line .. " " .. tostring(arg1) end
            if arg2 ~= nil then line = line .. " " .. tostring(arg2) end
            if arg3 ~= nil then line = line .. " " .. tostring(arg3) end
            LOG = LOG .. line .. ";"
        end)
    end
end
)lua";

struct PointerHost : ObjectHost {
    PointerHost() : ObjectHost(make_pointer_host()) {
        const std::string prelude(pointer_prelude);
        EXPECT_EQ(all(prelude), "");
    }

    static UiScript make_pointer_host() {
        auto built = UiScript::create_with_steps(pointer_host_steps());
        if (!built) ADD_FAILURE() << "pointer host: " << built.error().message;
        return std::move(built.value());
    }

    // Runs the setup code and lays the frames out.
    void setup(std::string_view code) {
        EXPECT_EQ(all(code), "");
        host.resolve();
    }

    // The log since the last take.
    std::string take_log() {
        const std::string log = first("return LOG");
        EXPECT_EQ(all("LOG = ''"), "");
        return log;
    }

    void click(float x, float y, const char* button = "LeftButton") {
        host.mouse_button(x, y, button, true);
        host.mouse_button(x, y, button, false);
    }
};

}  // namespace quarnel_ui::script::testing
