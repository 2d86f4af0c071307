// A WorldStateUI row resolved against world-state values: value references in its text, the percent
// signs that are not references, the signed reading of the stored values, the 255-byte cut, and the
// state and extended values beside the text.
#include "quarnel_app/interface/world_state_ui/resolve.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_app/session/world_state/world_states.hpp"

namespace interface_world_state_ui_resolve_test_file {

namespace {

namespace wsu = quarnel_app::world_state_ui;
using quarnel_app::world_state::WorldStates;

// The scope is opened before the write, and each call builds its own store, so a test sees just
// the pairs it lists. With an empty list even id 0 is unknown.
WorldStates values_of(std::vector<std::pair<uint32_t, uint32_t>> pairs) {
    WorldStates states;
    states.init_scope(0, 1);
    states.write(pairs);
    return states;
}

// Only the text is set; the row's other fields keep their defaults, so the result depends on the
// text and the stored values alone.
std::string text_of(std::string text, const WorldStates& values) {
    wsu::WorldStateUiRow row;
    row.text = std::move(text);
    return wsu::resolve(row, values).text;
}

TEST(WorldStateUiResolve, ReplacesValueReferencesAndKeepsEveryOtherPercentSign) {
    // Id 0 holds 5 so that a reference that falls back to id 0 can be told from an unknown id,
    // which prints 0. The largest 32-bit id is stored too, to mark the last number that is still
    // read as itself.
    const WorldStates values = values_of({{1582, 150}, {7, 0xFFFFFFFFu}, {0, 5}, {0xFFFFFFFFu, 3}});
    const WorldStates none = values_of({});
    struct Case {
        const char* text;
        const WorldStates* values;
        std::string want;
    };
    // A reference is a percent sign, optional digits and a w in either case. In "%%1582w" the
    // first sign has no digits or w right after it and stays, while the second starts a reference,
    // which gives "%150". Without digits the id is 0, so "%w" prints 5 here and 0 from the empty
    // store.
    const Case cases[] = {
        {"Banners: %1582w / 2000", &values, "Banners: 150 / 2000"},
        {"Banners: %1582w / 2000", &none, "Banners: 0 / 2000"},
        {"%1582W", &values, "150"},
        {"%0001582w", &values, "150"},
        {"%7w", &values, "-1"},
        {"%w", &values, "5"},
        {"%w", &none, "0"},
        {"%4294967295w", &values, "3"},
        {"%4294967296w", &values, "5"},  // past the id range: world state 0
        {"100%", &values, "100%"},
        {"%%", &values, "%%"},
        {"%%1582w", &values, "%150"},
        {"%12x", &values, "%12x"},
        {"%1582", &values, "%1582"},
        {"% 1582w", &values, "% 1582w"},
        {"Türme: %1582w%", &values, "Türme: 150%"},
        {"", &values, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(text_of(c.text, *c.values), c.want) << c.text;
}

TEST(WorldStateUiResolve, TextStaysWithin255BytesCutBetweenCharacters) {
    // The value 1234 has four digits, so it can be cut in the middle as well as dropped whole.
    const WorldStates values = values_of({{7, 0xFFFFFFFFu}, {8, 1234}});
    const std::string a253(253, 'a'), a254(254, 'a');
    struct Case {
        std::string text;
        std::string want;
    };
    // With 253 bytes taken, two are left: "%8wz" adds "12" and the z finds no room. With 254 taken
    // only "1" goes in. In UTF-8 é takes two bytes and € three, so neither fits after 254 bytes,
    // and é after 253 fills the text and leaves nothing for the value.
    const Case cases[] = {
        {std::string(300, 'a'), std::string(255, 'a')},
        {a254 + "é", a254},             // a two-byte character does not fit
        {a254 + "€b", a254 + "b"},      // a later, shorter piece still fits
        {a253 + "%7w", a253 + "-1"},    // a value that fills the text exactly
        {a254 + "%7w", a254 + "-"},     // a value stops at its first digit that does not fit
        {a254 + "%8wz", a254 + "1"},
        {a253 + "%8wz", a253 + "12"},
        {a253 + "é%8w", a253 + "é"},
        {std::string(255, 'a') + "%8w%", std::string(255, 'a')},
    };
    for (const Case& c : cases) {
        const std::string got = text_of(c.text, values);
        // Only the tail is printed on failure, as the long run of a's tells nothing. Each text
        // must be at least 250 bytes long, or substr throws.
        EXPECT_EQ(got, c.want) << c.text.substr(250);
        EXPECT_LE(got.size(), wsu::expand::kMaxTextBytes);
    }
}

// The result is true only when the whole piece went in. Inside one piece the first misfit ends it:
// "€x" after 253 bytes adds nothing, though x alone would fit.
TEST(WorldStateUiExpand, PushAppendsWhatFitsAndStopsThePieceAtTheFirstMisfit) {
    struct Case {
        std::string text, piece, want;
        bool whole;
    };
    const std::string a253(253, 'a'), a254(254, 'a');
    const Case cases[] = {
        {"", "abc", "abc", true},
        {"x", "", "x", true},
        {a254, "yz", a254 + "y", false},
        {a253, "€x", a253, false},  // the piece ends at the character that does not fit
        {a253, "x€", a253 + "x", false},
        {a253, "éx", a253 + "é", false},
        {a253, "é", a253 + "é", true},
        {a254, "\xff", a254 + "\xff", true},  // an ill-formed byte is one character of one byte
        {std::string(255, 'a'), "b", std::string(255, 'a'), false},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(wsu::expand::push(text, c.piece), c.whole) << c.text.size() << " + " << c.piece;
        EXPECT_EQ(text, c.want) << c.text.size() << " + " << c.piece;
    }
    // A shorter piece after one that did not fit still goes in.
    std::string text = a253;
    EXPECT_FALSE(wsu::expand::push(text, "€"));
    EXPECT_TRUE(wsu::expand::push(text, "x"));
    EXPECT_EQ(text, a253 + "x");
}

TEST(WorldStateUiResolve, StateAndExtendedValuesReadSignedWithUnknownAsZero) {
    // 0x80000000 has only the sign bit set and reads as the lowest int32_t, the far end of the
    // signed range.
    const WorldStates values = values_of({{1582, 150}, {7, 0xFFFFFFFFu}, {9, 0x80000000u}});
    // The dynamic tooltip holds a reference on purpose, to show that it comes through unexpanded.
    // The extended variables include the unknown id 99 between two known ones: it must keep its
    // place as 0, so that the values still line up with the variables.
    wsu::WorldStateUiRow row{.icon = "icon",
                             .text = "t",
                             .tooltip = "tip",
                             .dynamic_icon = "dyn icon",
                             .dynamic_tooltip = "dyn tip %1582w",
                             .extended_ui = "CAPTUREPOINT",
                             .map_id = 0,
                             .area_id = 0,
                             .state_variable = 0,
                             .display_type = 0,
                             .extended_ui_state_variables = {1582, 99, 7}};
    const wsu::WorldStateUiView view = wsu::resolve(row, values);
    EXPECT_EQ(view, (wsu::WorldStateUiView{.text = "t",
                                           .icon = "icon",
                                           .dynamic_icon = "dyn icon",
                                           .tooltip = "tip",
                                           .dynamic_tooltip = "dyn tip %1582w",
                                           .extended_ui = "CAPTUREPOINT",
                                           .state = 1,
                                           .extended_states = {150, 0, -1}}))
        << "only the text is expanded; a row without a state variable has state 1";
    struct Case {
        uint32_t variable;
        int32_t state;
    };
    // The same row is used again with only its state variable changed. Id 99 is unknown and gives
    // 0, which differs from the 1 of a row whose state variable is 0.
    for (const Case c : {Case{1582, 150}, Case{99, 0}, Case{7, -1}, Case{9, std::numeric_limits<int32_t>::min()}}) {
        row.state_variable = c.variable;
        EXPECT_EQ(wsu::resolve(row, values).state, c.state) << c.variable;
    }
}

}  // namespace
}  // namespace interface_world_state_ui_resolve_test_file
