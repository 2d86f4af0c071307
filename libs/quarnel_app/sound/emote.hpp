// The emote tables as the game sounds keep them: Emotes, EmotesText and EmotesTextSound in one
// catalog, and the emote each chat gesture plays. Inserted only when the tables loaded; every
// reader takes it as optional.
#pragma once

#include <cstdint>
#include <optional>

#include "quarnel_formats/emotes.hpp"

namespace quarnel_app::sound::emote {

struct EmoteSounds {
    quarnel_formats::emotes::EmoteSoundCatalog catalog;

    const quarnel_formats::emotes::EmoteSoundCatalog& operator*() const { return catalog; }
    const quarnel_formats::emotes::EmoteSoundCatalog* operator->() const { return &catalog; }
    // The emote a chat gesture plays, from the gesture flags of the emote rows.
    [[nodiscard]] std::optional<uint32_t> gesture_emote(quarnel_formats::emotes::Gesture g) const {
        return catalog.gesture(g);
    }
};

}  // namespace quarnel_app::sound::emote
