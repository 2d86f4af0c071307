// What a chat line must be to become a bubble: the kinds and switches the queue takes, the refusal
// reasons it traces, the visible text left after markup removal, the word count and reading time.
#include "quarnel_app/game/chat_bubble/line.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "engine/core/env.hpp"
#include "quarnel_assets/trace.hpp"

namespace chat_bubble_line_test {
namespace {

namespace cb = quarnel_app::chat_bubble;
using quarnel_app::ui_chat::event::ChatEventKind;

// Each row is checked twice, once on the reason push_refusal gives and once on what push does to a
// queue, so the two cannot drift apart unnoticed.
TEST(BubbleLine, TheQueueTakesTheFiveKindsWhileTheirSwitchIsOn) {
    struct Case {
        ChatEventKind kind;
        cb::BubbleConfig config;
        uint64_t sender;
        // Empty means the line is taken; otherwise this is the exact reason text, which starts
        // with the kind's name except for a missing sender.
        std::optional<std::string> refusal;
    };
    const cb::BubbleConfig standard{};  // say and yell on, party off
    const cb::BubbleConfig all_off{false, false};
    const cb::BubbleConfig party_on{true, true};
    // Each refused row leaves one possible cause. The kinds that never bubble run with both
    // switches on, so no switch can be what stops them, and the sender of 0 comes with a Say that
    // the same config takes from sender 7. Kind 200 has no name to print, so its reason carries
    // the number.
    const Case cases[] = {
        {ChatEventKind::Say, standard, 7, std::nullopt},
        {ChatEventKind::Yell, standard, 7, std::nullopt},
        {ChatEventKind::MonsterSay, standard, 7, std::nullopt},
        {ChatEventKind::MonsterYell, standard, 7, std::nullopt},
        {ChatEventKind::Party, standard, 7, "Party-cvar-off"},
        {ChatEventKind::Party, party_on, 7, std::nullopt},
        {ChatEventKind::Say, all_off, 7, "Say-cvar-off"},
        {ChatEventKind::MonsterYell, all_off, 7, "MonsterYell-cvar-off"},
        {ChatEventKind::Party, all_off, 7, "Party-cvar-off"},
        {ChatEventKind::Whisper, party_on, 7, "Whisper-never-bubbles"},
        {ChatEventKind::Emote, party_on, 7, "Emote-never-bubbles"},
        {ChatEventKind::MonsterEmote, party_on, 7, "MonsterEmote-never-bubbles"},
        {ChatEventKind::Raid, party_on, 7, "Raid-never-bubbles"},
        {ChatEventKind::CombatFactionChange, party_on, 7, "CombatFactionChange-never-bubbles"},
        {static_cast<ChatEventKind>(200), party_on, 7, "200-never-bubbles"},
        {ChatEventKind::Say, standard, 0, "senderless"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cb::push_refusal(c.config, c.sender, c.kind), c.refusal) << cb::kind_name(c.kind);
        // A fresh queue for each row, so that an earlier accepted line cannot hide a refusal.
        cb::BubbleQueue queue;
        queue.push(c.config, c.sender, c.kind, "hi");
        if (c.refusal) {
            EXPECT_TRUE(queue.lines.empty()) << cb::kind_name(c.kind);
        } else {
            // Comparing the whole vector also catches a line queued twice or a changed field. The
            // extra parentheses keep the preprocessor from splitting the macro's arguments at the
            // commas inside the braces.
            EXPECT_EQ(queue.lines, (std::vector<cb::QueuedLine>{{c.sender, c.kind, "hi"}})) << cb::kind_name(c.kind);
        }
    }
}

TEST(BubbleLine, RefusalsAreTracedOnTheBubbleTag) {
    // The process id keeps test processes running at the same time from writing to one file.
    const auto path = std::filesystem::temp_directory_path() / ("quarnel-bub-trace-" + std::to_string(::getpid()));
    std::string text;
    {
        engine::env::ScopedEnv env({{"QUARNEL_MOVE_TRACE", path.string()}, {"QUARNEL_MOVE_TRACE_TAGS", "bub"}});
        // The reset comes after the variables are set and before the first push; a second one
        // precedes the reading of the file.
        quarnel_assets::trace::reset_for_tests();
        cb::BubbleQueue queue;
        queue.push({}, 0xF13000ABCDull, ChatEventKind::Party, "x");
        queue.push({}, 0, ChatEventKind::Say, "x");
        queue.push({}, 0x2A, ChatEventKind::Whisper, "x");
        // The one line that is accepted, as a control for the two searches at the end.
        queue.push({}, 0x2A, ChatEventKind::Say, "taken");
        quarnel_assets::trace::reset_for_tests();
        std::ifstream f(path);
        text.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
        std::filesystem::remove(path);
    }
    quarnel_assets::trace::reset_for_tests();
    // Substring searches, so neither the order of the entries nor anything written before the tag
    // matters. The guid is expected in lower-case hex without padding.
    for (const char* want : {"bub  refuse guid=0xf13000abcd Party-cvar-off\n", "bub  refuse guid=0x0 senderless\n",
                             "bub  refuse guid=0x2a Whisper-never-bubbles\n"})
        EXPECT_NE(text.find(want), std::string::npos) << want << " in\n" << text;
    EXPECT_EQ(text.find("taken"), std::string::npos);
    // Guid 0x2a also has a genuine Whisper refusal, so the search must include the kind to single
    // out the accepted Say.
    EXPECT_EQ(text.find("guid=0x2a Say"), std::string::npos);
}

TEST(BubbleLine, MarkupLeavesOnlyTheVisibleText) {
    struct Case {
        const char* text;
        const char* visible;
    };
    // In the lantern row the ten-byte colour code goes, then the link head from |H through the
    // first |h, then the closing |h and |r. Colour and reset codes work in either case, but |H
    // opens a head while a lone |h is just dropped. A pipe that starts no code comes out doubled,
    // and one already doubled stays as it is.
    const Case cases[] = {
        {"plain words", "plain words"},
        {"|cff1eff00|Hitem:4242:0:0:0|h[Copper Lantern]|h|r", "[Copper Lantern]"},
        {"|CFFFF0000red|R and |cff00ff00green|r", "red and green"},
        {"a || pipe", "a || pipe"},
        {"a | pipe", "a || pipe"},
        {"end|", "end||"},
        {"|x", "||x"},
        {"|cff12", "||cff12"},          // too short to be a colour code: the pipe stays
        {"ab|c1234567", "ab||c1234567"},  // nine bytes after the pipe's start
        {"ab|c12345678", "ab"},           // exactly ten
        {"|Hno end", ""},                // a link head without its end hides the rest
        {"|Hplayer:Bo|h[Bo]|h says", "[Bo] says"},
        {"|hstray", "stray"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(cb::strip_markup(c.text), c.visible) << c.text;
}

TEST(BubbleLine, WordsAndReadingTime) {
    struct Case {
        const char* text;
        size_t words;
    };
    // Runs of spaces and tabs separate words and count once, also at the ends. A newline does not
    // separate, so "a\nb" is one word.
    const Case cases[] = {{"", 0}, {" \t  ", 0}, {"one", 1}, {"  one  ", 1}, {"one two\tthree  four", 4},
                          {"a\nb", 1}, {"[Copper Lantern]", 2}};
    for (const Case& c : cases) EXPECT_EQ(cb::count_words(c.text), c.words) << '"' << c.text << '"';

    struct Time {
        size_t words;
        bool own;
        float seconds;
    };
    // The rows fit 2 s plus 0.75 s a word, or 1 s plus 0.5 s a word when own is set: 4 words give
    // 2 + 3 = 5 s against 1 + 2 = 3 s. At 11 words, 1 + 5.5 = 6.5 s shows no upper limit reached
    // yet.
    const Time times[] = {{1, false, 2.75f}, {4, false, 5.0f}, {1, true, 1.5f}, {4, true, 3.0f}, {11, true, 6.5f}};
    for (const Time& t : times) EXPECT_FLOAT_EQ(cb::reading_time(t.words, t.own), t.seconds) << t.words << " " << t.own;
}

}  // namespace
}  // namespace chat_bubble_line_test
