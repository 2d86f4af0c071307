// The addon pass of an interface build: every discovered addon handed to the script host with its
// enabled state for the character, then every enabled addon that is not load-on-demand loaded after
// its dependencies (files, key bindings, saved variables, "ADDON_LOADED").
#pragma once

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_app/character_identity.hpp"
#include "quarnel_app/ui_script/addons/addon.hpp"

namespace quarnel_app::ui_script::addons {

// The client's interface version.
inline constexpr uint32_t kClientInterfaceVersion = 11200;

// One load pass.
struct Walk {
    std::vector<std::string> stack;
    std::vector<std::string> problems;
    std::set<std::string> loaded;
    std::set<std::string> failed;
    std::set<std::string> disabled;  // ASCII-lower-cased
    bool refuse_out_of_date = false;

    // Loads the named addon after its dependencies; true when it is not loaded (missing, refused or
    // failed), false when it is loaded now or was before.
    bool load(quarnel_ui::script::UiScript& host, const std::vector<Addon>& all, std::string_view name);
};

// The whole addon pass; every problem text in order (each already logged and reported).
std::vector<std::string> load_third_party(quarnel_ui::script::UiScript& host,
                                          const std::optional<CharacterIdentity>& identity,
                                          std::vector<std::string> character_names, bool refuse_out_of_date);

}  // namespace quarnel_app::ui_script::addons
