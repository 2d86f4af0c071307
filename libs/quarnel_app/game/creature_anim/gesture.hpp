// Talk gestures: a unit that speaks in say, party or yell chat acts it out (talk, question,
// exclamation, shout, laugh). The chat feed picks the gesture of each line and queues it for the
// speaker; every frame the queue becomes one-shot emote requests for the units that may play them.
// The animation gate here is shared with the emote animations of the server's emote messages.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/game/creature_anim/types.hpp"
#include "quarnel_app/session/net/motion/remote.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/sound/emote.hpp"
#include "quarnel_formats/emotes.hpp"

namespace quarnel_app::creature_anim::gesture {

using quarnel_formats::emotes::Gesture;

// "Talk", "Question", "Exclamation", "Shout", "Laugh".
std::string_view gesture_name(Gesture g);

// What gesture selection reads of the interface's script state: the global of that name when it
// holds a string, none when it is missing or holds anything else. The chat feed wraps the
// interface's script host in one.
class GlobalStrings {
public:
    virtual ~GlobalStrings() = default;
    [[nodiscard]] virtual std::optional<std::string> string_global(std::string_view name) const = 0;
};

// The chat types that can gesture.
inline constexpr uint8_t kChatSay = 0, kChatParty = 1, kChatYell = 5;

// The gesture of one received chat line, or none. Whole-message laugh words ("LAUGH_WORD1",
// "LAUGH_WORD2", … up to the first missing or empty one) win over the line's own shape.
std::optional<Gesture> select_gesture(uint8_t chat_type, std::string_view text, const GlobalStrings& globals);

// Gestures waiting for their speakers' units; the chat feed fills it, `drive_gestures` empties it
// every frame.
struct GestureQueue {
    std::vector<std::pair<uint64_t, Gesture>> pending;
    // GUID 0 names nobody and is ignored.
    void push(uint64_t speaker, Gesture g) {
        if (speaker != 0) pending.emplace_back(speaker, g);
    }
};

// ---- the animation gate ------------------------------------------------------------------------

inline constexpr uint32_t kSwimmingFlag = 0x200000;
inline constexpr uint32_t kUnitFlagBusy = 0x800;
inline constexpr uint8_t kStandSleep = 3;
// Emote animations an engaged unit may still play.
inline constexpr uint16_t kCombatSafeAnims[] = {192, 200};

// What the gate sees of a unit; a unit the query does not hold passes as free.
struct GateUnit {
    const quarnel_app::net::ObjectStore* store = nullptr;
    const MovementState* movement = nullptr;
    const quarnel_app::net::motion::remote::RemoteMotion* remote = nullptr;
    bool engaged = false;
};
using GateQuery = engine::Query<engine::Opt<const quarnel_app::net::ObjectStore>, engine::Opt<const MovementState>,
                                engine::Opt<const quarnel_app::net::motion::remote::RemoteMotion>, engine::Opt<const Engaged>>;

// Whether animation `anim` may start on the unit: not swimming, not asleep, not channelling, and,
// unless the animation is one of kCombatSafeAnims, free (not engaged, unit flag 0x800 clear).
bool anim_allowed(uint16_t anim, const GateUnit& unit);
// The unit as the gate sees it; none when the query does not hold the entity.
std::optional<GateUnit> gate_unit(GateQuery& units, engine::Entity e);

// ---- the system --------------------------------------------------------------------------------

void drive_gestures(engine::ResMut<GestureQueue> queue, engine::MessageWriter<EmoteAnim> emotes,
                    engine::ResMut<PlaySeq> seq, engine::Option<engine::Res<quarnel_app::net::GuidIndex>> index,
                    engine::Option<engine::Res<sound::emote::EmoteSounds>> emote_sounds, GateQuery units);

}  // namespace quarnel_app::creature_anim::gesture
