/*
 * Checks the settings store by itself, with no app and no file: its built-in rows, how it reads
 * numbers, and what a write does. A write finds its row whatever the case of the name. If it
 * changes the value in force, it queues an announcement in pending and a pair for the script side
 * in to_vm, and marks the store dirty for the save. A latched row only stages the value, and
 * commit_latched later puts the graphics ones in force. Each test starts from a fresh Cvars, so
 * defaults such as 350 for farclip are the starting point.
 */
#include "quarnel_app/session/cvars/store.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace session_cvars_store_test_file {

namespace {

using namespace quarnel_app::cvars;

TEST(CvarTable, HoldsTheBuiltInRowsInOrder) {
    Cvars c;
    // The last test counts on this number too: one add-on row brings it to 136.
    ASSERT_EQ(c.rows.size(), 135u);
    EXPECT_EQ(c.rows.front().name, "realmName");
    EXPECT_EQ(c.rows.back().name, "lastCharacterIndex");
    EXPECT_EQ(*c.get("SOUNDBUFFERSIZE"), "100");
    EXPECT_TRUE(c.row("gxResolution")->is_latched());
    EXPECT_FALSE(c.row("farclip")->is_latched());
    EXPECT_EQ(registered_pairs()[1].first, "realmList");
    EXPECT_FALSE(c.dirty);
}

TEST(Numbers, ReadAsFiniteSinglePrecisionValues) {
    // The range is that of a float. 1e60 is too large and is refused, while 1e-60 is merely too
    // small and reads as 0. Blanks around a number are allowed, blanks inside are not.
    const std::pair<const char*, std::optional<float>> cases[] = {
        {"350", 350.f}, {" 1 ", 1.f}, {"-0", -0.f}, {"+2.5", 2.5f}, {".5", .5f}, {"1.", 1.f}, {"1e3", 1000.f},
        {"1E-2", .01f}, {"1e-60", 0.f}, {"", std::nullopt}, {"yes", std::nullopt}, {"nan", std::nullopt},
        {"inf", std::nullopt}, {"-Infinity", std::nullopt}, {"1e60", std::nullopt}, {"0x10", std::nullopt},
        {"1e", std::nullopt}, {"1 2", std::nullopt}, {".", std::nullopt},
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(parse_number(text), want) << text;
    // Any float, as the few readers that take non-finite values read it.
    constexpr float kInf = std::numeric_limits<float>::infinity();
    // Here too large a number becomes infinity instead of being refused. 0.00001e50 is 1e45,
    // beyond a float's limit of about 3.4e38, while 000.0e99 is 0 whatever its exponent. Some
    // literals are split in two so that a following digit is not taken into the hex escape. A lone
    // 0xc2 is no white space, so that text is no number.
    const std::pair<const char*, std::optional<float>> floats[] = {
        {" 350 ", 350.f}, {"inf", kInf}, {"-Infinity", -kInf}, {"INF", kInf}, {"1e60", kInf}, {"-1e60", -kInf},
        {"1e-60", 0.f},   {"infin", std::nullopt}, {"nan(1)", std::nullopt}, {"0x10", std::nullopt}, {"", std::nullopt},
        // Out of range by the whole number's size, not by the sign of its exponent.
        {"0.00001e50", kInf}, {"1000000000000000000000000000000000000000000000000e-5", kInf},
        {"0.0000000000000000000000000000000000000000000000000001e5", 0.f}, {"000.0e99", 0.f},
        // Unicode white space at both ends: a no-break space, an em space, a line separator.
        {"\xc2\xa0" "2", 2.f}, {"2" "\xe2\x80\x83", 2.f}, {"\xe2\x80\xa8" "-1" "\xe3\x80\x80", -1.f},
        {"\xc2\xa0", std::nullopt}, {"2" "\xc2", std::nullopt},
    };
    for (const auto& [text, want] : floats) EXPECT_EQ(parse_float(text), want) << text;
    // NaN never equals itself, so it cannot go in the table above. The 0 from value_or makes an
    // empty result fail the check.
    for (const char* text : {"nan", " NaN ", "-nan"}) EXPECT_TRUE(std::isnan(parse_float(text).value_or(0.f))) << text;
    EXPECT_EQ(decimal_text(2.0f), "2");
    EXPECT_EQ(decimal_text(0.9f), "0.9");
    // Written out in full digits, never with an exponent.
    EXPECT_EQ(decimal_text(1e20f), "100000000000000000000");
    EXPECT_EQ(decimal_text(0.00125f), "0.00125");
    EXPECT_EQ(decimal_text(-12.5f), "-12.5");
    EXPECT_EQ(decimal_text(0.0f), "0");
}

TEST(CvarChanged, HelpersReadTheNewValue) {
    // A flag is on when the text reads as a number other than 0. Words such as yes and on are no
    // numbers and so count as off, and nan does too.
    const std::pair<const char*, bool> flags[] = {{"0", false}, {"0.0", false}, {"-0", false}, {"yes", false},
                                                  {"on", false},  {"2", true},    {" 1 ", true}, {"nan", false}};
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    for (const auto& [v, on] : flags) EXPECT_EQ((CvarChanged{"x", "", v}.flag()), on) << v;
    CvarChanged ev{"farClip", "1", "abc"};
    EXPECT_EQ(ev.num(), 0.0f);
    EXPECT_TRUE(ev.is("FARCLIP"));
    EXPECT_FALSE(ev.is("farclipx"));
    EXPECT_EQ(ev.key(), "farclip");
}

TEST(CvarWrite, ChangesAnnouncesAndMarksDirty) {
    Cvars c;
    EXPECT_EQ(c.write("FARCLIP", "500", false), WriteOutcome::Changed);
    ASSERT_EQ(c.pending.size(), 1u);
    // The announcement carries the row's own spelling, not the caller's FARCLIP, along with the
    // old value.
    EXPECT_EQ(c.pending[0].name, "farclip");
    EXPECT_EQ(c.pending[0].old, "350");
    EXPECT_EQ(c.to_vm.back(), (std::pair<std::string, std::string>{"farclip", "500"}));
    EXPECT_TRUE(c.dirty);
    EXPECT_TRUE(c.dirty_since);
    EXPECT_EQ(c.write("farclip", "500", false), WriteOutcome::Unchanged);
    EXPECT_EQ(c.write("nosuch", "1", false), WriteOutcome::NotRegistered);
    // Blanks are kept as written.
    EXPECT_EQ(c.write("farclip", " 400 ", false), WriteOutcome::Changed);
    // The text is stored as given and trimmed only when read: " 400 " still reads as 400, so the
    // flag is on.
    EXPECT_EQ(*c.get("farclip"), " 400 ");
    EXPECT_EQ(*c.flag("farclip"), true);
}

TEST(CvarWrite, NumericCvarsRefuseTextAndNonFiniteWords) {
    Cvars c;
    for (const char* bad : {"far", "nan", "inf", "-infinity", "NaN"}) {
        // Emptied in each round, so the one pair found below belongs to this refusal.
        c.to_vm.clear();
        EXPECT_EQ(c.write("farclip", bad, true), WriteOutcome::Refused) << bad;
        EXPECT_EQ(*c.get("farclip"), "350");
        // The script side is set back.
        ASSERT_EQ(c.to_vm.size(), 1u);
        // The old value is sent back so that the script side does not keep the text the store
        // refused.
        EXPECT_EQ(c.to_vm[0].second, "350");
    }
    EXPECT_FALSE(c.dirty);
    // The combat log's settings take them: their one reader reads any float.
    for (const char* name : {"CombatLogPeriodicSpells", "combatlograngecreature", "CombatDeathLogRange"}) {
        // Each value differs from the one before it, so each write counts as a change.
        for (const char* value : {"nan", "-inf", "1e60"})
            EXPECT_EQ(c.write(name, value, false), WriteOutcome::Changed) << name << "=" << value;
        EXPECT_EQ(c.write(name, "far", false), WriteOutcome::Refused) << name;
    }
    // Texts whose default is no number accept anything.
    EXPECT_EQ(c.write("realmList", "", false), WriteOutcome::Changed);
    EXPECT_EQ(c.write("realmName", "nan", false), WriteOutcome::Changed);
}

TEST(CvarWrite, LatchedValuesStageUntilTheGraphicsRestart) {
    Cvars c;
    // The value in force is 1. The 0 is only staged, so there is nothing to announce or save yet.
    EXPECT_EQ(c.write("gxVSync", "0", false), WriteOutcome::Latched);
    EXPECT_TRUE(c.pending.empty());
    EXPECT_FALSE(c.dirty);
    EXPECT_EQ(c.write("gxVSync", "0", false), WriteOutcome::Unchanged);
    // Writing the value already in force drops the staged one, which leaves the commit below with
    // nothing to do.
    EXPECT_EQ(c.write("gxVSync", "1", false), WriteOutcome::Unchanged);
    EXPECT_FALSE(c.row("gxVSync")->latched);
    EXPECT_EQ(c.commit_latched(), 0u);

    EXPECT_EQ(c.write("gxWindow", "1", false), WriteOutcome::Latched);
    EXPECT_EQ(c.write("SoundBufferSize", "200", false), WriteOutcome::Latched);
    // Two rows are staged but only gxWindow is committed. It alone is announced, and the store
    // becomes dirty at this point, not at the staging.
    EXPECT_EQ(c.commit_latched(), 1u);
    EXPECT_EQ(*c.get("gxWindow"), "1");
    ASSERT_EQ(c.pending.size(), 1u);
    EXPECT_TRUE(c.dirty);
    // The sound buffer is not a graphics setting: it stays staged for the rest of the process.
    EXPECT_EQ(*c.row("SoundBufferSize")->latched, "200");
    EXPECT_EQ(*c.get("SoundBufferSize"), "100");
}

TEST(CvarWrite, StagingOrCancellingALatchedValueMarksNothing) {
    for (const char* name : {"gxVSync", "SoundBufferSize"}) {
        Cvars c;
        // A copy, since it is written back after the other writes.
        const std::string in_force = *c.get(name);
        EXPECT_EQ(c.write(name, "7", true), WriteOutcome::Latched) << name;
        EXPECT_EQ(c.write(name, "8", false), WriteOutcome::Latched) << name;
        // Stage 7, replace it with 8, then cancel with the value in force. That value never moved,
        // so there is nothing to save, announce or pass to the script side, even though the calls
        // differ in their last argument.
        EXPECT_EQ(c.write(name, in_force, false), WriteOutcome::Unchanged) << name;  // cancelled
        EXPECT_FALSE(c.dirty) << name;
        EXPECT_FALSE(c.dirty_since) << name;
        EXPECT_TRUE(c.pending.empty()) << name;
        EXPECT_TRUE(c.to_vm.empty()) << name;
    }
}

TEST(CvarSession, MirrorOwnRetireAndAddonRows) {
    Cvars c;
    // Unlike write, mirror announces nothing, but the new value still has to be saved. It returns
    // false for an equal value and for a name that has no row.
    EXPECT_TRUE(c.mirror("farclip", "600"));
    EXPECT_TRUE(c.pending.empty());
    EXPECT_TRUE(c.dirty);
    EXPECT_FALSE(c.mirror("farclip", "600"));
    EXPECT_FALSE(c.mirror("nosuch", "1"));

    // A name without a row can be owned too, and without a value; ownership ignores case as the
    // rows do.
    c.own_for_session("NoSuch", std::nullopt);
    EXPECT_TRUE(c.is_session_owned("nosuch"));
    c.own_for_session("uiScale", "1.25");
    EXPECT_EQ(*c.get("uiScale"), "1.25");
    EXPECT_TRUE(c.is_session_owned("UISCALE"));

    c.file_entries = {{"FarClip", "1"}, {"OldThing", "7"}, {"myAddonVar", "on"}};
    // An entry that belongs to a registered row cannot be retired. One without a row is handed
    // back and removed, and the store turns dirty so that the next save drops it from the file.
    EXPECT_FALSE(c.retire_file_entry("farclip"));
    // mirror left the mark set, so it is cleared here to show that retiring an entry sets it
    // again.
    c.dirty = false;
    EXPECT_EQ(c.retire_file_entry("oldthing"), "7");
    EXPECT_TRUE(c.dirty);
    EXPECT_FALSE(c.file_entries.contains("OldThing"));

    // The file's value on, found under another case, wins over the add-on's default off.
    c.learn_addon_row("MyAddonVar", "off");
    EXPECT_EQ(*c.get("myaddonvar"), "on");
    EXPECT_TRUE(c.row("MyAddonVar")->addon);
    c.learn_addon_row("farclip", "9");
    // Only MyAddonVar added a row: 135 + 1. farclip already had one, so learning it again adds
    // none.
    EXPECT_EQ(c.rows.size(), 136u);
}

}  // namespace
}  // namespace session_cvars_store_test_file
