// A script host that writes down every minimap call it receives, one line each, and answers the
// minimap's questions from fields a test sets.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "quarnel_app/tests/game/quiet_script_host.hpp"

namespace quarnel_app_test {

// Overrides the script host's minimap calls so that they leave formatted lines in one log, in
// order of arrival, while the two const queries only return the stored fields and log nothing. A
// test sets the fields, runs a step, then compares what take() returns. Ping offsets and
// "MINIMAP_PING" arguments are also kept as typed values, because the "ping" line carries no
// coordinates.
struct MinimapRecordingHost : QuietScriptHost {
    std::vector<std::string> calls;
    // The offsets of every ping pushed, and the arguments of every "MINIMAP_PING".
    std::vector<std::pair<float, float>> pings;
    std::vector<std::vector<quarnel_app::UiEventArg>> ping_events;
    std::optional<std::string> mask;
    uint64_t widgets = 0;

    // Moves the log out and leaves an empty one, so the next call returns only newer lines. The
    // two ping vectors are not touched and keep growing.
    std::vector<std::string> take() { return std::exchange(calls, {}); }

    void fire_event(std::string_view name) override { calls.push_back(fmt::format("event {}", name)); }
    void fire_event_with(std::string_view name, std::vector<quarnel_app::UiEventArg> args) override {
        // Copied before the arguments are flattened into text, so a test can still compare their
        // types and exact values.
        if (name == "MINIMAP_PING") ping_events.push_back(args);
        std::string line = fmt::format("event {}", name);
        for (const auto& a : args)
            std::visit([&](const auto& v) { line += fmt::format(" {}", v); }, a);
        calls.push_back(line);
    }
    // Only the minute is padded: hour 9 and minute 5 give "time 9:05".
    void set_game_time(uint32_t hour, uint32_t minute) override { calls.push_back(fmt::format("time {}:{:02}", hour, minute)); }
    void set_minimap_player_facing(float radians) override { calls.push_back(fmt::format("facing {:.4f}", radians)); }
    void set_minimap_inside(bool inside) override { calls.push_back(fmt::format("inside {}", inside)); }
    uint64_t minimap_widgets_created() const override { return widgets; }
    std::optional<std::string> minimap_mask_texture() const override { return mask; }
    void set_minimap_ping(float x, float y) override {
        pings.emplace_back(x, y);
        calls.push_back("ping");
    }
    void minimap_tooltip(std::string_view text, float x, float y, bool other_floor) override {
        calls.push_back(fmt::format("tooltip {} {} {} {}", text, x, y, other_floor));
    }
    void world_tooltip_move(float x, float y) override { calls.push_back(fmt::format("move {} {}", x, y)); }
    void world_tooltip_fade() override { calls.push_back("fade"); }
};

}  // namespace quarnel_app_test
