// The tabard designer's records: a design is the guild emblem record of the character-texture
// code (five values, -1 for a part never designed), so the game side dresses its preview with
// the design as it stands; what the game side tells the designer; and the designer's requests.
#pragma once

#include <optional>
#include <variant>

#include "quarnel_formats/characters/sections.hpp"

namespace quarnel_ui::script::tabard {

// emblem_style (170 options), emblem_color (17), border_style (6), border_color (17),
// background_color (51), in this order.
using EmblemDesign = quarnel_formats::characters::sections::GuildEmblem;

// What the game side tells the designer, stored whole.
struct TabardHost {
    std::optional<EmblemDesign> guild_emblem{};  // none when the player is in no guild
    bool save_pending = false;                   // a save was sent and not yet answered
    bool operator==(const TabardHost&) const = default;
};

// One request of the designer.
struct TabardIntent {
    struct Save {  // buy this design and save it as the guild's emblem
        EmblemDesign design{};
        bool operator==(const Save&) const = default;
    };
    struct Close {
        bool operator==(const Close&) const = default;
    };
    std::variant<Save, Close> intent;
    bool operator==(const TabardIntent&) const = default;
};

}  // namespace quarnel_ui::script::tabard
