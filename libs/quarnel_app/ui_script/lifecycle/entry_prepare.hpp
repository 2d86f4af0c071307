// The first step of every in-game interface build: the new interpreter given what the served game's
// scripts expect at load time (settings, realm, the player, key bindings, catalogues, screen size,
// text measurer), and the inputs the later stages need.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_app/character_identity.hpp"

namespace engine {
class World;
}
namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::ui_script::lifecycle {

struct EntryInputs {
    std::vector<std::string> roster_names;
    std::vector<std::pair<std::string, bool>> legacy_settings;  // (global name, on)
    std::optional<CharacterIdentity> identity;
    bool refuse_out_of_date = false;
    bool operator==(const EntryInputs&) const = default;
};

// Never fails: every missing resource or file has its fallback. The interpreter is out of the world.
EntryInputs entry_prepare(engine::World& world, quarnel_ui::script::UiScript& vm);

}  // namespace quarnel_app::ui_script::lifecycle
