// The first step of every in-game interface build: the new interpreter given what the served game's
// scripts expect at load time (settings, realm, the player, key bindings, catalogues, screen size,
// text measurer), and the inputs the later stages need.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quarnel_app/session/character_identity.hpp"
#include "quarnel_app/session/ui_script_host.hpp"

namespace engine {
class World;
}
namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::cvars {
struct Cvars;
}

namespace quarnel_app::ui_script::lifecycle {

struct EntryInputs {
    std::vector<std::string> roster_names;
    std::vector<std::pair<std::string, bool>> legacy_settings;  // (global name, on)
    std::optional<CharacterIdentity> identity;
    bool refuse_out_of_date = false;
    bool operator==(const EntryInputs&) const = default;
};

// A race's or class's displayed name and file token ("Night Elf", "NightElf").
struct NamePair {
    std::string_view shown;
    std::string_view token;
    bool operator==(const NamePair&) const = default;
};
// By the served game's race and class numbers; none for a number without an entry.
std::optional<NamePair> race_names(uint8_t race);
std::optional<NamePair> class_names(uint8_t class_id);
// "Alliance" or "Horde"; none for an unknown race.
std::optional<std::string_view> faction_group(uint8_t race);
// The interface's sex code: 2 for the served game's sex 0, 3 for sex 1, 0 for anything else.
uint8_t sex_code(uint8_t sex);

// Whether addons whose table of contents names another interface version are refused: yes unless
// "checkAddonVersion" is registered and its trimmed value reads as a number equal to 0.
bool refuses_out_of_date(const cvars::Cvars* cvars);

// Never fails: every missing resource or file has its fallback. The interpreter is out of the world.
EntryInputs entry_prepare(engine::World& world, quarnel_ui::script::UiScript& vm);

}  // namespace quarnel_app::ui_script::lifecycle
