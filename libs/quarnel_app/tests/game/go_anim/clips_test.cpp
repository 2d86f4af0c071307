// The clip a game object's state asks for, by previous and new state, and what a model that lacks
// it plays instead.
#include <gtest/gtest.h>

#include <initializer_list>

#include "quarnel_app/game/go_anim/clips.hpp"

namespace go_anim_clips_test {
namespace {

using namespace quarnel_app::go_anim;

// A clip is either steady, given by the new state alone (149 for 0, 147 for 1, 151 for 2), or a
// transition: 146 for 0 to 1, 148 for 1 to 0, 150 for 1 to 2, 152 for 2 to 1. Moves between 0 and
// 2 have no transition and get the new state's steady clip, as does an unknown previous state such
// as 7. An unknown new state gives no clip.
TEST(GoAnimClips, StateTableByPreviousAndNewState) {
    struct Case {
        std::optional<uint32_t> previous;
        uint32_t state;
        std::optional<StateClip> clip;
    };
    const Case cases[] = {
        {std::nullopt, 0, StateClip{149, false}}, {std::nullopt, 1, StateClip{147, false}},
        {std::nullopt, 2, StateClip{151, false}}, {7, 1, StateClip{147, false}},
        {0, 0, StateClip{149, false}},            {0, 1, StateClip{146, true}},
        {0, 2, StateClip{151, false}},            {1, 0, StateClip{148, true}},
        {1, 1, StateClip{147, false}},            {1, 2, StateClip{150, true}},
        {2, 0, StateClip{149, false}},            {2, 1, StateClip{152, true}},
        {2, 2, StateClip{151, false}},            {1, 3, std::nullopt},
        {std::nullopt, 0xFFFFFFFFu, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(state_clip(c.previous, c.state), c.clip) << c.previous.value_or(99) << " -> " << c.state;
}

// A lookup table of `length` entries in which only `ids` are present.
Anims model(size_t length, std::initializer_list<uint16_t> ids) {
    Anims a;
    // 0xFFFF marks an absent entry, so sequence 0 counts as present: model(150, {147}) holds 0 at
    // index 147 and 0xFFFF at the other 149.
    a.animation_lookup.assign(length, 0xFFFF);
    uint16_t seq = 0;
    // at() throws for an id at or past `length`, so a row that lists an id its table can't hold
    // fails loudly.
    for (uint16_t id : ids) a.animation_lookup.at(id) = seq++;
    return a;
}

// An id is missing both when it lies past the end of the table and when its entry is 0xFFFF, so
// the rows vary length and contents separately. The fallback's own presence isn't required:
// model(151, {}) answers 148 with 149, which it lacks too.
TEST(GoAnimClips, FallbacksFollowTheModelsLookup) {
    struct Case {
        const char* what;
        Anims anims;
        uint16_t chosen;
        PlayedClip played;
    };
    // Expected only for clip 147 when neither 146 nor 148 is there to stand in; the last flag is
    // set in no other row.
    const PlayedClip idle{0, false, true, true};
    const Case cases[] = {
        {"a model with the clip plays it", model(150, {147}), 147, {147, false, false, false}},
        {"an id past the lookup is missing", model(147, {}), 149, {151, false, true, false}},
        {"closing, short lookup", model(148, {147}), 146, {147, false, true, false}},
        {"closing without opening", model(150, {147}), 146, {147, false, true, false}},
        {"closing with opening keeps closing", model(150, {148}), 146, {146, false, true, false}},
        {"closed, short lookup", model(146, {}), 147, idle},
        {"closed with closing keeps closed", model(150, {146}), 147, {147, false, true, false}},
        {"closed shows the opening's first frame", model(149, {148}), 147, {148, true, true, false}},
        {"closed with nothing", model(150, {149}), 147, idle},
        {"opening, short lookup", model(146, {}), 148, {149, false, true, false}},
        {"opening with closing keeps opening", model(150, {146}), 148, {148, false, true, false}},
        {"opening, lookup below 151", model(150, {}), 148, {149, false, true, false}},
        {"opening takes the state 2 transition", model(151, {150}), 148, {150, false, true, false}},
        {"opening, else open", model(151, {}), 148, {149, false, true, false}},
        {"open, short lookup", model(146, {}), 149, {151, false, true, false}},
        {"open with opening keeps open", model(149, {148}), 149, {149, false, true, false}},
        {"open shows the closing's first frame", model(148, {146}), 149, {146, true, true, false}},
        {"open with nothing", model(150, {}), 149, {151, false, true, false}},
        {"no fallback row keeps the id", model(150, {}), 152, {152, false, true, false}},
    };
    for (const Case& c : cases) EXPECT_EQ(played_clip(c.anims, c.chosen), c.played) << c.what;
}

TEST(GoAnimClips, StateSeenByTheRestOfTheProgram) {
    quarnel_protocol::messages::update_object::fields::ObjectFields fields;
    EXPECT_EQ(go_state(std::nullopt, nullptr), 0u);
    EXPECT_EQ(go_state(std::nullopt, &fields), 0u) << "a store without the state field";
    fields.insert(14, 1);
    EXPECT_EQ(go_state(std::nullopt, &fields), 1u);
    // A local state of 0 still beats the field's 1, so presence decides, not a non-zero value.
    EXPECT_EQ(go_state(0, &fields), 0u) << "the local lid state wins";
}

}  // namespace
}  // namespace go_anim_clips_test
