/*
 * Follows the chat settings file from text to interface and back. The format tests work on
 * strings: parse turns text into a Parsed, migrate adds what an older file lacks, and compose
 * writes the same text again. The file tests run load, restore and write in a temporary directory,
 * check when a flush is due with times passed in by hand, and give a Parsed to a real interpreter
 * through hand_over. Log lines are part of the checked behaviour and the log is shared, so a test
 * that counts them clears it first.
 */
#include "quarnel_app/interface/ui_chat/settings.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"
#include "quarnel_app/session/local_state.hpp"
#include "quarnel_ui/script.hpp"

namespace interface_ui_chat_settings_test_file {

namespace {

using namespace quarnel_app::ui_chat::settings;
using quarnel_app_test::slurp;
using quarnel_app_test::spit;
using quarnel_app_test::TempDir;

// The ids link names to mask bits: id n is bit n - 1, so Trade with id 2 is mask value 2. A name
// that is not listed here is read as a custom channel with id 0.
const std::vector<ShortcutRow> kRows = {{1, "General"}, {2, "Trade"}, {22, "LocalDefense"}, {26, "LookingForGroup"}};
const std::vector<std::pair<std::string, uint32_t>> kAutoJoin = {{"General", 1}, {"LocalDefense", 22}};
// The mask form of kAutoJoin, ids 1 and 22, which makes 2097153. The two must be changed together.
constexpr uint32_t kAutoJoinBits = (1u << 0) | (1u << 21);

size_t count_lines_with(std::string_view needle) {
    const std::vector<std::string> lines = engine::log::recent();
    return size_t(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& l) { return l.find(needle) != std::string::npos; }));
}

// Windows count from 1 in the file and from 0 here, so WINDOW 3 is frame(parsed, 2). The result
// points into parsed and is null when the file had no such window.
const ChatWindowLook* frame(const Parsed& parsed, size_t index) {
    for (const auto& [at, look] : parsed.windows)
        if (at == index) return &look;
    return nullptr;
}

// The text after the free comment block, byte for byte.
constexpr std::string_view kWritten =
    "# quarnel-writer 2\n"
    "\nVERSION 2\n\nADDEDVERSION 2\n\nOPTION_GUILD_RECRUITMENT_CHANNEL STANDARD\n"
    "\nCHANNELS\nRaidnight\nEND\n"
    "\nZONECHANNELS 3\n"
    "\nCOLORS\nSAY 255 255 255\nCHANNEL1 255 192 160\nEND\n\n"
    "WINDOW 1\nNAME General chat\nSIZE 14\nCOLOR 0 0 0 40\nLOCKED 1\nDOCKED 0\nSHOWN 1\n"
    "\nMESSAGES\nSYSTEM\nSAY\nEND\n"
    "\nCHANNELS\nRaidnight\nEND\n"
    "\nZONECHANNELS 3\n\nEND\n\n"
    "WINDOW 2\nSIZE 0\nCOLOR 0 0 0 40\nLOCKED 0\nDOCKED 1\nSHOWN 0\n"
    "\nMESSAGES\nCOMBAT_MISC_INFO\nMONEY\nEND\n"
    "\nCHANNELS\nEND\n"
    "\nZONECHANNELS 0\n\nEND\n\n";

TEST(ChatSettingsFormat, WrittenTextIsExactAndReadsBack) {
    ChatWindowLook first;
    first.name = "General chat";
    first.size = 14;
    first.color = {0, 0, 0, 40};
    first.shown = true;
    first.messages = {"SYSTEM", "SAY"};
    // LocalDefense's bit is outside the zone mask and ids above 32 are never written.
    first.channels = {{"General", 1}, {"Raidnight", 0}, {"Trade", 2}, {"LocalDefense", 22}, {"Far", 40}};
    ChatWindowLook second;
    second.color = {0, 0, 0, 40};
    second.locked = false;
    second.docked = 1;
    second.messages = {"COMBAT_MISC_INFO", "MONEY"};
    const std::vector<ChatWindowLook> looks = {first, second};
    const std::vector<ChatTypeColor> colours = {{"SAY", {255, 255, 255}}, {"CHANNEL1", {255, 192, 160}}};
    const std::vector<std::string> custom = {"Raidnight"};

    // The 3 is the zone mask, General and Trade, and false means the recruitment channel is not
    // automatic, written as STANDARD. In window 1, ids 1 and 2 fold into ZONECHANNELS 3, while
    // Raidnight has id 0 and is written by name.
    const std::string text = compose({looks, colours, custom, 3, false});
    const size_t marker = text.find(kMarker);
    ASSERT_NE(marker, std::string::npos);
    const std::string_view head = std::string_view(text).substr(0, marker);
    EXPECT_EQ(std::count(head.begin(), head.end(), '\n'), 6);
    // Steps from one line start to the next. This relies on the head ending in a line break, so
    // that the last step lands on its size and ends the loop.
    for (size_t at = 0; at < head.size(); at = head.find('\n', at) + 1) EXPECT_EQ(head[at], '#');
    EXPECT_EQ(std::string_view(text).substr(marker), kWritten);

    Parsed parsed = parse(text, kRows);
    // The text says ADDEDVERSION 2, so no newer groups are added, and the message lists are
    // already in the order migrate leaves them. That is why the result can be compared with the
    // input directly.
    migrate(parsed);
    EXPECT_FALSE(parsed.unmarked);
    EXPECT_FALSE(parsed.recruitment_auto);
    EXPECT_EQ(parsed.added_version, 2);
    EXPECT_EQ(parsed.zone_mask, 3u);
    EXPECT_EQ(parsed.custom_channels, custom);
    EXPECT_EQ(parsed.colours, colours);
    ASSERT_EQ(parsed.windows.size(), 2u);
    // The file stores names and bits, not the order of the list, so the order changes on reading.
    // LocalDefense and Far were never written and do not come back.
    ChatWindowLook want_first = first;
    want_first.channels = {{"Raidnight", 0}, {"General", 1}, {"Trade", 2}};  // custom first, then zone bits
    EXPECT_EQ(parsed.windows[0], std::make_pair(size_t{0}, want_first));
    EXPECT_EQ(parsed.windows[1], std::make_pair(size_t{1}, second));

    // Writing what was read gives the same file again.
    std::vector<ChatWindowLook> again;
    // The window numbers are dropped here, and compose numbers the looks by position. That gives
    // the same file because windows 1 and 2 have no gap between them.
    for (const auto& w : parsed.windows) again.push_back(w.second);
    EXPECT_EQ(compose({again, parsed.colours, parsed.custom_channels, *parsed.zone_mask, parsed.recruitment_auto}),
              text);
}

TEST(ChatSettingsFormat, ReaderRules) {
    engine::log::clear_recent();
    // Keywords are accepted in lower case and with CRLF line ends. WINDOW 0 and WINDOW x open no
    // window, so the lines after them belong to none: SIZE 99 has no effect, and the channel list
    // becomes the custom channels of the whole file.
    const std::string text =
        "version 2\r\n"
        "addedversion 2\r\n"
        "WINDOW 0\n"
        "SIZE 99\n"
        "WINDOW x\n"
        "CHANNELS\n  Guild Raid  \nEND\n"  // read at top level after the bad WINDOW line
        "colors\nsay 300 10 10\nwhisper 1 2\nend\n"
        "WINDOW 3 SIZE 12 SHOWN 0\n"
        "   NAME   My  Tab  \n"
        "LOCKED\n"
        "DOCKED\n"
        "channels\ntrade\nCustomOne\nend\n"
        "ZONECHANNELS 2\n"
        "end\n"
        "window 4\nSIZE -5\nDOCKED 0\nLOCKED 0\nSHOWN +1\nCOLOR 1 2 x\n"
        "messages\nsay\nNOT_A_GROUP\nsystem\nEND\n"
        "WINDOW 5\nDOCKED 3\n";  // never closed
    Parsed parsed = parse(text, kRows);
    EXPECT_EQ(count_lines_with("chat cache: WINDOW line with no number ignored: WINDOW x"), 1u);
    EXPECT_EQ(count_lines_with("WINDOW line with no number"), 1u);  // WINDOW 0 is silent
    // The text has no marker line, and that alone makes it unmarked, whatever its version lines
    // say.
    EXPECT_TRUE(parsed.unmarked);
    EXPECT_EQ(parsed.custom_channels, std::vector<std::string>{"Guild Raid"});
    // A colour part that does not fit a byte, such as 300, becomes 0, and so does one that is
    // missing, as the third of WHISPER. The type names are turned to capitals.
    EXPECT_EQ(parsed.colours, (std::vector<ChatTypeColor>{{"SAY", {0, 10, 10}}, {"WHISPER", {1, 2, 0}}}));
    ASSERT_EQ(parsed.windows.size(), 3u);

    const ChatWindowLook* third = frame(parsed, 2);
    ASSERT_NE(third, nullptr);
    // The size stands on the WINDOW line itself, behind the number, and still counts.
    EXPECT_EQ(third->size, 12);
    EXPECT_FALSE(third->shown);
    // Blanks around the name are cut and those inside it are kept.
    EXPECT_EQ(third->name, "My  Tab");
    // LOCKED without a value leaves the window locked, and DOCKED without one leaves it undocked.
    EXPECT_TRUE(third->locked);
    EXPECT_EQ(third->docked, std::nullopt);
    using Channels = std::vector<std::pair<std::string, uint32_t>>;
    // A listed channel keeps the spelling of the file but is matched without regard to case, so
    // trade gets id 2. ZONECHANNELS 2 is bit 1, the same id.
    EXPECT_EQ(third->channels, (Channels{{"trade", 2}, {"CustomOne", 0}}));  // bit of Trade not added twice

    const ChatWindowLook* fourth = frame(parsed, 3);
    ASSERT_NE(fourth, nullptr);
    // A negative size reads as 0.
    EXPECT_EQ(fourth->size, 0);
    // DOCKED 0 means not docked and is kept as no value, not as position 0.
    EXPECT_EQ(fourth->docked, std::nullopt);
    EXPECT_FALSE(fourth->locked);
    EXPECT_TRUE(fourth->shown);
    // The x and the missing fourth number both read as 0, and the parts before them are kept.
    EXPECT_EQ(fourth->color, (std::array<uint8_t, 4>{1, 2, 0, 0}));
    migrate(parsed);
    // The pointer taken before migrate still shows the window, since the looks are edited in
    // place. The unknown group is gone and the known ones stand in stock order, SYSTEM before SAY,
    // not in file order.
    EXPECT_EQ(fourth->messages, (std::vector<std::string>{"SYSTEM", "SAY"}));

    // The text ends inside this window without END, and the window is kept with what was read so
    // far.
    const ChatWindowLook* fifth = frame(parsed, 4);
    ASSERT_NE(fifth, nullptr);
    EXPECT_EQ(fifth->docked, 3);
}

TEST(ChatSettingsFormat, TopLevelValues) {
    struct Case {
        std::string text;
        std::optional<uint32_t> mask;
        bool recruitment;
        uint8_t added;
    };
    // 4194305 is bits 22 and 0. A mask of -1 or 4294967296 does not fit 32 bits and leaves the
    // mask unset, which is not the same as 0. ADDEDVERSION 256 does not fit a byte and reads as 0.
    // Recruitment stays automatic unless the option says STANDARD in capitals: a missing value or
    // lower case does not switch it off.
    const Case cases[] = {
        {"", std::nullopt, true, 0},
        {"ZONECHANNELS +4194305\nOPTION_GUILD_RECRUITMENT_CHANNEL STANDARD\nADDEDVERSION 1\n", 4194305u, false, 1},
        {"ZONECHANNELS -1\nOPTION_GUILD_RECRUITMENT_CHANNEL\nADDEDVERSION 256\n", std::nullopt, true, 0},
        {"ZONECHANNELS 4294967296\nOPTION_GUILD_RECRUITMENT_CHANNEL standard\n", std::nullopt, true, 0},
    };
    for (const Case& c : cases) {
        const Parsed parsed = parse(c.text, kRows);
        EXPECT_EQ(parsed.zone_mask, c.mask) << c.text;
        EXPECT_EQ(parsed.recruitment_auto, c.recruitment) << c.text;
        EXPECT_EQ(parsed.added_version, c.added) << c.text;
    }
}

TEST(ChatSettingsFormat, OlderFilesGainTheNewerStockGroups) {
    const auto has = [](const ChatWindowLook* look, std::string_view group) {
        return std::find(look->messages.begin(), look->messages.end(), group) != look->messages.end();
    };
    const std::string windows = "WINDOW 1\nMESSAGES\nSAY\nEND\nEND\nWINDOW 2\nMESSAGES\nCOMBAT_MISC_INFO\nEND\nEND\n";
    struct Case {
        std::string added;
        bool faction, money;
    };
    // Without a version line the file counts as version 0 and gains both groups; version 1 gains
    // MONEY alone and version 2 nothing. They go to window 2 with the combat group, and window 1
    // keeps its single SAY.
    for (const Case& c : {Case{"", true, true}, Case{"ADDEDVERSION 1\n", false, true}, Case{"ADDEDVERSION 2\n", false, false}}) {
        Parsed parsed = parse(c.added + windows, kRows);
        migrate(parsed);
        const ChatWindowLook* second = frame(parsed, 1);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(has(second, "COMBAT_FACTION_CHANGE"), c.faction) << c.added;
        EXPECT_EQ(has(second, "MONEY"), c.money) << c.added;
        EXPECT_EQ(frame(parsed, 0)->messages, std::vector<std::string>{"SAY"}) << c.added;
    }
}

TEST(ChatSettingsFormat, MissingEndSwallowsTheRest) {
    // A list ends at END and at nothing else, so keywords inside it are taken as channel names. No
    // window or colour is read from such a file.
    const Parsed parsed = parse("CHANNELS\nOne\nWINDOW 1\nCOLORS\nSAY 1 2 3\n", kRows);
    EXPECT_EQ(parsed.custom_channels, (std::vector<std::string>{"One", "WINDOW 1", "COLORS", "SAY 1 2 3"}));
    EXPECT_TRUE(parsed.windows.empty());
    EXPECT_TRUE(parsed.colours.empty());
}

TEST(ChatSettingsFormat, HostileTextNeverBreaksTheReader) {
    // Pieces the reader gives a meaning to, mixed with bytes that are not UTF-8, a NUL and numbers
    // at or past the 32-bit limit. The line break is listed twice to make it more likely, so the
    // texts have more lines that start with a keyword.
    const std::vector<std::string> words = {"WINDOW", "END", "CHANNELS", "COLORS", "MESSAGES", "NAME", "SIZE",
                                            "ZONECHANNELS", "DOCKED", "LOCKED", "COLOR", "4294967295", "+",
                                            "-", "99999999999999999999", "\r", "\n", "\n", " ", "#", "\xff\xfe",
                                            std::string("\0", 1), "1", "0"};
    // The fixed seed produces the same 300 texts on every run, so a failure can be repeated.
    std::mt19937 rng(7);
    // Kept so that the filter can be put back at the end. Left at Error, it would hide the
    // warnings that later tests count.
    const engine::log::Filter kept = engine::log::filter();
    engine::log::set_level(engine::log::Level::Error);  // the no-number warnings of the noise
    for (int round = 0; round < 300; ++round) {
        std::string text;
        const int n = int(rng() % 200);
        for (int i = 0; i < n; ++i) {
            text += words[rng() % words.size()];
            if (rng() % 3 == 0) text += ' ';
        }
        Parsed parsed = parse(text, kRows);
        migrate(parsed);
        // A window needs a WINDOW line of its own, so there can never be more windows than lines.
        // The added 1 covers a last line without a line break.
        const size_t lines = size_t(std::count(text.begin(), text.end(), '\n')) + 1;
        EXPECT_LE(parsed.windows.size(), lines);
        for (const auto& [index, look] : parsed.windows) EXPECT_GE(look.size, 0);
    }
    engine::log::set_filter(kept);
}

TEST(ChatSettingsFile, MissingFileGivesTheDefaultsSilently) {
    TempDir home;
    engine::env::ScopedEnv env{{{"QUARNEL_HOME", home.str()}}};
    const auto path = quarnel_app::local_state::chat_character_path("Realm", "Ann");
    ASSERT_TRUE(path);
    engine::log::clear_recent();
    const Loaded loaded = load(*path, kRows, kAutoJoin);
    EXPECT_FALSE(loaded.from_disk);
    // A missing file has nothing to lose, so its path may be written straight away.
    EXPECT_EQ(loaded.writable, *path);
    EXPECT_EQ(count_lines_with("chat cache:"), 0u);
    ASSERT_EQ(loaded.parsed.windows.size(), 1u);
    ChatWindowLook want = ChatWindowLook::stock(0);
    // The defaults are a single stock window that listens to the automatically joined channels.
    want.channels = {kAutoJoin.begin(), kAutoJoin.end()};
    EXPECT_EQ(loaded.parsed.windows[0].second, want);
    EXPECT_FALSE(loaded.parsed.unmarked);
    EXPECT_TRUE(loaded.parsed.recruitment_auto);
    // load leaves the mask unset when no file gave one, and restore is what seats it. Until then
    // write refuses.
    EXPECT_EQ(loaded.parsed.zone_mask, std::nullopt);
}

TEST(ChatSettingsFile, UnreadableFileIsKeptAsideBeforeTheFirstWrite) {
    TempDir home;
    engine::env::ScopedEnv env{{{"QUARNEL_HOME", home.str()}}};
    const auto path = quarnel_app::local_state::chat_character_path("Realm", "Ann");
    ASSERT_TRUE(path);
    // The byte \xe9 opens a longer UTF-8 sequence and a line break follows it, so the text cannot
    // be decoded.
    const std::string broken = "WINDOW 1\nNAME Caf\xe9\nEND\n";  // Latin-1, not UTF-8
    spit(*path, broken);
    engine::log::clear_recent();

    const Loaded loaded = load(*path, kRows, kAutoJoin);
    EXPECT_FALSE(loaded.from_disk);
    EXPECT_EQ(count_lines_with("chat cache: cannot read " + path->string() + ": "), 1u);
    EXPECT_EQ(count_lines_with("WARN"), 1u);
    // The player's text is moved aside during load, before any caller can write to the path.
    EXPECT_EQ(slurp(kept_aside_path(*path)), broken);
    ASSERT_EQ(loaded.writable, *path);

    const std::vector<ChatWindowLook> looks = {loaded.parsed.windows[0].second};
    // The mask is passed in because load has not set one, and write would refuse without it.
    ASSERT_TRUE(write(*loaded.writable, kAutoJoinBits, looks, {}, {}, true));
    EXPECT_NE(slurp(*path).find(kMarker), std::string::npos);
    EXPECT_EQ(slurp(kept_aside_path(*path)), broken);

    // When even the move fails, the settings are not written over.
    std::filesystem::remove(*path);
    std::filesystem::remove(kept_aside_path(*path));
    // With a directory at the path the reading fails, and the non-empty directory at the
    // kept-aside name makes the move fail too. load then returns no writable path, so nothing can
    // replace what is there.
    std::filesystem::create_directories(*path);
    spit(kept_aside_path(*path) / "older", "x");
    EXPECT_EQ(load(*path, kRows, kAutoJoin).writable, std::nullopt);
}

TEST(ChatSettingsFile, UnmarkedFileIsRepaired) {
    Parsed foreign = parse("ZONECHANNELS 2\nWINDOW 1\nCHANNELS\ngeneral\nEND\nEND\nWINDOW 2\nEND\n", kRows);
    ASSERT_TRUE(foreign.unmarked);
    // Repairing adds bits and takes none away: 2 joined with 2097153 gives 2097155, so Trade
    // stays.
    EXPECT_TRUE(repair_unmarked(foreign, kAutoJoin, kAutoJoinBits));
    EXPECT_EQ(foreign.zone_mask, 2u | kAutoJoinBits);
    using Channels = std::vector<std::pair<std::string, uint32_t>>;
    // General is already listed in lower case and is not added again, so only LocalDefense is new.
    // Window 2 lists nothing and stays that way.
    EXPECT_EQ(frame(foreign, 0)->channels, (Channels{{"general", 1}, {"LocalDefense", 22}}));
    EXPECT_TRUE(frame(foreign, 1)->channels.empty());

    Parsed ours = parse(std::string(kMarker) + "\nZONECHANNELS 2\nWINDOW 1\nEND\n", kRows);
    const Parsed before = ours;
    // With the marker the missing automatic channels are taken as they stand, and the parsed data
    // must not change at all.
    EXPECT_FALSE(repair_unmarked(ours, kAutoJoin, kAutoJoinBits));
    EXPECT_EQ(ours, before);
}

TEST(ChatSettingsFile, RestoreOncePerInterpreterAndFlushAtExit) {
    TempDir home;
    engine::env::ScopedEnv env{{{"QUARNEL_HOME", home.str()}}};
    const quarnel_app::CharacterIdentity ann{"Realm", "Ann"};
    const auto path = quarnel_app::local_state::chat_character_path(ann.realm, ann.character);
    // A fixed time is handed to each call, so no step waits on the real clock.
    const Clock::time_point now{std::chrono::seconds(50)};
    ChatWindowFile file;

    // First login: the defaults, seated with the automatically joined channels, nothing dirty.
    const std::optional<Parsed> first = restore(file, ann, 1, kRows, kAutoJoin);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->zone_mask, kAutoJoinBits);
    EXPECT_FALSE(file.dirty);
    EXPECT_EQ(file.path, path);
    EXPECT_FALSE(restore(file, ann, 1, kRows, kAutoJoin));  // once per interpreter and character
    // The defaults are not a change, so a first login by itself writes no file during play.
    EXPECT_EQ(begin_flush(file, 1, false, now), std::nullopt);
    EXPECT_EQ(begin_flush(file, 1, true, now), path);  // exit writes whenever restored

    // A change seen by another interpreter does not make this one dirty.
    note_change(file, 2, now);
    EXPECT_EQ(begin_flush(file, 1, false, now + std::chrono::seconds(5)), std::nullopt);
    // An interpreter that restored nothing never writes, not even at exit.
    EXPECT_EQ(begin_flush(file, 3, true, now), std::nullopt);

    // A reload reads again; a foreign file without the marker is repaired and written at once.
    spit(*path, "ZONECHANNELS 2\nWINDOW 1\nCHANNELS\nRaidnight\nEND\nEND\n");
    engine::log::clear_recent();
    // A new interpreter number for the same character is what a reload looks like, and it makes
    // restore read the file again.
    const std::optional<Parsed> again = restore(file, ann, 4, kRows, kAutoJoin);
    ASSERT_TRUE(again);
    EXPECT_EQ(count_lines_with("chat cache: repaired an unmarked file's zone channels for Ann on Realm"), 1u);
    EXPECT_EQ(count_lines_with("chat cache: 1 windows, 0 colour rows, 0 custom channels restored"), 1u);
    EXPECT_EQ(again->zone_mask, 2u | kAutoJoinBits);
    EXPECT_TRUE(file.dirty);
    // The repair set dirty without a time of last change, so there is no second to wait for.
    // begin_flush clears dirty as it gives out the path, and a further flush would find nothing to
    // do.
    EXPECT_EQ(begin_flush(file, 4, false, now), path);
    EXPECT_FALSE(file.dirty);
}

TEST(ChatSettingsFile, WhenAFlushWrites) {
    const Clock::time_point now{std::chrono::seconds(100)};
    // Builds a time of last change that lies ms milliseconds before now.
    const auto ago = [&](int ms) { return std::optional(now - std::chrono::milliseconds(ms)); };
    struct Case {
        std::optional<Clock::time_point> last;
        bool exiting, dirty, restored, writes;
    };
    // At exit the restore alone decides: clean settings are written when it ran, and changed ones
    // are not when it did not. During play the settings must be dirty and the last change at least
    // 1000 ms old or unknown, so 999 ms still waits and 1000 ms writes.
    const Case cases[] = {
        {std::nullopt, true, false, true, true},   {std::nullopt, true, true, false, false},
        {std::nullopt, false, true, false, true},  {ago(10), true, false, true, true},
        {ago(999), false, true, true, false},      {ago(1000), false, true, true, true},
        {ago(5000), false, false, true, false},    {std::nullopt, false, false, true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(should_write(c.last, c.exiting, c.dirty, c.restored, now), c.writes)
            << c.exiting << c.dirty << c.restored << bool(c.last);
}

TEST(ChatSettingsFile, WriteRefusesWithoutASeatedMaskAndReportsFailures) {
    TempDir home;
    const auto path = home.path() / "chat" / "Realm-Ann.txt";
    engine::log::clear_recent();
    // An unset mask stops the write before the disk is touched. Written as 0 it would read back as
    // a player who left every zone channel.
    EXPECT_FALSE(write(path, std::nullopt, {}, {}, {}, true));
    EXPECT_EQ(count_lines_with("chat cache: refusing to write " + path.string() +
                               " \u2014 the zone mask has not been seated"),
              1u);
    EXPECT_FALSE(std::filesystem::exists(path));

    spit(home.path() / "blocker", "file");
    // Here the mask 0 is a seated value and passes, so the failure comes from the disk: blocker is
    // a file and cannot hold x.txt.
    EXPECT_FALSE(write(home.path() / "blocker" / "x.txt", 0u, {}, {}, {}, true));
    EXPECT_EQ(count_lines_with("chat cache: cannot write "), 1u);
}

TEST(ChatSettingsFile, HandOverFillsTheInterfaceAndFiresItsEvents) {
    auto made = quarnel_ui::script::UiScript::create();
    ASSERT_TRUE(made) << made.error().message;
    quarnel_ui::script::UiScript& host = *made;
    // The frame registers before hand_over runs, otherwise its events would be missed. It counts
    // window events and colour events apart and keeps the three colour parts of SAY.
    ASSERT_TRUE(host.run("Windows, Colours, Say = 0, 0, '' local f = CreateFrame('Frame')\n"
                         "f:RegisterEvent('UPDATE_CHAT_WINDOWS') f:RegisterEvent('UPDATE_CHAT_COLOR')\n"
                         "f:SetScript('OnEvent', function()\n"
                         "  if event == 'UPDATE_CHAT_WINDOWS' then Windows = Windows + 1 else Colours = Colours + 1 end\n"
                         "  if arg1 == 'SAY' then Say = string.format('%.7f %.7f %d', arg2, arg3, arg4) end\n"
                         "end)"));
    Parsed parsed = parse("OPTION_GUILD_RECRUITMENT_CHANNEL STANDARD\nCOLORS\nsay 51 1 255\nEND\n"
                          "WINDOW 1\nNAME Talk\nEND\n",
                          kRows);
    hand_over(host, parsed);
    EXPECT_EQ(host.guild_recruitment_mode(), 0);
    EXPECT_EQ(host.chat_window_looks()[0].name, "Talk");
    EXPECT_EQ(host.eval_integer("return Windows"), 1);
    // One event is fired for each colour the interpreter knows, not just for the single row in the
    // file, so scripts see the whole set.
    EXPECT_EQ(host.eval_integer("return Colours"), int64_t(host.chat_colors().size()));
    // Bytes are divided by 255 on the way to scripts: 51 gives 0.2, 1 gives 0.0039216 and 255
    // gives 1.
    EXPECT_EQ(host.eval_string("return Say"), "0.2000000 0.0039216 1");
}

}  // namespace
}  // namespace interface_ui_chat_settings_test_file
