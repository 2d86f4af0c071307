// The rules a name label is made of: the switches' readings, the away tags, the creature entry of a
// GUID, the scale step and the stored-lines comparison that decides a rebuild.
#include "quarnel_app/game/nameplates/labels.hpp"

#include <gtest/gtest.h>

#include "quarnel_app/session/cvars/store.hpp"

namespace game_nameplates_labels_test_file {

namespace {

namespace np = quarnel_app::nameplates;

// The return value tells whether the name is one of the label settings, not whether the config
// changed: the empty value is taken and still leaves the default config. Names match in any case.
// Text that isn't a number reads as off, while negative numbers and padded ones such as " 1 " read
// as on.
TEST(NameLabelRules, SettingValuesSwitchOnOnlyForNonZeroNumbers) {
    struct Case {
        const char* name;
        const char* value;
        bool taken;
        np::NameConfig after;
    };
    // Expected rows borrow the untouched fields from the defaults, so a setting that spills into
    // another field fails here.
    const np::NameConfig d{};
    const Case cases[] = {
        {"UnitNamePlayer", "0.0", true, {false, d.npc, d.own, d.guild}},
        {"unitnameplayer", "-0", true, {false, d.npc, d.own, d.guild}},
        {"UNITNAMEPLAYER", "abc", true, {false, d.npc, d.own, d.guild}},
        {"UnitNameNPC", "2", true, {d.player, true, d.own, d.guild}},
        {"UnitNameNPC", " 1 ", true, {d.player, true, d.own, d.guild}},
        {"UnitNameNPC", "-3.5", true, {d.player, true, d.own, d.guild}},
        {"UnitNameNPC", "", true, d},
        {"UnitNameOwn", "1", true, {d.player, d.npc, true, d.guild}},
        {"UnitNamePlayerGuild", "0", true, {d.player, d.npc, d.own, false}},
        {"UnitNameFriendly", "1", false, d},
        {"nameplateShowEnemies", "0", false, d},
    };
    for (const Case& c : cases) {
        np::NameConfig config;
        const quarnel_app::cvars::CvarChanged change{c.name, "", c.value};
        EXPECT_EQ(np::apply_name_setting(config, change), c.taken) << c.name << "=" << c.value;
        EXPECT_EQ(config, c.after) << c.name << "=" << c.value;
    }
}

// Each tag has its own bit: 0x02, 0x04 and 0x08, so 0x0E yields all three in that order. Bits
// without a tag, such as 0x10 and 0x01, add nothing.
TEST(NameLabelRules, AwayTagsPrefixTheNameInTableOrder) {
    struct Case {
        uint32_t flags;
        const char* prefix;
    };
    const Case cases[] = {
        {0, ""}, {0x02, "<AFK>"}, {0x02 | 0x08, "<AFK><GM>"}, {0x0E, "<AFK><DND><GM>"}, {0x04, "<DND>"}, {0x10 | 0x01, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(np::flag_prefix(c.flags), c.prefix) << c.flags;
}

// The top 16 bits pick the layout. For 0xF110, 0xF120 and 0xF130 the entry is the 24 bits above
// the low 24: 0xF120000042FFFFFF gives 0x42, with the low FFFFFF dropped. For 0x1FC0 it is the low
// 32 bits. Other kinds, 0xF100 and 0xF140 among them, have no entry.
TEST(NameLabelRules, CreatureEntryComesFromTheGuidKinds) {
    struct Case {
        uint64_t guid;
        std::optional<uint32_t> entry;
    };
    const Case cases[] = {
        {0xF130001234000001ull, 0x001234}, {0xF110ABCDEF000002ull, 0xABCDEF}, {0xF120000042FFFFFFull, 0x42},
        {0x1FC0000011223344ull, 0x11223344}, {0x0000000000000007ull, std::nullopt}, {0xF140001234000001ull, std::nullopt},
        {0xF100001234000001ull, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(np::creature_entry_of(c.guid), c.entry) << std::hex << c.guid;
}

// The scale jumps at the limit instead of growing smoothly: 4.0 still gives 0.2, while 4.001 gives
// about 0.3 (4.001 * 0.075). Negative heights take the lower constant as well.
TEST(NameLabelRules, ScaleStepsUpAboveFourYards) {
    struct Case {
        float h, scale;
    };
    const Case cases[] = {{0.0f, 0.2f}, {2.5f, 0.2f}, {4.0f, 0.2f}, {4.001f, 4.001f * 0.075f}, {6.0f, 0.45f}, {-3.0f, 0.2f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(np::label_scale(c.h), c.scale) << c.h;
}

// Only the joined text counts, so a stored "<AFK>Ayla" matches both a prefix plus "Ayla" and an
// empty prefix plus the whole string. The second line is passed bare and compared with its angle
// brackets, and its presence must agree on both sides.
TEST(NameLabelRules, StoredLinesCompareWithoutBuildingThem) {
    struct Case {
        std::vector<std::string> stored;
        std::string_view prefix, name;
        std::optional<std::string_view> second;
        bool same;
    };
    const Case cases[] = {
        {{"Ayla"}, "", "Ayla", std::nullopt, true},
        {{"<AFK>Ayla"}, "<AFK>", "Ayla", std::nullopt, true},
        {{"<AFK>Ayla"}, "", "<AFK>Ayla", std::nullopt, true},
        {{"Ayla"}, "<AFK>", "Ayla", std::nullopt, false},
        {{"Ayla", "<Wardens>"}, "", "Ayla", "Wardens", true},
        {{"Ayla", "<Wardens>"}, "", "Ayla", std::nullopt, false},
        {{"Ayla"}, "", "Ayla", "Wardens", false},
        {{"Ayla", "<Warden>"}, "", "Ayla", "Wardens", false},
        {{"Ayla", "[Wardens]"}, "", "Ayla", "Wardens", false},
        {{"Aylb"}, "", "Ayla", std::nullopt, false},
    };
    for (const Case& c : cases) {
        // The failure message reads the first stored line, so each row needs at least one.
        EXPECT_EQ(np::same_lines(c.stored, c.prefix, c.name, c.second), c.same) << c.stored[0];
        if (c.same) {
            // Ties the comparison to the builder: lines judged the same must be exactly what
            // make_lines would produce, or a label could keep outdated text.
            EXPECT_EQ(np::make_lines(c.prefix, c.name, c.second), c.stored);
        }
    }
}

// Flashing wins over dead. Dead recolours a creature but not a player, who stays Player at rung 4.
// PvP and group change a player's paint only on friendlier rungs: at rung 0 a grouped PvP player
// is still Hostile, at rung 3 the same flags give PartyPvp.
TEST(NameLabelRules, PaintFollowsKindReactionPvpAndGroup) {
    using RV = np::RingVariant;
    struct Case {
        np::PaintFacts facts;
        np::NamePaint paint;
    };
    const auto v = np::NamePaint::variant;
    // player, flashing, dead, pvp, grouped, rung
    const Case cases[] = {
        {{false, false, false, false, false, 0}, v(RV::Hostile)},
        {{false, false, false, false, false, 1}, v(RV::Hostile)},
        {{false, false, false, false, false, 2}, v(RV::Unfriendly)},
        {{false, false, false, false, false, 3}, v(RV::Neutral)},
        {{false, false, false, false, false, 6}, v(RV::Friendly)},
        {{false, false, true, false, false, 0}, v(RV::Dead)},
        {{false, true, true, false, false, 0}, np::NamePaint::flash()},
        {{true, false, false, true, true, 0}, v(RV::Hostile)},
        {{true, false, false, false, false, 4}, v(RV::Player)},
        {{true, false, false, false, true, 4}, v(RV::Party)},
        {{true, false, false, true, false, 4}, v(RV::Friendly)},
        {{true, false, false, true, true, 3}, v(RV::PartyPvp)},
        {{true, false, true, false, false, 4}, v(RV::Player)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(np::paint_of(c.facts), c.paint) << np::paint_debug(np::paint_of(c.facts)) << " wanted "
                                                  << np::paint_debug(c.paint);
    EXPECT_EQ(np::paint_debug(v(RV::PartyPvp)), "Variant(PartyPvp)");
    EXPECT_EQ(np::paint_debug(np::NamePaint::flash()), "Flash");
    // Pins the raw number behind the flash paint, which the comparisons above would not notice
    // changing.
    EXPECT_EQ(np::NamePaint::flash().value, 255);
}

}  // namespace
}  // namespace game_nameplates_labels_test_file
