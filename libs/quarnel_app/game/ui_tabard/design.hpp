// The tabard designer's current design, which the local player's tabard shows while it is edited.
#pragma once

#include <optional>

#include "quarnel_formats/characters/sections.hpp"

namespace quarnel_app::ui_tabard {

struct TabardDesign {
    std::optional<quarnel_formats::characters::sections::GuildEmblem> design;
};

}  // namespace quarnel_app::ui_tabard
