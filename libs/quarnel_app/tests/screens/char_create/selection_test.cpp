// The creation screen's rules without an application: the race's classes, keeping the selection
// valid, the look dials, the randomizer, the create request, the result texts and the model's turn.
#include "quarnel_app/screens/char_create/selection.hpp"

#include <gtest/gtest.h>

#include "quarnel_app/screens/char_create/input.hpp"
#include "quarnel_app/screens/glue_strings.hpp"
#include "quarnel_formats/characters/customization.hpp"

namespace quarnel_app::char_create {
namespace selection_test {
namespace {

// Race 1 takes 1, 2, 4; race 2 takes 3 and 7; race 3 is not listed. Race 1 has looks for both
// genders, the female one without facial hair; race 2 has none.
Catalog small_catalog() {
    // The ranges are keyed by race and gender, and the five counts stand in the order skin, face,
    // hair style, hair colour, facial hair. A count is the number of choices, so the highest valid
    // index is one less.
    Catalog c;
    c.combinations = {{1, 1}, {1, 2}, {1, 4}, {2, 3}, {2, 7}};
    c.dial_ranges[{1, 0}] = {3, 2, 2, 1, 2};
    c.dial_ranges[{1, 1}] = {2, 4, 1, 3, 0};
    return c;
}

// A catalog without the race and no catalog at all are different cases: the first gives an empty
// list, from which first_class falls back to 1, the second gives the fixed list. Missing looks
// count as one choice per dial, never as none.
TEST(CharCreateSelection, RaceClassesComeFromTheCatalogOrTheFixedList) {
    const Catalog c = small_catalog();
    EXPECT_EQ(race_classes(&c, 1), (std::vector<uint8_t>{1, 2, 4}));
    EXPECT_EQ(race_classes(&c, 3), (std::vector<uint8_t>{}));
    EXPECT_EQ(race_classes(nullptr, 3), (std::vector<uint8_t>{1, 2, 3, 4, 5, 7, 8, 9, 11}));
    EXPECT_EQ(first_class(&c, 2), 3);
    EXPECT_EQ(first_class(&c, 3), 1);
    EXPECT_EQ(look_counts(&c, 2, 0), (std::array<uint8_t, 5>{1, 1, 1, 1, 1}));
    EXPECT_EQ(look_counts(nullptr, 1, 0), (std::array<uint8_t, 5>{1, 1, 1, 1, 1}));
}

TEST(CharCreateSelection, ResetAndClampKeepTheSelectionValid) {
    const Catalog c = small_catalog();
    // Each field that reset() has to restore is first given a value it must not keep, including a
    // race whose classes do not contain 1.
    CreateSelection s;
    s.name_box.set_text("old");
    s.pending = 1;
    s.race = 2;
    s.look = {4, 4, 4, 4, 4};
    s.reset(&c);
    EXPECT_EQ(s.name_box.text, "");
    EXPECT_EQ(s.pending, 0);
    EXPECT_EQ(std::tie(s.race, s.gender, s.class_id), std::make_tuple(1, 0, 1));
    EXPECT_EQ(s.look, (std::array<uint8_t, 5>{}));

    struct Case {
        const Catalog* catalog;
        uint8_t race, gender, class_id;
        uint8_t want_class;
        std::array<uint8_t, 5> want_look;  // from a look of 9 each
    };
    // For race 1 and gender 0 the counts {3, 2, 2, 1, 2} turn a look of 9s into {2, 1, 1, 0, 1}.
    // For gender 1 the counts {2, 4, 1, 3, 0} give {1, 3, 0, 2, 0}, where the last count of 0 must
    // not wrap round to 255.
    const Case cases[] = {
        {&c, 1, 0, 4, 4, {2, 1, 1, 0, 1}},     // allowed class stays; indices drop to count - 1
        {&c, 1, 1, 3, 1, {1, 3, 0, 2, 0}},     // disallowed class: the race's first; a count of 0 gives 0
        {&c, 2, 0, 1, 3, {0, 0, 0, 0, 0}},     // no look entry: every index 0
        {&c, 3, 0, 2, 1, {0, 0, 0, 0, 0}},     // unlisted race: class 1
        {nullptr, 5, 1, 6, 6, {0, 0, 0, 0, 0}}, // no catalog: the class is not touched
    };
    for (const Case& k : cases) {
        CreateSelection t;
        t.race = k.race;
        t.gender = k.gender;
        t.class_id = k.class_id;
        t.look = {9, 9, 9, 9, 9};
        t.clamp(k.catalog);
        // The race and the gender are what the rest is fitted to, so clamp() leaves them alone
        // even when the catalog does not list the race.
        EXPECT_EQ(t.race, k.race);
        EXPECT_EQ(t.gender, k.gender);
        EXPECT_EQ(t.class_id, k.want_class) << int(k.race) << "/" << int(k.class_id);
        EXPECT_EQ(t.look, k.want_look) << int(k.race) << "/" << int(k.gender);
    }
}

TEST(CharCreateSelection, DialsWrapBothWays) {
    struct Case {
        uint8_t index;
        int step;
        uint8_t count, want;
    };
    // With 3 choices, a step down from 0 lands on 2 and a step up from 2 on 0. Counts of 1 and 0
    // both stay at 0, so an empty range must not lead to a division by zero.
    const Case cases[] = {
        {0, -1, 3, 2}, {2, 1, 3, 0}, {1, 1, 3, 2}, {0, -1, 1, 0}, {0, 1, 1, 0}, {0, 1, 0, 0}, {0, -1, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(step_dial(c.index, c.step, c.count), c.want) << int(c.index) << " " << c.step << " " << int(c.count);
}

TEST(CharCreateSelection, TheRandomizerAdvancesFiveTimesPerDrawAndStaysInRange) {
    // From 0 the shifts give 0, so the first value is the increment alone.
    EXPECT_EQ(next_random(0), 0x9E3779B97F4A7C15ULL);
    // random_look moves its state on through the reference. It draws once per dial even when the
    // count is 0, so the state after a look is five steps on whatever the counts are.
    uint64_t zero_counts = 0, expected = 0;
    EXPECT_EQ(random_look(zero_counts, {0, 0, 0, 0, 0}), (std::array<uint8_t, 5>{}));
    for (int i = 0; i < 5; ++i) expected = next_random(expected);
    EXPECT_EQ(zero_counts, expected);
    // A fresh run draws the same look; the draws keep below the counts and do not all repeat.
    uint64_t a = 0, b = 0;
    const std::array<uint8_t, 5> counts = {9, 7, 12, 10, 5};
    EXPECT_EQ(random_look(a, counts), random_look(b, counts));
    bool varied = false;
    // The state a has already given one look, so this is its second. The loop needs only one later
    // look to differ from it, as single repeats are allowed.
    std::array<uint8_t, 5> first = random_look(a, counts);
    for (int draw = 0; draw < 50; ++draw) {
        const auto look = random_look(a, counts);
        for (size_t i = 0; i < 5; ++i) EXPECT_LT(look[i], counts[i]);
        varied |= look != first;
    }
    EXPECT_TRUE(varied);
}

TEST(CharCreateSelection, TheRequestPutsTheClassBeforeTheGender) {
    // Race, class, gender and the five look values are chosen so that two swapped fields would
    // show. No catalog is passed, so the request copies the selection as it stands; clamping has
    // to come earlier.
    CreateSelection s;
    s.name_box.set_text("Brenna");
    s.race = 4;
    s.gender = 1;
    s.class_id = 11;
    s.look = {1, 2, 3, 4, 5};
    const net::CharRequest r = create_request(s);
    EXPECT_EQ(r.kind, net::CharRequest::Kind::Create);
    const auto& m = r.create;
    EXPECT_EQ(m.name, "Brenna");
    EXPECT_EQ(std::tie(m.race, m.class_, m.gender), std::make_tuple(4, 11, 1));
    EXPECT_EQ(std::tie(m.skin, m.face, m.hair_style, m.hair_color, m.facial_hair), std::make_tuple(1, 2, 3, 4, 5));
}

TEST(CharCreateSelection, ResultTextsUseTheGlueStringOrTheFallback) {
    // Only two keys are present. Codes whose text has another key must show the same fallback with
    // these strings as with none.
    glue_strings::GlueStrings strings;
    strings.texts["CHAR_NAME_NO_NAME"] = "Name, please";
    strings.texts["CHAR_CREATE_INVALID_NAME"] = "Bad name";
    struct Case {
        uint8_t code;
        const char* plain;
        const char* glue;
    };
    // The last column is the text with the strings above, the middle one the text without them.
    // 0x2D and 0x50 lie just outside the run of codes from 0x2E to 0x4F and, like 0x00, get the
    // text for an invalid name.
    const Case cases[] = {
        {0x2E, "Character created", "Character created"},
        {0x2F, "Error creating character", "Error creating character"},
        {0x30, "Character creation failed", "Character creation failed"},
        {0x37, "Only players who already have characters on this realm are currently allowed to create characters.",
         "Only players who already have characters on this realm are currently allowed to create characters."},
        {0x38, "Invalid character name", "Bad name"},
        {0x44, "Invalid character name", "Bad name"},
        {0x45, "Enter a name for your character", "Name, please"},
        {0x4F, "You cannot use a space as the first or last character of your name",
         "You cannot use a space as the first or last character of your name"},
        {0x50, "Invalid character name", "Bad name"},
        {0x00, "Invalid character name", "Bad name"},
        {0x2D, "Invalid character name", "Bad name"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(create_result_text(nullptr, c.code), c.plain) << int(c.code);
        EXPECT_EQ(create_result_text(&strings, c.code), c.glue) << int(c.code);
    }
}

TEST(CharCreateSelection, TheModelTurnsByTimeOrByTheDragsShareOfTheWindow) {
    struct Case {
        CreateAction::Kind kind;
        float dt, dx;
        std::optional<float> height;
        float want;
    };
    // The buttons turn by time alone, at about 2.094 radians a second: half a second gives 1.047,
    // and the drag of 9 is ignored. A drag ignores the time and turns by about 8.042 times its
    // share of the height: 10 / 768 gives 0.1047, and half the height doubles it. Other actions
    // turn nothing.
    const Case cases[] = {
        {CreateAction::RotateLeft, 0.5f, 9, 768, -1.0471976f},
        {CreateAction::RotateRight, 0.25f, 0, std::nullopt, 0.5235988f},
        {CreateAction::ModelDrag, 0.1f, 10, std::nullopt, 0.10471976f},  // no window: 768 high
        {CreateAction::ModelDrag, 0.1f, 10, 768, 0.10471976f},
        {CreateAction::ModelDrag, 0.1f, 10, 384, 0.20943952f},
        {CreateAction::ModelDrag, 0.1f, -1, 0, -8.0424776f},  // a zero height counts as 1
        {CreateAction::ModelDrag, 0.1f, 0, 384, 0},
        {CreateAction::Accept, 0.1f, 10, 768, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(model_turn(c.kind, c.dt, c.dx, c.height), c.want, 1e-5f) << int(c.kind) << " " << c.dx;
}

}  // namespace
}  // namespace selection_test
}  // namespace quarnel_app::char_create
