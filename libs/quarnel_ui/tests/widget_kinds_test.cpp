// The per-kind states: which button textures show, the button's pointer transitions, slider
// clamping and stepping, fill fractions, the colour picker's quantised colour, model keys and a
// model's sequence clock and camera.
#include "quarnel_ui/widget/kinds.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>

namespace quarnel_ui::widget::kinds {
namespace {

// Makes a handle without an arena. ButtonState stores and compares handles and needs no region
// behind them, so the slot number can serve as the index and tell the tests which texture they
// got.
RegionHandle slot_region(uint32_t i) { return RegionHandle{i, 0}; }

// Puts region i into slot i for all seven slots. The button is in the normal state throughout, so
// the normal texture stays the active one although other slots are filled after it.
ButtonState button_with_all_textures() {
    ButtonState b;
    for (size_t slot = 0; slot < 7; ++slot) b.set_texture(slot, slot_region(uint32_t(slot)));
    return b;
}

TEST(ButtonState, NewButtonClicksOnLeftUpAndShowsHighlightOnlyWhenHoveredOrLocked) {
    ButtonState b = button_with_all_textures();
    EXPECT_EQ(b.clicks, (std::set<std::string, std::less<>>{"LeftButtonUp"}));
    EXPECT_EQ(b.active_texture, slot_region(ButtonState::normal));
    EXPECT_TRUE(b.region_visible(slot_region(ButtonState::normal), false));
    EXPECT_FALSE(b.region_visible(slot_region(ButtonState::pushed), false));
    EXPECT_FALSE(b.region_visible(slot_region(ButtonState::disabled), false));
    EXPECT_FALSE(b.region_visible(slot_region(ButtonState::highlight), false));
    EXPECT_TRUE(b.region_visible(slot_region(ButtonState::highlight), true));
    EXPECT_TRUE(b.region_visible(slot_region(ButtonState::text), false));
    // Region 42 sits in no slot. The button hides only regions it knows, so any other region of
    // the frame stays visible.
    EXPECT_TRUE(b.region_visible(slot_region(42), false));
    // The lock replaces the hover: the highlight now shows even with the hover argument false.
    b.highlight_locked = true;
    EXPECT_TRUE(b.region_visible(slot_region(ButtonState::highlight), false));
}

TEST(ButtonState, CheckedTexturesFollowTheCheckAndTheDisabledState) {
    ButtonState b = button_with_all_textures();
    const RegionHandle checked = slot_region(ButtonState::checked_slot), disabled_checked = slot_region(ButtonState::disabled_checked);
    EXPECT_FALSE(b.region_visible(checked, false));
    b.checked = true;
    EXPECT_TRUE(b.region_visible(checked, false));
    EXPECT_FALSE(b.region_visible(disabled_checked, false));
    // Disabling swaps one check texture for the other, so the two are not drawn together.
    b.button_state = ButtonState::state_disabled;
    EXPECT_FALSE(b.region_visible(checked, false));
    EXPECT_TRUE(b.region_visible(disabled_checked, false));
    // With no disabled version to show, the plain checked texture stands in, and a disabled button
    // still shows that it is checked.
    b.texture_slots[ButtonState::disabled_checked].reset();
    EXPECT_TRUE(b.region_visible(checked, false));
}

TEST(ButtonState, FillingASlotActivatesItOnlyInItsOwnState) {
    ButtonState b;
    // The state is set directly and not through enter_state, so no texture has been chosen yet.
    // Filling the normal slot leaves it that way; filling the pushed slot activates that texture
    // at once.
    b.button_state = ButtonState::state_pushed;
    b.set_texture(ButtonState::normal, slot_region(1));
    EXPECT_FALSE(b.active_texture);
    b.set_texture(ButtonState::pushed, slot_region(2));
    EXPECT_EQ(b.active_texture, slot_region(2));
    // The highlight belongs to no button state, so filling its slot must not replace the active
    // face.
    b.set_texture(ButtonState::highlight, slot_region(3));
    EXPECT_EQ(b.active_texture, slot_region(2));
}

TEST(ButtonState, PointerAndHideTransitions) {
    const LabelOffset normal{1, -1}, pushed{2, -2};
    enum Step { Down, Up, Drag, Hide };
    // States are 0 disabled, 1 normal and 2 pushed. An empty expect_offset means that the step
    // made no transition: label_offset starts out empty and is written only when the state
    // changes.
    struct Case {
        const char* what;
        uint8_t state;
        bool locked;
        Step step;
        uint8_t expect_state;
        std::optional<LabelOffset> expect_offset;
    };
    // Up, drag and hide release a pushed button, down presses a normal one, and a disabled button
    // ignores the steps tried on it. The state lock overrides both pressing and the release on
    // hide.
    const Case cases[] = {
        {"down on normal", 1, false, Down, 2, pushed},
        {"down on pushed", 2, false, Down, 2, std::nullopt},
        {"down on disabled", 0, false, Down, 0, std::nullopt},
        {"up on pushed", 2, false, Up, 1, normal},
        {"up on normal", 1, false, Up, 1, std::nullopt},
        {"drag from pushed", 2, false, Drag, 1, normal},
        {"drag from normal", 1, false, Drag, 1, std::nullopt},
        {"hide while pushed", 2, false, Hide, 1, normal},
        {"hide while disabled", 0, false, Hide, 0, std::nullopt},
        {"hide while pushed and locked", 2, true, Hide, 2, std::nullopt},
        {"down while locked", 1, true, Down, 1, std::nullopt},
    };
    for (const Case& c : cases) {
        ButtonState b = button_with_all_textures();
        b.button_state = c.state;
        b.state_locked = c.locked;
        b.checked = true;
        b.normal_label_offset = normal;
        b.pushed_label_offset = pushed;
        // Since button_state was written directly, the face is still the normal one even in rows
        // that start pushed. Steps without a transition are compared with this saved face, not
        // with the texture of the state.
        const auto active = b.active_texture;
        switch (c.step) {
            case Down: b.on_mouse_down(); break;
            case Up: b.on_mouse_up(); break;
            case Drag: b.on_drag_start(); break;
            case Hide: b.on_hide(); break;
        }
        EXPECT_EQ(b.button_state, c.expect_state) << c.what;
        EXPECT_EQ(b.label_offset, c.expect_offset) << c.what;
        // A state change shows the new state's texture (every slot has one here); none keeps the face.
        const size_t face_slot = c.expect_state == 2 ? ButtonState::pushed : ButtonState::normal;
        EXPECT_EQ(b.active_texture, c.expect_state != c.state ? slot_region(uint32_t(face_slot)) : active) << c.what;
        // The check is independent of these transitions; a mouse up in particular does not toggle
        // it.
        EXPECT_TRUE(b.checked) << c.what;
    }
}

TEST(ButtonState, AStateWithoutItsTextureKeepsTheFaceItHad) {
    ButtonState b;
    b.set_texture(ButtonState::normal, slot_region(1));
    // The state changes even though it has no texture; only the face stays behind.
    b.on_mouse_down();
    EXPECT_EQ(b.button_state, ButtonState::state_pushed);
    EXPECT_EQ(b.active_texture, slot_region(1));
    b.set_texture(ButtonState::disabled, slot_region(3));
    b.enter_state(ButtonState::state_disabled);
    EXPECT_EQ(b.active_texture, slot_region(3));
    // Emptying the slot and then entering its state leaves the disabled texture showing, so the
    // active texture need not belong to the current state.
    b.set_texture(ButtonState::normal, std::nullopt);
    b.enter_state(ButtonState::state_normal);
    EXPECT_EQ(b.active_texture, slot_region(3));
}

TEST(SliderState, StoresOnlyWithARangeAndClampsAndSteps) {
    SliderState s;
    // Until a range is set, a value is dropped and reported as unchanged. Setting the step or
    // range then returns false too, as there is no stored value to adjust.
    EXPECT_EQ(s.store_value(5), (std::pair{false, 0.0f}));
    EXPECT_FALSE(s.has_value);
    EXPECT_FALSE(s.set_value_step(3));
    EXPECT_FALSE(s.set_min_max(0, 10));
    struct Case {
        float in, stored;
    };
    // With range 0 to 10 and step 3, a value is clamped, divided by the step and rounded: 5 / 3 =
    // 1.67 gives 2 steps, so 6; 4.4 / 3 = 1.47 gives 3; 11 is clamped to 10 and gives 9. The half
    // case 4.5 / 3 = 1.5 goes up to 6, and a NaN ends as 0.
    const Case cases[] = {{5, 6}, {4.4f, 3}, {11, 9}, {-4, 0}, {4.5f, 6}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const Case& c : cases) {
        // Clearing the flag makes every store count as a change, even when the result equals the
        // value left by the row before.
        s.has_value = false;
        auto [changed, v] = s.store_value(c.in);
        EXPECT_TRUE(changed) << c.in;
        // The bits are compared because 0.0 == -0.0: a negative zero from the -4 row would pass a
        // plain comparison.
        EXPECT_EQ(std::bit_cast<uint32_t>(v), std::bit_cast<uint32_t>(c.stored)) << c.in;
        EXPECT_EQ(s.value, c.stored) << c.in;
    }
    // The last row left 0. 7 / 3 = 2.33 rounds to 2 steps, so 6 is stored as a change, and storing
    // 6 again is none.
    EXPECT_EQ(s.store_value(7), (std::pair{true, 6.0f}));
    EXPECT_EQ(s.store_value(6), (std::pair{false, 6.0f}));
}

TEST(SliderState, NewRangeOrStepRestepsTheStoredValue) {
    SliderState s;
    s.set_min_max(0, 10);
    s.store_value(7);
    // The result reports a changed value, not a changed range: 0 to 8 leaves 7 alone, while 0 to 5
    // pulls it down to 5.
    EXPECT_FALSE(s.set_min_max(0, 8));
    EXPECT_TRUE(s.set_min_max(0, 5));
    EXPECT_EQ(s.value, 5);
    EXPECT_TRUE(s.set_value_step(2));
    EXPECT_EQ(s.value, 6);  // clamped first, then 2.5 steps round away from zero: the step may pass the top
    EXPECT_FALSE(s.set_value_step(2));
}

TEST(FillFraction, LimitedToTheRangeAndNoneForAnEmptyOne) {
    StatusBarState bar;
    // A new bar has no usable range yet, so there is no fraction, which is different from a
    // fraction of 0.
    EXPECT_FALSE(bar.fraction());
    bar.max = 10;
    bar.value = 15;
    EXPECT_EQ(bar.fraction(), 1.0f);
    bar.value = -3;
    EXPECT_EQ(bar.fraction(), 0.0f);
    bar.value = 2.5f;
    EXPECT_EQ(bar.fraction(), 0.25f);
    // The arguments are value, minimum and maximum: (3 - 2) / (6 - 2) = 0.25. An equal or reversed
    // range has no fraction, which also avoids dividing by zero.
    EXPECT_EQ(slider_fraction(3, 2, 6), 0.25f);
    EXPECT_FALSE(slider_fraction(3, 6, 6));
    EXPECT_FALSE(slider_fraction(3, 7, 6));
    SliderState s;
    s.min = 4;
    s.max = 4;
    EXPECT_FALSE(s.fraction());
}

TEST(ColorSelectState, StoresQuantisedHueSaturationValue) {
    ColorSelectState c;
    // set_rgb returns the index of the largest component, here red. Components are snapped to
    // bytes first, so 0.5 becomes 128 and the hue is 60 x 128 / 255, about 30.118, instead of
    // exactly 30.
    EXPECT_EQ(c.set_rgb(1, 0.5, 0), 0);
    EXPECT_EQ(c.value, 1.0f);
    EXPECT_EQ(c.saturation, 1.0f);
    EXPECT_NEAR(c.hue, 60.0 * 128 / 255, 1e-4);

    EXPECT_EQ(c.set_rgb(0.3, 0.3, 0.3), 2);  // ties go to the later component
    // -1 marks a colour without a hue, as for greys and black; code that reads the hue has to
    // expect it.
    EXPECT_EQ(c.hue, -1.0f);
    EXPECT_EQ(c.saturation, 0.0f);
    EXPECT_EQ(c.set_rgb(0, 0, 0), 2);
    EXPECT_EQ(c.value, 0.0f);
    EXPECT_EQ(c.hue, -1.0f);
    EXPECT_EQ(c.set_rgb(0.2, 0.9, 0.9), 2);
    EXPECT_EQ(c.set_rgb(0.2, 0.9, 0.1), 1);
    EXPECT_EQ(c.set_rgb(std::nan(""), 7, -1), 1);  // a non-number is 0, the rest limited to 0 … 1
    EXPECT_EQ(c.value, 1.0f);

    // 0.5 x 255 = 127.5 rounds up to 128. Values outside 0 to 1 are limited first, and a NaN
    // becomes 0.
    EXPECT_EQ(ColorSelectState::quantize_a(0.5), 128);
    EXPECT_EQ(ColorSelectState::quantize_a(2), 255);
    EXPECT_EQ(ColorSelectState::quantize_a(-1), 0);
    EXPECT_EQ(ColorSelectState::quantize_a(std::nan("")), 0);
}

TEST(ColorSelectState, ColourReadBackCutsToTheStoredByteOrOneBelow) {
    // The conversion back from hue, saturation and value rounds down, so a component comes back
    // as its byte or, when the single-precision products fall short, one byte under it; greys and
    // pure primaries come back exactly.
    ColorSelectState c;
    // The strides 15, 17 and 51 all divide 255, so each channel reaches both 0 and 255, and the
    // loops cover 18 x 16 x 6 = 1,728 colours.
    for (int r = 0; r < 256; r += 15)
        for (int g = 0; g < 256; g += 17)
            for (int b = 0; b < 256; b += 51) {
                c.set_rgb(r / 255.0, g / 255.0, b / 255.0);
                const auto rgb = c.rgb_f64();
                const int in[3] = {r, g, b};
                for (int i = 0; i < 3; ++i) {
                    const double bytes = rgb[i] * 255.0;
                    // Every component read back must be a whole number of bytes over 255, whatever
                    // rounding happened in the hue, saturation and value form.
                    EXPECT_EQ(bytes, std::round(bytes));
                    EXPECT_LE(bytes, in[i]) << r << " " << g << " " << b;
                    EXPECT_GE(bytes, in[i] - 1) << r << " " << g << " " << b;
                }
            }
    for (auto [r, g, b] : {std::array<int, 3>{77, 77, 77}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 0}}) {
        c.set_rgb(r / 255.0, g / 255.0, b / 255.0);
        // Exact comparison of doubles works here because both sides are a byte divided by 255.0.
        EXPECT_EQ(c.rgb_f64(), (std::array<double, 3>{r / 255.0, g / 255.0, b / 255.0})) << r << " " << g << " " << b;
    }
}

TEST(ColorSelectState, TheSectorIsTheWholePartOfTheHueOverSixty) {
    // Just under a sector's end the colour is still that sector's; only the channels are snapped.
    struct Case {
        float hue;
        std::array<double, 3> rgb;
    };
    // In the last row 179.999 / 60 = 2.99998 is still sector 2, where blue rises: 0.99998 x 255 =
    // 254.996 is cut to 254. Rounding the hue first would move the colour into the next sector.
    const Case cases[] = {
        {59.999f, {1, 254 / 255.0, 0}},  // h = 0.99998: sector 0, green one byte short of full
        {60.0f, {1, 1, 0}},               // h a hair above 1: sector 1
        {179.999f, {0, 1, 254 / 255.0}},
    };
    for (const Case& c : cases) {
        ColorSelectState state;
        // The fields are written directly because set_rgb would quantise the components and miss a
        // hue this close to the boundary.
        state.hue = c.hue;
        state.saturation = 1;
        state.value = 1;
        EXPECT_EQ(state.rgb_f64(), c.rgb) << c.hue;
    }
}

TEST(ModelKey, LowerCaseForwardSlashesNoModelExtension) {
    struct Case {
        const char *path, *key;
    };
    // Only a model extension at the very end goes: a.mdz keeps its own, a bare m2 has no dot to
    // cut at, and Dir.MDX as a folder is lowered but not shortened. Bytes outside ASCII pass
    // unchanged, so two spellings that differ in the case of such a letter give different keys.
    const Case cases[] = {
        {"Creature\\Wolf\\Wolf.MDX", "creature/wolf/wolf"}, {"x.M2", "x"},       {"a.mdz", "a.mdz"},
        {"World\\Tree.mdl", "world/tree"},                  {".m2", ""},         {"m2", "m2"},
        {"Dir.MDX\\file", "dir.mdx/file"},                  {"\xC3\x89.M2", "\xC3\x89"},
    };
    for (const Case& c : cases) EXPECT_EQ(model_key(c.path), c.key) << c.path;
    // Red is the high byte: 0x80 is 128, 0xFF is full green and 0x00 is no blue.
    EXPECT_EQ(ModelFog{0x80FF00}.rgb(), (std::array<float, 3>{128 / 255.0f, 1.0f, 0.0f}));
}

// Each row is length in milliseconds, sequence id and whether it loops; the second argument is the
// number of cameras in the file.
ModelFileFacts facts_of(std::initializer_list<SequenceFacts> sequences, size_t cameras = 0) {
    return ModelFileFacts{std::vector<SequenceFacts>(sequences), cameras};
}

TEST(ModelState, StandSequenceIsZeroElseTheFirst) {
    struct Case {
        ModelFileFacts facts;
        std::optional<uint16_t> stand;
    };
    // Id 0 wins wherever it stands in the list. Without it the first row counts and not the lowest
    // id, so 4 is chosen over 1.
    const Case cases[] = {
        {facts_of({{100, 4, true}, {100, 0, true}, {100, 1, true}}), 0},
        {facts_of({{100, 4, true}, {100, 1, true}}), 4},
        {facts_of({}), std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.facts.stand_id(), c.stand);
        ModelState m;
        // A clock that is not 0 shows that the stand sequence starts at the current time, while a
        // file without sequences leaves start at 0.
        m.now = 50;
        m.set_file("m.m2", &c.facts);
        EXPECT_FALSE(m.facts_pending);
        EXPECT_EQ(m.playback, c.stand ? ModelState::playing : ModelState::stopped);
        EXPECT_EQ(m.sequence, c.stand ? uint32_t(*c.stand) : 0u);
        EXPECT_EQ(m.start, c.stand ? 50 : 0);
    }
}

TEST(ModelState, PlayHeadLoopsOrHoldsAndCompletionIsDueAtTheEnd) {
    const ModelFileFacts facts = facts_of({{1000, 0, true}, {1000, 5, false}, {0, 6, false}});
    ModelState m;
    m.set_file("m.m2", &facts);
    // The sequence started at 0, so a looping length of 1000 gives 2500 mod 1000 = 500.
    m.now = 2500;
    EXPECT_EQ(m.play_head(facts), (std::pair<uint32_t, int64_t>{0, 500}));
    m.arm(5, 0, &facts);
    // Sequence 5 does not loop: after 2500 ms it holds at its length of 1000, and completion is
    // due from there on. At 999 it is not.
    m.now += 2500;
    EXPECT_EQ(m.play_head(facts), (std::pair<uint32_t, int64_t>{5, 1000}));
    EXPECT_TRUE(m.completion_due(facts));
    m.now = m.start + 999;
    EXPECT_FALSE(m.completion_due(facts));
    m.now = m.start - 10;  // before the sequence's start counts as its time 0
    EXPECT_EQ(m.play_head(facts), (std::pair<uint32_t, int64_t>{5, 0}));
    // A sequence of length 0 stays at time 0 however far the clock runs.
    m.arm(6, 0, &facts);
    m.now += 5000;
    EXPECT_EQ(m.play_head(facts), (std::pair<uint32_t, int64_t>{6, 0}));

    m.arm(9, 0, &facts);  // not in the file
    EXPECT_EQ(m.playback, ModelState::stopped);
    EXPECT_FALSE(m.play_head(facts));
    EXPECT_FALSE(m.completion_due(facts));
    // 70000 does not fit the 16-bit ids that a file's sequences use, so it stops even without
    // facts to check against. The field still keeps the full number and does not wrap it to 4464.
    m.arm(70000, 0, nullptr);
    EXPECT_EQ(m.sequence, 70000u);
    EXPECT_EQ(m.playback, ModelState::stopped);
}

TEST(ModelState, SequenceArmedBeforeTheFactsKeepsItsOffsetOrStops) {
    const ModelFileFacts with_seven = facts_of({{4000, 0, true}, {4000, 7, true}}, 2);
    const ModelFileFacts without_seven = facts_of({{4000, 0, true}});
    for (const ModelFileFacts* facts : {&with_seven, &without_seven}) {
        ModelState m;
        m.now = 1000;
        m.set_file("m.m2", nullptr);
        // Without facts the camera index cannot be checked, so it is kept as pending and settled
        // in seed_from_facts.
        m.install_camera(1, nullptr);
        EXPECT_TRUE(m.camera_pending);
        // Without facts the sequence is taken as playable. Its start lies 300 ms back: 1000 - 300
        // = 700.
        m.arm(7, 300, nullptr);
        EXPECT_EQ(m.playback, ModelState::playing);
        EXPECT_EQ(m.start, 700);
        m.now = 1500;
        // The lead is kept and the wait is not counted: start moves to 1500 - 300 = 1200, so the
        // play head is at 300 and not at the 800 that the old start would give.
        m.seed_from_facts(*facts);
        EXPECT_FALSE(m.facts_pending);
        EXPECT_EQ(m.sequence, 7u);
        EXPECT_EQ(m.requested, 7);
        EXPECT_FALSE(m.camera_pending);
        // The index is kept in both cases. Only camera_valid tells whether the file has it: index
        // 1 is valid with two cameras and not with none.
        EXPECT_EQ(m.camera, 1);
        if (facts == &with_seven) {
            EXPECT_EQ(m.playback, ModelState::playing);
            EXPECT_EQ(m.start, 1200);  // the 300 ms lead carried over
            EXPECT_EQ(m.play_head(*facts), (std::pair<uint32_t, int64_t>{7, 300}));
            EXPECT_TRUE(m.camera_valid);
        } else {
            // A missing id does not fall back to the stand sequence. The model stops, with the
            // requested id still recorded.
            EXPECT_EQ(m.playback, ModelState::stopped);
            EXPECT_FALSE(m.camera_valid);
        }
    }
}

TEST(ModelState, LaterFactsStopASequenceTheFileLacks) {
    const ModelFileFacts facts = facts_of({{4000, 0, true}});
    ModelState m;
    m.set_file("m.m2", &facts);
    // Passing null skips the check even though the file's facts came earlier, so id 3 plays until
    // seed_from_facts finds that the file lacks it.
    m.arm(3, 0, nullptr);
    EXPECT_EQ(m.playback, ModelState::playing);
    m.seed_from_facts(facts);
    EXPECT_EQ(m.playback, ModelState::stopped);
    // The file has no cameras, so even index 0 is out of range.
    m.install_camera(0, &facts);
    EXPECT_FALSE(m.camera_valid);

    // Clearing also leaves no facts pending, unlike set_file with null facts, which waits for
    // them.
    m.clear_file();
    EXPECT_FALSE(m.file);
    EXPECT_FALSE(m.facts_pending);
    EXPECT_EQ(m.playback, ModelState::stopped);
}

}  // namespace
}  // namespace quarnel_ui::widget::kinds
