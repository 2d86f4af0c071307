// Emotes: which text emote a slash command names, which emote it plays, an emote's animation,
// flags, special procedure and event sound, the voice of a text emote per race and sex, the chat
// gestures; and the chat sentences of text emotes for the viewer's situation.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/core/error.hpp"
#include "quarnel_formats/dbc.hpp"

namespace quarnel_formats::chain {
class Chain;
}

namespace quarnel_formats::emotes {

enum class Gesture : uint8_t { Talk, Question, Exclamation, Shout, Laugh };

class EmoteSoundCatalog {
public:
    [[nodiscard]] std::optional<uint32_t> text_id(std::string_view token) const;
    [[nodiscard]] std::optional<uint32_t> text_emote(uint32_t text_emote_id) const;
    [[nodiscard]] std::optional<uint32_t> voice(uint32_t text_emote_id, uint32_t race, uint32_t sex) const;
    [[nodiscard]] std::optional<uint32_t> event_sound(uint32_t emote_id) const;
    [[nodiscard]] std::optional<uint32_t> anim(uint32_t emote_id) const;
    [[nodiscard]] std::optional<uint32_t> state_anim(uint32_t emote_id) const;
    [[nodiscard]] std::optional<uint32_t> emote_flags(uint32_t emote_id) const;
    [[nodiscard]] std::optional<uint32_t> spec_proc(uint32_t emote_id) const;
    // The stand state an emote with special procedure 1 sets.
    [[nodiscard]] std::optional<uint32_t> posture_state(uint32_t emote_id) const;
    [[nodiscard]] std::optional<uint32_t> gesture(Gesture g) const { return gestures[static_cast<size_t>(g)]; }
    [[nodiscard]] EmoteSoundCatalog with_row(uint32_t emote_id, uint32_t animation, uint32_t flags) const;

    std::array<std::optional<uint32_t>, 5> gestures;
    std::unordered_map<std::string, uint32_t> text_ids;
    std::unordered_map<uint32_t, uint32_t> text_emotes;
    std::map<std::tuple<uint32_t, uint32_t, uint32_t>, uint32_t> voices;  // (text emote, race, sex)
    std::unordered_map<uint32_t, uint32_t> event_sounds, animations, flags, special_procs, special_params;

};

engine::Result<EmoteSoundCatalog> load_emote_sound_catalog(const chain::Chain& chain);

}  // namespace quarnel_formats::emotes

namespace quarnel_formats::emote_text {

struct EmoteTextRequest {
    std::string sender_name;
    std::string target_name;  // empty: no target
    std::string player_name;
    bool from_player = false;
    bool female = false;
};

// Each "%s" in turn replaced by the next text; extra "%s" stay, extra texts are ignored.
std::string fill(std::string_view templ, const std::vector<std::string_view>& texts);

class EmoteTextCatalog {
public:
    [[nodiscard]] std::optional<std::string> compose(uint32_t text_emote_id, const EmoteTextRequest& request,
                                                     size_t locale) const;
    std::unordered_map<uint32_t, std::array<uint32_t, 16>> variants;
    std::unordered_map<uint32_t, std::array<std::optional<std::string>, 8>> texts;
};

engine::Result<EmoteTextCatalog> load_emote_text_catalog(const chain::Chain& chain);

}  // namespace quarnel_formats::emote_text
