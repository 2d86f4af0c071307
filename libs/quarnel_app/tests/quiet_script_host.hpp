// A script host that answers every call with nothing and keeps no bindings: a test derives from it
// and overrides only the calls it watches.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quarnel_app/ui_script_host.hpp"

namespace quarnel_app_test {

struct QuietScriptHost : quarnel_app::UiScript {
    std::vector<quarnel_app::BindingPair> binding_keys() const override { return {}; }
    std::vector<quarnel_app::BindingPair> default_bindings() const override { return {}; }
    std::expected<bool, std::string> execute_binding(std::string_view, bool) override { return false; }
    std::vector<quarnel_app::BindingRow> keybind_snapshot() const override { return {}; }
    uint64_t keybinds_generation() const override { return 0; }
    void load_binding_set(int) override {}
    void seed_binding_set(int, std::optional<std::vector<quarnel_app::BindingPair>>) override {}
    std::vector<quarnel_app::VerbRecord> take_binding_input() override { return {}; }
    std::vector<int> take_keybind_requests() override { return {}; }
    uint32_t take_screenshot_asks() override { return 0; }
    void fire_event(std::string_view) override {}
};

}  // namespace quarnel_app_test
