/*
 * Resets the plate switches at world entry and carries two older settings into Lua globals in two
 * steps: first they are taken out of the settings store as a list of global name and flag, then
 * one assignment per entry runs in the script host. The first step retires what it finds, so its
 * list has to reach the second.
 */
#include "quarnel_app/game/vplates/legacy.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/game/vplates.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::vplates {

namespace {

// (old setting, interface global), in carrying order.
constexpr std::array<std::pair<std::string_view, std::string_view>, 2> kLegacy{{
    {"nameplateShowEnemies", "NAMEPLATES_ON"},
    {"nameplateShowFriends", "FRIENDNAMEPLATES_ON"},
}};

// Accepts ASCII letters, digits and underscores with no leading digit: "A_1" passes, while "1A",
// "A=1" and the empty name fail.
bool plain_name(std::string_view name) {
    const auto letter = [](char c) { return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // The empty check must come first, because front() on an empty view is undefined.
    return !name.empty() && letter(name.front()) &&
           std::ranges::all_of(name, [&](char c) { return letter(c) || digit(c); });
}

}  // namespace

void clear_at_world_entry(engine::World& world) {
    // Taken and thrown away, so that a write queued earlier cannot switch plates back on after the
    // reset below.
    if (auto* vm = ui_script::installed_vm(world)) (void)vm->take_nameplate_bit_writes();
    if (auto* mode = world.res_mut<VPlateMode>()) *mode = VPlateMode{};
}

LegacySettings take_legacy_settings(cvars::Cvars& store) {
    LegacySettings out;
    // A setting that is not found adds no entry, so its global is left untouched rather than set
    // to false.
    for (const auto& [setting, global] : kLegacy)
        if (auto value = store.retire_file_entry(setting)) out.emplace_back(std::string(global), cvars::trim(*value) == "1");
    return out;
}

void seat_legacy_settings(quarnel_ui::script::UiScript& host, const LegacySettings& settings) {
    for (const auto& [name, on] : settings) {
        // Only a plain name becomes a global: the assignment is Lua text, and nothing else may get into it.
        if (!plain_name(name)) {
            engine::log::warn("nameplates: carrying {} over: not a plain global name", name);
            continue;
        }
        if (auto set = host.run(fmt::format("{} = {}", name, on ? "true" : "false")); !set)
            engine::log::warn("nameplates: carrying {} over: {}", name, set.error().message);
    }
}

}  // namespace quarnel_app::vplates
