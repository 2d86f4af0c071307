/*
 * Checks the chat and combat logs by writing real files into temporary home folders and reading
 * them back. A test builds a ChatLogFiles with a fixed clock, switches a log on or off with set,
 * writes through record and compares the exact contents of the files under Logs. Notices and
 * warnings are read from the engine's list of recent log lines, which the tests share, so a test
 * that counts them clears that list first. The last two tests reach the same switches from
 * interface scripts, first through apply_logging_changes and then through the registered system.
 */
#include "quarnel_app/interface/ui_chat/logging.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"
#include "quarnel_app/interface/ui_chat/frames.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_ui/script.hpp"

namespace ui_chat_logging_test {
namespace {

using namespace quarnel_app::ui_chat::logging;
using quarnel_app_test::slurp;
using quarnel_app_test::spit;
using quarnel_app_test::TempDir;

// The order is month, day, hour, minute, second, millisecond, as the stamp below spells out.
constexpr WallTime kAt{7, 4, 9, 5, 3, 42};
// The two trailing spaces separate the stamp from the text in a log line. They are not part of
// what stamp() returns, which ends at the milliseconds.
constexpr const char* kStamp = "7/4 09:05:03.042  ";

// Both arguments are callables. The home is captured by copy, so the lambda stays valid after the
// caller's argument is gone; nullopt stands for having no home folder.
ChatLogFiles files_in(const std::optional<std::filesystem::path>& home) {
    return ChatLogFiles([home] { return home; }, [] { return kAt; });
}

// Despite the parameter's name the match may start anywhere in the line, because a recent line can
// carry other text, such as its level, ahead of the message.
std::vector<std::string> logged_with(std::string_view prefix) {
    std::vector<std::string> out;
    for (const std::string& line : engine::log::recent())
        if (line.find(prefix) != std::string::npos) out.push_back(line);
    return out;
}

TEST(ChatLogStamp, MonthAndDayBareEverythingElsePadded) {
    struct Case {
        WallTime at;
        const char* text;
    };
    const Case cases[] = {
        {{7, 4, 9, 5, 3, 42}, "7/4 09:05:03.042"},
        {{1, 1, 0, 0, 0, 0}, "1/1 00:00:00.000"},
        {{12, 31, 23, 59, 59, 999}, "12/31 23:59:59.999"},
        {{10, 9, 12, 0, 7, 5}, "10/9 12:00:07.005"},
        {{3, 17, 18, 40, 0, 100}, "3/17 18:40:00.100"},
    };
    for (const Case& c : cases) EXPECT_EQ(stamp(c.at), c.text);
    // The current time cannot be predicted, so only its shape is checked. regex_match must cover
    // the whole string, so stray characters at either end fail too.
    EXPECT_TRUE(std::regex_match(stamp(), std::regex(R"(\d{1,2}/\d{1,2} \d\d:\d\d:\d\d\.\d{3})"))) << stamp();
}

TEST(ChatLogFiles, LinesGoToTheLogOfTheirKind) {
    TempDir home;
    auto files = files_in(home.path());
    files.set(Which::Chat, true);
    files.set(Which::Combat, true);
    // The kinds used below straddle the split between the logs: 37 still goes to the chat log and
    // 38 already to the combat log.
    struct Line {
        uint8_t kind;
        const char* text;
    };
    // Say, System, BgSystemHorde; CombatMiscInfo, SpellSelfDamage, CombatFactionChange.
    for (const Line& l : {Line{0, "say"}, Line{10, "system"}, Line{37, "horde"}, Line{38, "misc"},
                          Line{57, "spell"}, Line{92, "faction"}})
        files.record(log_for_kind(l.kind), l.text);
    const auto logs = home.path() / "Logs";
    // The logs are still open while they are read back, so this also requires record to have
    // handed each line to the file before returning.
    EXPECT_EQ(slurp(logs / "ChatLog.txt"), std::string(kStamp) + "say\n" + kStamp + "system\n" + kStamp + "horde\n");
    EXPECT_EQ(slurp(logs / "CombatLog.txt"),
              std::string(kStamp) + "misc\n" + kStamp + "spell\n" + kStamp + "faction\n");

    // With only the chat log on, combat lines are written nowhere.
    files.set(Which::Combat, false);
    files.record(log_for_kind(57), "lost");
    files.record(log_for_kind(0), "kept");
    // Both files are compared again, since a combat line that strayed into the chat log would show
    // only there.
    EXPECT_EQ(slurp(logs / "CombatLog.txt"),
              std::string(kStamp) + "misc\n" + kStamp + "spell\n" + kStamp + "faction\n");
    EXPECT_EQ(slurp(logs / "ChatLog.txt"),
              std::string(kStamp) + "say\n" + kStamp + "system\n" + kStamp + "horde\n" + kStamp + "kept\n");
}

TEST(ChatLogFiles, SwitchingOnTwiceOpensOnceAndOffStopsWriting) {
    TempDir home;
    // Without this, a "logging to" notice left by an earlier test would be counted below.
    engine::log::clear_recent();
    auto files = files_in(home.path());
    files.set(Which::Chat, true);
    files.set(Which::Chat, true);
    EXPECT_EQ(logged_with("chat: logging to").size(), 1u);
    EXPECT_TRUE(files.is_open(Which::Chat));
    EXPECT_FALSE(files.is_open(Which::Combat));
    files.record(Which::Chat, "a");
    files.set(Which::Chat, false);
    EXPECT_FALSE(files.is_open(Which::Chat));
    files.record(Which::Chat, "b");
    // Reopening must append: "a" from before the pause survives, "b" was recorded while the log
    // was off and is missing, and "c" follows.
    files.set(Which::Chat, true);
    files.record(Which::Chat, "c");
    EXPECT_EQ(slurp(home.path() / "Logs" / "ChatLog.txt"), std::string(kStamp) + "a\n" + kStamp + "c\n");
    // A log that was never switched on leaves no empty file behind.
    EXPECT_FALSE(std::filesystem::exists(home.path() / "Logs" / "CombatLog.txt"));
}

TEST(ChatLogFiles, AppendsToWhatEarlierSessionsWrote) {
    TempDir home;
    const auto path = home.path() / "Logs" / "CombatLog.txt";
    spit(path, "from last week\n");
    // Each pass stands for one session: the object is destroyed at the end of the body, and the
    // next one has to open the same file and add to its end.
    for (const char* text : {"first", "second"}) {
        auto files = files_in(home.path());
        files.set(Which::Combat, true);
        files.record(Which::Combat, text);
    }
    EXPECT_EQ(slurp(path), std::string("from last week\n") + kStamp + "first\n" + kStamp + "second\n");
}

TEST(ChatLogFiles, WithoutHomeNothingOpensAndNothingIsSaid) {
    engine::log::clear_recent();
    auto files = files_in(std::nullopt);
    files.set(Which::Chat, true);
    files.record(Which::Chat, "x");
    EXPECT_FALSE(files.is_open(Which::Chat));
    // The short text matches the opening notice as well as the warning, so neither may appear.
    EXPECT_TRUE(logged_with("chat: ").empty());
}

TEST(ChatLogFiles, UnopenablePlacesWarnOncePerAttemptAndStayClosed) {
    TempDir home;
    // A file where the folder should be, and a folder where the combat log should be.
    spit(home.path() / "Logs", "not a folder");
    TempDir other;
    std::filesystem::create_directories(other.path() / "Logs" / "CombatLog.txt");
    TempDir piped;
    std::filesystem::create_directories(piped.path() / "Logs");
    // Opening a pipe for writing normally blocks until someone reads from it, so a plain blocking
    // open would hang this test instead of failing it.
    ASSERT_EQ(::mkfifo((piped.path() / "Logs" / "ChatLog.txt").c_str(), 0600), 0);
    engine::log::clear_recent();

    auto blocked = files_in(home.path());
    blocked.set(Which::Chat, true);
    // A failed attempt leaves the log closed, so switching it on again is a new attempt with its
    // own warning, unlike a repeat on a log that is already open.
    blocked.set(Which::Chat, true);
    blocked.record(Which::Chat, "x");
    EXPECT_FALSE(blocked.is_open(Which::Chat));
    EXPECT_EQ(slurp(home.path() / "Logs"), "not a folder");

    auto shadowed = files_in(other.path());
    shadowed.set(Which::Combat, true);
    EXPECT_FALSE(shadowed.is_open(Which::Combat));

    // A pipe without a reader is refused at once rather than waited on.
    auto stalled = files_in(piped.path());
    stalled.set(Which::Chat, true);
    EXPECT_FALSE(stalled.is_open(Which::Chat));

    const auto warnings = logged_with("chat: cannot open ");
    // Two come from blocked, one from shadowed and one from stalled, in that order, so index 2
    // below is the combat log's. The record call on the closed log adds none.
    ASSERT_EQ(warnings.size(), 4u);
    const std::string chat_path = (home.path() / "Logs" / "ChatLog.txt").string();
    EXPECT_NE(warnings[0].find("WARN"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("chat: cannot open " + chat_path + ": "), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[2].find((other.path() / "Logs" / "CombatLog.txt").string() + ": "), std::string::npos)
        << warnings[2];
}

TEST(ChatLogFiles, AFailedWriteClosesTheLogSilentlyUntilSwitchedOnAgain) {
    TempDir home;
    std::filesystem::create_directories(home.path() / "Logs");
    // On Linux /dev/full opens normally but fails each write as if the disk were full, which
    // separates a failed write from a failed open.
    std::filesystem::create_symlink("/dev/full", home.path() / "Logs" / "ChatLog.txt");
    engine::log::clear_recent();
    auto files = files_in(home.path());
    files.set(Which::Chat, true);
    ASSERT_TRUE(files.is_open(Which::Chat));
    files.record(Which::Chat, "disk is full");
    EXPECT_FALSE(files.is_open(Which::Chat));
    files.record(Which::Chat, "ignored");
    EXPECT_TRUE(logged_with("chat: cannot").empty());
    // The failure is not remembered: the log is merely closed, so a later switch opens it as
    // usual.
    files.set(Which::Chat, true);
    EXPECT_TRUE(files.is_open(Which::Chat));
}

TEST(ChatLogSync, FollowsOnlyTheChangesTheInterfaceReports) {
    TempDir home;
    auto files = files_in(home.path());
    // A null host is accepted and changes nothing.
    apply_logging_changes(nullptr, files);
    EXPECT_FALSE(files.is_open(Which::Chat));

    auto host = quarnel_ui::script::UiScript::create();
    ASSERT_TRUE(host.has_value());
    apply_logging_changes(&*host, files);
    EXPECT_FALSE(files.is_open(Which::Chat));

    ASSERT_TRUE(host->run("LoggingChat(1)").has_value());
    apply_logging_changes(&*host, files);
    EXPECT_TRUE(files.is_open(Which::Chat));
    EXPECT_FALSE(files.is_open(Which::Combat));

    // Without a reported change the logs stay as they are, even when they differ from the flags.
    files.set(Which::Chat, false);
    // The earlier call used up the report of LoggingChat(1). If the flags were simply copied each
    // time, the chat log would reopen here.
    apply_logging_changes(&*host, files);
    EXPECT_FALSE(files.is_open(Which::Chat));

    // Both changes are made in one script run and must be taken up by a single call.
    ASSERT_TRUE(host->run("LoggingCombat(1) LoggingChat(0)").has_value());
    apply_logging_changes(&*host, files);
    EXPECT_FALSE(files.is_open(Which::Chat));
    EXPECT_TRUE(files.is_open(Which::Combat));
}

TEST(ChatLogSync, TheSystemSwitchesTheChatWindowsLogsFromTheInstalledInterface) {
    // Declared before the world so that it is destroyed after it, and with it after the log files
    // the world holds.
    TempDir home;
    engine::World w;
    w.insert_resource(quarnel_app::ui_chat::frames::ChatWindows{files_in(home.path()), {}, {}, false});
    const auto sync = w.register_system("sync_chat_logging", &sync_chat_logging);
    // Looks the resource up afresh on each call instead of keeping a reference across system runs.
    const auto files = [&]() -> const ChatLogFiles& { return w.res<quarnel_app::ui_chat::frames::ChatWindows>()->files; };
    ASSERT_TRUE(w.run_system(sync));  // no interface: nothing to follow

    auto host = quarnel_ui::script::UiScript::create();
    ASSERT_TRUE(host.has_value());
    ASSERT_TRUE(host->run("LoggingCombat(1)").has_value());
    // The script ran before the host was moved into the world, so the reported change has to
    // survive the move and wait for the next run of the system.
    quarnel_app::ui_script::install_vm(w, std::move(*host));
    ASSERT_TRUE(w.run_system(sync));
    EXPECT_FALSE(files().is_open(Which::Chat));
    EXPECT_TRUE(files().is_open(Which::Combat));
    EXPECT_TRUE(std::filesystem::exists(home.path() / "Logs" / "CombatLog.txt"));
}

}  // namespace
}  // namespace ui_chat_logging_test
