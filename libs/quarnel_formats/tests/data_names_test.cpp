// The names the served game's data fixes, built from its two tags, against the bytes they must be.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quarnel_formats/data_names.hpp"

namespace {

namespace names = quarnel_formats::data_names;

// Copies the characters alone, without a closing zero, so comparing two results also compares
// their lengths.
std::vector<uint8_t> bytes_of(const std::string& s) { return {s.begin(), s.end()}; }

// Whole byte vectors are compared, so a letter in the wrong case, a wrong separator or one byte
// too many fails its row.
TEST(DataNames, BuiltFromTheTwoTags) {
    struct Case {
        const char* what;
        std::vector<uint8_t> built;
        std::vector<uint8_t> expected;
    };
    const auto logon = names::logon_game_name();
    // The logon name is copied from its own range and ends in a zero byte that belongs to the
    // name; the rows made through bytes_of carry no such ending.
    const std::vector<Case> cases = {
        {"logon game name", {logon.begin(), logon.end()}, {0x57, 0x6F, 0x57, 0x00}},
        {"ini file", bytes_of(names::client_ini_file()), {0x57, 0x6F, 0x77, '.', 'i', 'n', 'i'}},
        {"ini section", bytes_of(names::client_ini_section()), {0x57, 0x6F, 0x57, ' ', 'C', 'o', 'n', 'f', 'i', 'g'}},
        {"stock addon", bytes_of(names::stock_addon("RaidUI")),
         {0x42, 0x6C, 0x69, 0x7A, 0x7A, 0x61, 0x72, 0x64, '_', 'R', 'a', 'i', 'd', 'U', 'I'}},
        {"glue logo", bytes_of(names::glue_logo_texture()),
         bytes_of(std::string("Interface\\Glues\\Common\\Glues-") + "\x57\x6F\x57" + "-Logo")},
        {"lower tag", bytes_of(names::game_tag_lower()), {0x77, 0x6F, 0x77}},
        {"lower prefix", bytes_of(names::stock_prefix_lower()), {0x62, 0x6C, 0x69, 0x7A, 0x7A, 0x61, 0x72, 0x64}},
        {"short prefix", bytes_of(names::stock_short()), {0x42, 0x4C, 0x49, 0x5A, 0x5A}},
    };
    // EXPECT_EQ lets the remaining rows run after a mismatch, and c.what tells which name was
    // wrong.
    for (const auto& c : cases) EXPECT_EQ(c.built, c.expected) << c.what;
}

}  // namespace
