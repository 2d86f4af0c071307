// The emote table as a resource: the emote catalog (Emotes, EmotesText and EmotesTextSound) with the
// queries the animation driver, the display facing, the chat commands and the animation-event sounds
// use. Loaded by the sound floor's emote plug-in; it lives here so that the session's display facing
// can read an emote's flags.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "quarnel_formats/emotes.hpp"

namespace quarnel_app::sound::emote {

// Inserted only when the tables loaded; every reader takes it as optional.
struct EmoteSounds {
    quarnel_formats::emotes::EmoteSoundCatalog catalog;

    // The animation an emote state plays.
    [[nodiscard]] std::optional<uint32_t> state_anim(uint32_t emote) const { return catalog.state_anim(emote); }
    [[nodiscard]] std::optional<uint32_t> emote_flags(uint32_t emote) const { return catalog.emote_flags(emote); }
    // The emote's event sound, only for an emote whose special procedure is 2 (its state's sound).
    [[nodiscard]] std::optional<uint32_t> state_event_sound(uint32_t emote) const {
        if (catalog.spec_proc(emote) != 2u) return std::nullopt;
        return catalog.event_sound(emote);
    }
    // The text emote a slash-command token names.
    [[nodiscard]] std::optional<uint32_t> text_id(std::string_view token) const { return catalog.text_id(token); }
};

}  // namespace quarnel_app::sound::emote
