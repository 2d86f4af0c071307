// A host with frames, the pointer, the button methods and the plate verbs, a sized "WorldFrame"
// covering the screen, and helpers that build plate states and read a plate's records.
#pragma once

#include <gtest/gtest.h>
#include <lua.hpp>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/host/install_table.hpp"
#include "quarnel_ui/script/lua50.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/nameplate/nameplate.hpp"
#include "quarnel_ui/script/nameplate/state.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/pointer/pointer.hpp"
#include "quarnel_ui/script/stdlib.hpp"
#include "../pointer_fixture.hpp"

namespace quarnel_ui::script::testing {

// The returned span views a function-local static, so it stays valid after the call. The cast
// picks the overload of stdlib::install that takes only a lua_State*.
inline std::span<const host::InstallStep> plate_host_steps() {
    static const std::array<host::InstallStep, 6> steps{{
        {"stdlib::sandbox", &stdlib::sandbox},
        {"lua50::install", &lua50::install},
        {"stdlib::install", static_cast<Step (*)(lua_State*)>(&stdlib::install)},
        {"object::install", &object::install},
        {"pointer::install", &pointer::install},
        {"nameplate::install_verbs", &nameplate::install_verbs},
    }};
    return steps;
}

inline nameplate::PlateMetrics plate_test_metrics() {
    // The bar leaves the same margin on both sides: 4 + 92 + 4 = 100. Designated initializers must
    // keep the order in which PlateMetrics declares its fields.
    return nameplate::PlateMetrics{.plate_width = 100,
                                   .plate_height = 20,
                                   .bar_x = 4,
                                   .bar_y = 3,
                                   .bar_width = 92,
                                   .bar_height = 6,
                                   .corner_inset_x = 8,
                                   .corner_offset_y = 7,
                                   .skull_size = 10,
                                   .raid_icon_size = 16,
                                   .name_height = 12,
                                   .level_height = 10,
                                   .shadow_offset = 1};
}

// A unit at (x, y) with a level, half its health and a red bar.
inline nameplate::PlateState plate_unit(uint64_t guid, float x = 200, float y = 300) {
    nameplate::PlateState unit;
    // The name follows the guid, so guid 7 gives "Unit 7" and units with different guids can be
    // told apart by name.
    unit.name = "Unit " + std::to_string(guid);
    unit.level = 60;
    unit.guid = guid;
    unit.x = x;
    unit.y = y;
    unit.health = 50;
    unit.health_max = 100;
    unit.bar_color = {1, 0, 0};
    unit.level_color = {1, 1, 0};
    return unit;
}

struct PlateHost : ObjectHost {
    // make_plate_host is static because it runs before the base, and with it the host, exists. The
    // body then has a working Lua state.
    PlateHost() : ObjectHost(make_plate_host()) {
        // A chunk that returns nothing gives "", while a failing one gives "error: ..." and so
        // fails the expectation.
        EXPECT_EQ(all(std::string(pointer_prelude)), "");
        EXPECT_EQ(all(R"(box("WorldFrame", nil, 0, 0, 1024, 768))"), "");
    }

    static UiScript make_plate_host() {
        auto built = UiScript::create_with_steps(plate_host_steps());
        // ADD_FAILURE only records the message. It is value() below that stops a failed build, by
        // throwing.
        if (!built) ADD_FAILURE() << "plate host: " << built.error().message;
        return std::move(built.value());
    }

    std::string take_log() {
        // Reading and then emptying LOG makes each call return just the text gathered since the
        // previous one.
        const std::string log = first("return LOG");
        EXPECT_EQ(all("LOG = ''"), "");
        return log;
    }

    void click(float x, float y, const char* button = "LeftButton") {
        // Press and release share one point and one button, which makes the pair a click and not a
        // drag.
        host.mouse_button(x, y, button, true);
        host.mouse_button(x, y, button, false);
    }

    void sync(std::span<const nameplate::PlateState> units,
              const nameplate::PlateMetrics& metrics = plate_test_metrics()) {
        host.sync_nameplates(metrics, units);
    }
    void sync(std::initializer_list<nameplate::PlateState> units,
              const nameplate::PlateMetrics& metrics = plate_test_metrics()) {
        // The list's array lives until the end of the caller's full expression, so the span is
        // valid throughout the call.
        sync(std::span<const nameplate::PlateState>(units.begin(), units.size()), metrics);
    }

    // A copy of the plate's record (frames and regions by handle).
    nameplate::Plate plate(size_t index) {
        auto m = model();
        // EXPECT_LT does not stop the function; at() throws for an index out of range. The record
        // is returned by value, so it outlives the model access.
        EXPECT_LT(index, m->nameplates->plates.size());
        return m->nameplates->plates.at(index);
    }

    // Whether the plate frame's shown flag is set.
    bool shown(size_t index) {
        const widget::FrameHandle frame = plate(index).frame;
        return model()->arena.frame(frame)->shown;
    }

    // Makes the plate frame reachable from Lua as the global `name`.
    void expose(size_t index, const char* name) {
        const widget::FrameHandle frame = plate(index).frame;
        // The model access is a temporary that ends with this statement, before frame_wrapper
        // works on the same host.
        const ids::ScriptId id = model()->frame_id(frame);
        lua_State* L = host.lua();
        // On success the wrapper is left on top of the stack, where lua_setglobal pops it. A
        // failure returns from this helper only, and the calling test goes on.
        ASSERT_TRUE(object::frame_wrapper(L, id).has_value());
        lua_setglobal(L, name);
    }
};

}  // namespace quarnel_ui::script::testing
