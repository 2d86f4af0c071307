/*
 * Writes skill slots as raw player fields and checks the values read back from them. The player()
 * helper packs each slot into three fields, and skill_snapshot, skill_line_value and
 * spell_skill_value must all agree on the effective value they unpack. The last test compares two
 * snapshots by skill line, whatever slot a line sits in.
 */
#include "quarnel_app/game/spell/skill_snapshot.hpp"

#include <gtest/gtest.h>

#include "quarnel_formats/skill_lines.hpp"
#include "quarnel_protocol/messages/fields.hpp"
#include "tests/fixtures/record_builder.hpp"

namespace quarnel_app::spell {
namespace {

using Fields = quarnel_protocol::messages::update_object::fields::ObjectFields;
constexpr uint16_t kSkillBase = 718;

struct Slot {
    uint8_t index;
    uint16_t line, current, max;
    int16_t first_bonus;
    int16_t second_bonus;
};

Fields player(std::initializer_list<Slot> slots) {
    std::vector<std::pair<uint16_t, uint32_t>> pairs;
    for (const Slot& s : slots) {
        // Three fields per slot: slot 4 starts at 718 + 12 = 730 and slot 127 at 1099.
        const uint16_t base = uint16_t(kSkillBase + 3 * s.index);
        pairs.emplace_back(base, s.line);
        // The current value takes the low half and the maximum the high half.
        pairs.emplace_back(uint16_t(base + 1), uint32_t(s.current) | uint32_t(s.max) << 16);
        // Going through uint16_t first keeps the sign bits of a negative bonus out of the other
        // half: -15 is stored as 0xFFF1.
        pairs.emplace_back(uint16_t(base + 2), uint32_t(uint16_t(s.first_bonus)) | uint32_t(uint16_t(s.second_bonus)) << 16);
    }
    return Fields::from_pairs(pairs);
}

// The floor at 0 comes after both bonuses: 10 - 15 + 10 gives 5, where flooring after the first
// bonus would give 10. With a current value of 0 the second bonus is dropped, so 0 with 5 and 7
// gives 5.
TEST(SkillSnapshot, EffectiveValues) {
    struct Case {
        const char* name;
        uint16_t current;
        int16_t first;
        int16_t second;
        int32_t want;
    } cases[] = {
        {"plain value", 150, 0, 0, 150},
        {"both bonuses on a current value", 10, 3, 7, 20},
        {"the second bonus needs a current value", 0, 5, 7, 5},
        {"a negative first bonus floors at 0", 10, -15, 0, 0},
        {"the second bonus can offset a negative first", 10, -15, 10, 5},
        {"a negative second bonus lowers the value", 300, 0, -10, 290},
        {"a negative second bonus floors at 0 too", 10, 2, -20, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(effective_skill(c.current, c.first, c.second), c.want) << c.name;
        const Fields f = player({{4, 186, c.current, 300, c.first, c.second}});
        EXPECT_EQ(skill_snapshot(&f)[4], (SkillEntry{186, c.want})) << c.name;
        EXPECT_EQ(skill_line_value(&f, 186), c.want) << c.name;
    }
}

TEST(SkillSnapshot, ReadsSlotsInOrderAndTheFirstOfALineCounts) {
    const Fields f = player({{0, 164, 50, 75, 0, 0}, {9, 164, 90, 150, 0, 0}, {127, 333, 1, 1, 0, 0}});
    const SkillSnapshot s = skill_snapshot(&f);
    EXPECT_EQ(s[0], (SkillEntry{164, 50}));
    EXPECT_EQ(s[1], (SkillEntry{0, 0})) << "an absent slot";
    EXPECT_EQ(s[127], (SkillEntry{333, 1}));
    EXPECT_EQ(skill_line_value(&f, 164), 50);
    EXPECT_EQ(skill_line_value(&f, 999), 0);
    EXPECT_EQ(skill_line_value(nullptr, 164), 0);
    EXPECT_EQ(skill_snapshot(nullptr), SkillSnapshot{});
    EXPECT_EQ(spell_skill_value(&f, nullptr, 1), 0) << "no catalog";

    // SkillLineAbility.dbc: column 1 the line, column 2 the spell.
    using quarnel_fixtures::RecordBuilder;
    RecordBuilder abilities(15);
    abilities.row({{1, RecordBuilder::u(164)}, {2, RecordBuilder::u(2018)}});
    const auto lines = quarnel_formats::skill_lines::SkillLineCatalog::from_tables(RecordBuilder(22).build(),
                                                                                   abilities.build(), nullptr, nullptr, {});
    EXPECT_EQ(spell_skill_value(&f, &lines, 2018), 50);
    EXPECT_EQ(spell_skill_value(&f, &lines, 2019), 0) << "a spell of no line";
    EXPECT_EQ(spell_skill_value(nullptr, &lines, 2018), 0);
}

// An absent line counts as 0, so a line that appears at 0 is no change. Results are sorted by line
// and not by slot: 333 in slot 0 and 164 in slot 1 come back as 164, 333.
TEST(SkillSnapshot, ChangedLines) {
    // Slots that aren't named stay {0, 0}, the same as an absent slot in a real snapshot.
    auto snap = [](std::initializer_list<std::pair<size_t, SkillEntry>> entries) {
        SkillSnapshot s{};
        for (auto [slot, e] : entries) s[slot] = e;
        return s;
    };
    struct Case {
        const char* name;
        SkillSnapshot before, after;
        std::vector<uint16_t> want;
    } cases[] = {
        {"identical readings", snap({{0, {164, 50}}}), snap({{0, {164, 50}}}), {}},
        {"a line moved to another slot", snap({{3, {164, 50}}}), snap({{9, {164, 50}}}), {}},
        {"values changed, ascending", snap({{0, {333, 5}}, {1, {164, 50}}}), snap({{0, {333, 6}}, {1, {164, 51}}}),
         {164, 333}},
        {"a new line at 0 is not reported", snap({}), snap({{2, {40, 0}}}), {}},
        {"a new line with a value is", snap({}), snap({{2, {40, 1}}}), {40}},
        {"a vanished line with a value is", snap({{2, {40, 7}}}), snap({}), {40}},
        {"a duplicated line counts its first slot", snap({{0, {40, 7}}}), snap({{0, {40, 7}}, {5, {40, 99}}}), {}},
    };
    for (const auto& c : cases) EXPECT_EQ(changed_skill_lines(c.before, c.after), c.want) << c.name;
}

}  // namespace
}  // namespace quarnel_app::spell
