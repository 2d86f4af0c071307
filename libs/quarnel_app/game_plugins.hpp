// The game's own feature plug-ins, added in one fixed order. The group only lists plug-ins; its two
// values go to the network layer (whether it starts its threads) and to the character screens (the
// state the client starts in).
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/app/plugin.hpp"
#include "engine/app/plugin_group.hpp"
#include "quarnel_app/session/char_select/state.hpp"

namespace quarnel_app::game_plugins {

struct GamePlugins {
    bool network = true;
    char_select::ClientState initial = char_select::ClientState::Login;
    engine::PluginGroupBuilder build() const;
};

// One member of the group: its name and how to make it (every member has its maker).
struct Member {
    std::string_view name;
    std::unique_ptr<engine::Plugin> (*make)(const GamePlugins&);
};
// The 121 members in the order they are added.
const std::vector<Member>& members();

}  // namespace quarnel_app::game_plugins
