// The chat text filter: pattern translation, masking with the rotating alphabet, spam drops and the
// exemptions, and the switches following their settings.
#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/interface/text_filter.hpp"
#include "tests/fixtures/dbc_writer.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace quarnel_app::text_filter {
namespace {

TextFilter filter(std::vector<FilterPattern> profanity, std::vector<FilterPattern> spam = {}) {
    TextFilter f;
    f.profanity = PatternList::compile(profanity, "chat profanity filter");
    f.spam = PatternList::compile(spam, "chat spam filter");
    return f;
}

std::string masked(TextFilter& f, std::string line, uint8_t type = 0) {
    mask_chat(f, TextFilterSwitches{}, type, line);
    return line;
}

TEST(TextFilter, TranslationOfTablePatterns) {
    EXPECT_EQ(translate("\\<DARN\\>"), "\\bdarn\\b");
    EXPECT_EQ(translate("a\\W\\D(B|C)"), "a\\W\\D(b|c)");
    EXPECT_EQ(translate("\xC3\x9C" "ber"), "\xC3\x9C" "ber");  // non-ASCII capitals stay
    EXPECT_EQ(translate("end\\"), "end\\");
}

TEST(TextFilter, MaskingRotatesTheAlphabetAcrossLines) {
    TextFilter f = filter({{"DARN", 1}});
    EXPECT_EQ(masked(f, "darn it, DaRn"), "!@#$ it, %^&*");
    EXPECT_EQ(f.next_mask, 0u);
    EXPECT_EQ(masked(f, "darnation"), "!@#$ation");
    // The bytes of a two-byte character become two mask characters; the byte length never changes.
    TextFilter g = filter({{"f\xC3\xBC" "r", 1}});
    EXPECT_EQ(masked(g, "f\xC3\xBC" "r x"), "!@#$ x");
}

TEST(TextFilter, WordBoundariesCaseAndChatTypes) {
    TextFilter f = filter({{"\\<heck\\>", 1}, {"\xC3\x9C" "BEL", 2}});
    EXPECT_EQ(masked(f, "what the HECK"), "what the !@#$");
    EXPECT_EQ(masked(f, "checked"), "checked");
    EXPECT_EQ(masked(f, "\xC3\xBC" "bel"), "\xC3\xBC" "bel");  // only the capital Ü matches
    for (uint8_t type : {uint8_t(87), uint8_t(93), uint8_t(9), uint8_t(200)}) EXPECT_EQ(masked(f, "heck", type), "heck");
    for (uint8_t type : {uint8_t(88), uint8_t(92), uint8_t(14), uint8_t(21)}) EXPECT_NE(masked(f, "heck", type), "heck");
    std::string line = "heck";
    mask_chat(f, TextFilterSwitches{false, true}, 0, line);
    EXPECT_EQ(line, "heck");
}

// A word is made of letters, combining marks and numbers of any script: a pattern for a whole word
// masks that word alone, never the front of a longer word in another script, and never the
// characters around it.
TEST(TextFilter, WordsOfEveryScript) {
    struct Case {
        const char* what;
        const char* pattern;
        const char* line;
        const char* expect;
    };
    const std::vector<Case> cases = {
        {"accented Latin after the word", "\\<caf\\>", "caf\xC3\xA9 au lait", "caf\xC3\xA9 au lait"},
        {"accented Latin before the word", "\\<lait\\>", "\xC3\xA9lait", "\xC3\xA9lait"},
        {"the bare word", "\\<caf\\>", "un caf, deux", "un !@#, deux"},
        {"a Cyrillic word is whole", "\\<\xD0\xBC\xD0\xB0\xD1\x82\\>", "\xD0\xB4\xD0\xB0 \xD0\xBC\xD0\xB0\xD1\x82!",
         "\xD0\xB4\xD0\xB0 !@#$%^!"},
        {"a Cyrillic word inside a longer one", "\\<\xD0\xBC\xD0\xB0\xD1\x82\\>",
         "\xD0\xBC\xD0\xB0\xD1\x82\xD1\x80\xD0\xBE\xD1\x81", "\xD0\xBC\xD0\xB0\xD1\x82\xD1\x80\xD0\xBE\xD1\x81"},
        {"a Greek word", "\\<\xCE\xBB\xCF\x8C\xCE\xB3\xCE\xBF\xCF\x82\\>", "o \xCE\xBB\xCF\x8C\xCE\xB3\xCE\xBF\xCF\x82.",
         "o !@#$%^&*!@."},
        {"Greek letters around a Latin word", "\\<darn\\>", "\xCE\xBB" "darn \xCE\xBB darn\xCE\xBB",
         "\xCE\xBB" "darn \xCE\xBB darn\xCE\xBB"},
        {"ideographs are letters", "\\<darn\\>", "darn\xE6\xBC\xA2", "darn\xE6\xBC\xA2"},
        {"an ideographic word before a full stop", "\\<\xE6\xBC\xA2\xE5\xAD\x97\\>", "\xE6\xBC\xA2\xE5\xAD\x97\xE3\x80\x82",
         "!@#$%^\xE3\x80\x82"},
        {"a combining accent belongs to its word", "\\<cafe\\>", "cafe\xCC\x81", "cafe\xCC\x81"},
        {"the word without the accent", "\\<cafe\\>", "cafe!", "!@#$!"},
        {"digits of another script", "\\<darn\\>", "darn\xD9\xA3", "darn\xD9\xA3"},
        {"a word class takes any letter", "x\\w", "x\xC3\xA9", "!@#"},
        {"a non-word class refuses one", "x\\W", "x\xC3\xA9 x-", "x\xC3\xA9 !@"},
        {"only the word is masked", "\\<darn\\>", "(darn)", "(!@#$)"},
        {"words side by side", "\\<darn\\>", "darn darn", "!@#$ %^&*"},
        {"one-letter words side by side", "\\<a\\>", "a a", "! @"},
        {"each alternative has its own boundaries", "\\<ab\\>|\\<cd\\>", "xcd cd ab", "xcd !@ #$"},
        {"a boundary at one end only", "\\<pre", "prefix repre", "!@#fix repre"},
        {"bytes that are no character", "\\<darn\\>", "\xFF darn", "\xFF !@#$"},
    };
    for (const Case& c : cases) {
        TextFilter f = filter({{c.pattern, 1}});
        EXPECT_EQ(masked(f, c.line), c.expect) << c.what;
    }
    // The spam list sees the same words.
    TextFilter spam = filter({}, {{"\\<gold\\>", 1}});
    EXPECT_FALSE(should_drop(spam, TextFilterSwitches{}, 0, 0, false, "gold\xC3\xA9n"));
    EXPECT_TRUE(should_drop(spam, TextFilterSwitches{}, 0, 0, false, "\xC3\xA9 gold!"));
}

TEST(TextFilter, OverlappingExpressionsMaskEachCharacterOnce) {
    TextFilter f = filter({{"bad", 1}, {"badger", 2}, {"[!@#$%^&*]+ger", 3}});
    // "bad" masks first (!@#); "badger" no longer matches; the third matches the mask characters
    // with "ger" and masks all six with the alphabet carrying on.
    EXPECT_EQ(masked(f, "badger"), "$%^&*!");
}

TEST(TextFilter, BrokenPatternsAreSkippedAndCounted) {
    TextFilter f = filter({{"ok", 1}, {"bad\\", 2}, {"(unclosed", 3}, {"fine", 4}});
    EXPECT_EQ(f.profanity.expressions.size(), 2u);
    EXPECT_EQ(masked(f, "ok fine"), "!@ #$%^");
}

TEST(TextFilter, SpamDropsAndItsExemptions) {
    TextFilter f = filter({}, {{"GOLD.*CHEAP", 1}});
    const TextFilterSwitches on;
    EXPECT_TRUE(should_drop(f, on, 0, 0, false, "Buy gold, very cheap"));
    EXPECT_FALSE(should_drop(f, on, 0, 0, false, "gold is shiny"));
    EXPECT_FALSE(should_drop(f, on, 0, 0, true, "gold cheap"));   // the local player is a game master
    EXPECT_FALSE(should_drop(f, on, 91, 0, false, "gold cheap"));  // the filtered notice
    EXPECT_FALSE(should_drop(f, on, 0, 3, false, "gold cheap"));   // a game master's line
    EXPECT_FALSE(should_drop(f, on, 0, 0, false, ""));
    EXPECT_FALSE(should_drop(f, TextFilterSwitches{true, false}, 0, 0, false, "gold cheap"));
    EXPECT_EQ(f.next_mask, 0u);
    EXPECT_FALSE(should_drop(TextFilter{}, on, 0, 0, false, "gold cheap"));
}

TEST(TextFilter, ListsLoadFromTheGameTables) {
    quarnel_fixtures::DbcWriter profanity(2);
    profanity.row({1, "\\<DARN\\>"});
    profanity.row({2, "broken\\"});
    quarnel_fixtures::DbcWriter spam(2);
    spam.row({1, "buy gold"});
    quarnel_fixtures::MemoryChain data({{"DBFilesClient\\ChatProfanity.dbc", profanity.bytes()},
                                        {"DBFilesClient\\SpamMessages.dbc", spam.bytes()}});
    TextFilter f = load_lists(&data.chain());
    EXPECT_EQ(f.profanity.expressions.size(), 1u);  // the broken pattern is skipped
    EXPECT_EQ(masked(f, "Darn it"), "!@#$ it");
    EXPECT_TRUE(should_drop(f, TextFilterSwitches{}, 0, 0, false, "BUY GOLD now"));
    // A missing table leaves that filter empty and the other working.
    quarnel_fixtures::MemoryChain spam_only({{"DBFilesClient\\SpamMessages.dbc", spam.bytes()}});
    TextFilter g = load_lists(&spam_only.chain());
    EXPECT_TRUE(g.profanity.expressions.empty());
    EXPECT_EQ(g.spam.expressions.size(), 1u);
}

TEST(TextFilter, SwitchesFollowTheirSettings) {
    engine::App app;
    app.add_plugin(TextFilterPlugin{});
    auto flag = [&](std::string name, std::string value) {
        app.world().trigger(cvars::CvarChanged{std::move(name), "", std::move(value)});
        return *app.world().res<TextFilterSwitches>();
    };
    EXPECT_FALSE(flag("SPAMFILTER", "0").spam);
    EXPECT_TRUE(flag("spamfilter", " 2 ").spam);
    EXPECT_FALSE(flag("spamFilter", "0.0").spam);
    EXPECT_FALSE(flag("profanityFilter", "0").profanity);
    EXPECT_FALSE(flag("", "1").profanity);
    EXPECT_TRUE(flag("profanityfilter", "1").profanity);
    // No game data: the start-up load leaves the empty filter.
    app.update();
    EXPECT_TRUE(app.world().res<TextFilter>()->profanity.expressions.empty());
}

}  // namespace
}  // namespace quarnel_app::text_filter
