/*
 * Maps a game object's numeric state to an animation id in two stages: a table picks the ideal
 * clip from the previous and the new state, then the fallback rules swap it for something a
 * particular model can show. Both stages work on plain values and keep nothing between calls, so
 * the caller has to remember the previous state and pass it in.
 */
#include "quarnel_app/game/go_anim/clips.hpp"

namespace quarnel_app::go_anim {

std::optional<StateClip> state_clip(std::optional<uint32_t> previous, uint32_t state) {
    using namespace anim;
    if (state >= 3) return std::nullopt;
    // Rows by previous state (absent and 3 or more share the first), columns by the new state. The
    // transition flag's lowest bit marks a transition: after state 1 it is the state with its lowest
    // bit flipped, after 0 and 2 the state itself, from nowhere 0.
    static constexpr uint16_t kIds[4][3] = {{kOpen, kClosed, kState2},
                                            {kOpen, kClosing, kState2},
                                            {kOpening, kClosed, kToState2},
                                            {kOpen, kFromState2, kState2}};
    // Shifts the previous state by one so that row 0 stays free for an unknown one: previous 1
    // gives row 2, where new state 0 picks kOpening with flag 0 ^ 1 = 1, a transition.
    const uint32_t row = previous && *previous < 3 ? *previous + 1 : 0;
    uint32_t flag = 0;
    if (row == 1 || row == 3) flag = state;
    else if (row == 2) flag = state ^ 1u;
    return StateClip{kIds[row][state], (flag & 1u) != 0};
}

bool has_anim(const Anims& anims, uint16_t id) {
    return id < anims.animation_lookup.size() && anims.animation_lookup[id] != 0xFFFF;
}

PlayedClip played_clip(const Anims& anims, uint16_t chosen) {
    using namespace anim;
    if (has_anim(anims, chosen)) return {chosen, false, false, false};
    const size_t n = anims.animation_lookup.size();
    const auto has = [&](uint16_t id) { return has_anim(anims, id); };
    const auto to = [](uint16_t id, bool frozen = false) { return PlayedClip{id, frozen, true, false}; };
    constexpr PlayedClip idle{kIdle, false, true, true};
    // A lookup of 149 entries that has 148 but marks 146 and 147 missing turns kClosed into clip
    // 148, frozen. The default case hands back the chosen id although the model lacks it, so check
    // the fallback flag before relying on the id.
    switch (chosen) {
        case kClosing:
            if (n <= kOpening || !has(kOpening)) return to(kClosed);
            return to(kClosing);
        case kClosed:
            if (n <= kClosing) return idle;
            if (has(kClosing)) return to(kClosed);
            if (n > kOpening && has(kOpening)) return to(kOpening, true);
            return idle;
        case kOpening:
            if (n <= kClosing) return to(kOpen);
            if (has(kClosing)) return to(kOpening);
            if (n < kState2) return to(kOpen);
            return to(has(kToState2) ? kToState2 : kOpen);
        case kOpen:
            if (n < kClosed) return to(kState2);
            if (n > kOpening && has(kOpening)) return to(kOpen);
            if (has(kClosing)) return to(kClosing, true);
            return to(kState2);
        default: return to(chosen);
    }
}

uint32_t go_state(std::optional<uint32_t> wire_state,
                  const quarnel_protocol::messages::update_object::fields::ObjectFields* store) {
    // A set value of 0 still wins here, because presence is tested and not the number.
    if (wire_state) return *wire_state;
    if (store)
        if (const auto s = store->gameobject_state()) return *s;
    return 0;
}

}  // namespace quarnel_app::go_anim
