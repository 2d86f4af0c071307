// Which clip a game object's model shows for its state: the clip table by previous and new state,
// the model's availability test on its animation lookup and the fallbacks for models that lack the
// clip asked for. Pure rules over the model's animation facts.
#pragma once

#include <cstdint>
#include <optional>

#include "quarnel_assets/model/anims/anims.hpp"
#include "quarnel_protocol/messages/fields.hpp"

namespace quarnel_app::go_anim {

using Anims = quarnel_assets::model::anims::ModelAnimations;

// The animation ids of game-object clips.
// The object-state update field and the object type of game objects in field-change messages.
inline constexpr uint16_t kStateField = 14;
inline constexpr uint8_t kGameObjectType = 5;

namespace anim {
inline constexpr uint16_t kIdle = 0, kRedispatch = 145, kClosing = 146, kClosed = 147, kOpening = 148, kOpen = 149,
                          kToState2 = 150, kState2 = 151, kFromState2 = 152, kCustom0 = 153, kCustom3 = 156,
                          kDespawn = 157;
}  // namespace anim

// The clip a state asks for after the previous state: a transition plays once and gives way to
// the steady clip of the new state.
struct StateClip {
    uint16_t id = 0;
    bool transitional = false;
    bool operator==(const StateClip&) const = default;
};
// None for a state of 3 or more (carried, never animated).
std::optional<StateClip> state_clip(std::optional<uint32_t> previous, uint32_t state);

// The model has the id: inside its animation lookup and not marked missing there.
bool has_anim(const Anims& anims, uint16_t id);

// What is played for a chosen id: the id itself when the model has it, else its fallback. A frozen
// clip shows the first frame of the other transition (the closed pose is the start of the opening).
struct PlayedClip {
    uint16_t id = 0;
    bool frozen = false;
    bool fallback = false;  // the model lacks the chosen id
    bool idle = false;      // fell back to the idle animation
    bool operator==(const PlayedClip&) const = default;
};
PlayedClip played_clip(const Anims& anims, uint16_t chosen);

// A game object's state as the rest of the program sees it: the animation's local state when set,
// else the replicated state field, else 0.
uint32_t go_state(std::optional<uint32_t> wire_state,
                  const quarnel_protocol::messages::update_object::fields::ObjectFields* store);

}  // namespace quarnel_app::go_anim
