// Text emotes from chat (an emote word or the interface's DoEmote): whether the player may perform
// the emote now, what it shows on the player's own character at once (weapons away, a stand state
// or an animation) and which target the text emote is sent with.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quarnel_formats::emotes {
class EmoteSoundCatalog;
}

namespace quarnel_app::ui_chat::emotes {

// Unit flag: the unit may not emote.
inline constexpr uint32_t kUnitFlagNoEmote = 0x01000000;
// Unit flags that let an emote through while moving.
inline constexpr uint32_t kUnitFlagsMovingEmote = 0x00C00004;
// Emotes flags.
inline constexpr uint32_t kEmoteOnlyStanding = 0x1;
inline constexpr uint32_t kEmoteNotSwimming = 0x80;
inline constexpr uint32_t kEmoteWhileDead = 0x200;
inline constexpr uint32_t kEmoteNever = 0x400;
inline constexpr uint32_t kEmoteNotMoving = 0x4000;

// The player's state an emote reads; without a local player everything is zero.
struct EmoteBody {
    uint32_t movement_flags = 0;
    uint8_t movement_kind = 0;  // the stand state: 3 asleep, 7 dead
    float speed = 0;
    // A further movement state byte. The player's movement state carries none, so it stays 0 and
    // a turn (off water and hover) keeps an emote's animation back.
    uint8_t movement_extra = 0;
    std::optional<uint32_t> unit_flags;  // none without the player's replicated fields
    bool dead = false;
    bool channelling = false;
    bool engaged = false;     // in melee auto-attack
    bool loot_kneel = false;  // kneeling at a loot window
};

// The emote rows behind one EmotesText id; `tables` false when no emote tables are loaded.
struct EmoteRows {
    bool tables = false;
    std::optional<uint32_t> emote;
    std::optional<uint32_t> stand_state;  // a state emote's posture
    std::optional<uint32_t> flags;
    std::optional<uint32_t> anim;
};
EmoteRows emote_rows(const quarnel_formats::emotes::EmoteSoundCatalog* catalog, uint32_t text_id);

struct EmotePlan {
    enum class Verdict : uint8_t { Perform, RefusedMoving, Suppressed };
    Verdict verdict = Verdict::Perform;
    bool eligible = true;
    bool awake_or_posture = true;
    std::optional<uint8_t> stand_state;  // a stand-state request instead of an animation
    std::optional<uint16_t> anim;        // the animation to play, when its conditions hold
    bool operator==(const EmotePlan&) const = default;
};

// The eligibility, refusal and local effects of one emote.
EmotePlan plan_emote(const EmoteRows& rows, const EmoteBody& body);

// Whether the animation of a non-posture emote plays now.
bool anim_plays(const EmoteBody& body);

// The target GUID the text emote is sent with. `named`: the GUID a typed target name found (none:
// nobody); a name beginning with "%" counts as no name. The player itself is never the target.
uint64_t emote_target(const std::optional<std::string>& name, std::optional<uint64_t> named,
                      std::optional<uint64_t> selection, uint64_t self_guid);

}  // namespace quarnel_app::ui_chat::emotes
