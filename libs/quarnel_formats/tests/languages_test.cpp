// Language tables and the garbling of speech: properties of the word hash and the rules of words,
// separators, case and limits.
#include <gtest/gtest.h>

#include "quarnel_formats/languages.hpp"
#include "tests/fixtures/dbc_writer.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace {

using quarnel_fixtures::DbcCell;
using quarnel_fixtures::DbcWriter;
using namespace quarnel_formats;
using garble::garble_chat;
using garble::word_hash;

// Puts the words into the pool of language 7, the only one filled, so any other language id finds
// no pool.
languages::LanguageWords pools(std::vector<std::string> words) {
    languages::LanguageWords w;
    for (auto& word : words) w.pools[7].add(std::move(word));
    return w;
}

TEST(Garble, HashIsCaseInsensitiveAndBounded) {
    EXPECT_EQ(word_hash("hello"), word_hash("HELLO"));
    // The hash folds slash and backslash together as well as upper and lower case.
    EXPECT_EQ(word_hash("a/b"), word_hash("A\\B"));
    EXPECT_NE(word_hash("\xC3\xA9"), word_hash("\xC3\x89"));  // non-ASCII bytes hash as they are
    const std::string long_word(300, 'x');
    // Only the first 256 bytes count, so the 300-byte word and its prefix hash alike.
    EXPECT_EQ(word_hash(long_word), word_hash(long_word.substr(0, 256)));
    EXPECT_NE(word_hash(""), 0u);
}

TEST(Garble, UnderstoodAndReplacedWords) {
    const auto words = pools({"ab", "cd", "efgh", "ijklm"});
    // A word's hash modulo 300 is its threshold, 0 to 299. Skill above it keeps the word and skill
    // equal to it does not, so r + 1 leaves "hello" alone and r replaces it. Skill 300 therefore
    // understands every word.
    const uint32_t r = word_hash("hello") % 300;
    EXPECT_EQ(garble_chat(words, 7, r + 1, "hello"), "hello");
    const std::string replaced = garble_chat(words, 7, r, "hello");
    EXPECT_EQ(replaced.size(), 5u);
    // "ijklm" is the only five-letter word in the pool, so the result does not depend on which
    // entry the hash picks.
    EXPECT_EQ(replaced, "ijklm");
    // same word, same replacement, in the case of the spoken word
    EXPECT_EQ(garble_chat(words, 7, 0, "HELLO"), "IJKLM");
    EXPECT_EQ(garble_chat(words, 7, 0, "Hello"), "Ijklm");
    // Language 0 passes text through even at skill 0.
    EXPECT_EQ(garble_chat(words, 0, 0, "hello"), "hello");
    EXPECT_EQ(garble_chat(words, 7, 300, "hello, you"), "hello, you");
    EXPECT_EQ(garble_chat(words, 8, 0, "hello"), "hello");  // no pool for the language
    EXPECT_EQ(garble_chat(words, 7, 0, ""), "");
}

TEST(Garble, SeparatorsWordsAndLimits) {
    const auto words = pools({"ab", "cd", "efgh"});
    // two words, ", " between and "!" after: one space between, one trailing
    const std::string two = garble_chat(words, 7, 0, "Hello, there!");
    ASSERT_EQ(two.size(), 4u + 1 + 4 + 1) << two;  // no five-letter words: length 4 replacements
    // The capital comes from "Hello", as the pool words are all lowercase.
    EXPECT_TRUE(two[0] >= 'A' && two[0] <= 'Z');
    EXPECT_EQ(two[4], ' ');
    EXPECT_EQ(two.back(), ' ');
    // A separator before the first word is kept as a space.
    EXPECT_EQ(garble_chat(words, 7, 0, " x").front(), ' ');
    // apostrophes and digits are word characters; x and / signs separate; U+00DE separates, U+00FE does not
    EXPECT_EQ(garble_chat(words, 7, 0, "don't").size(), 4u);
    EXPECT_EQ(garble_chat(words, 7, 0, "42").size(), 2u);
    // The sign splits the text into two two-letter words, giving 2 + 1 + 2 = 5 bytes; as one word
    // it would give 4.
    EXPECT_EQ(garble_chat(words, 7, 0, "ab\xC3\x97" "cd").size(), 5u);
    EXPECT_EQ(garble_chat(words, 7, 0, "ab\xC3\x9E" "cd").size(), 5u);
    EXPECT_EQ(garble_chat(words, 7, 0, "ab\xC3\xBE" "cd").size(), 4u);  // one 6-byte word: a 4-letter replacement
    EXPECT_EQ(garble_chat(words, 7, 0, "\xE4\xBD\xA0\xE5\xA5\xBD").size(), 4u);  // CJK run is one word

    const auto empty = pools({std::string(20, 'z')});  // nothing of length 1 to 18
    // Neither word finds a replacement and both vanish, which leaves only the separator between
    // them as one space.
    EXPECT_EQ(garble_chat(empty, 7, 0, "hello, there"), " ");

    const std::string huge(300, 'q');
    const uint32_t r = word_hash(huge) % 300;
    // An understood word is not replaced, but it is still cut to 256 bytes.
    EXPECT_EQ(garble_chat(words, 7, r + 1, huge).size(), 256u);

    garble::GarbleSettings none{0, false, false};
    EXPECT_EQ(garble::garble(words, 7, 0, "hello", none), "");
    // With the first setting at 0 the result is empty even at full skill.
    EXPECT_EQ(garble::garble(words, 7, 300, "hello", none), "");
    // The text is 2048 bytes long. Its last character takes two bytes and does not fit whole, so
    // it is dropped instead of split and 2046 bytes remain.
    const std::string long_text = std::string(2046, 'a') + "\xC3\xA9";
    EXPECT_EQ(garble_chat(words, 0, 0, long_text), std::string(2046, 'a'));  // cut at a boundary
    garble::GarbleSettings tags{64, true, true};
    // Both tags and the separator between them come back byte for byte, although the skill is one
    // short of full.
    EXPECT_EQ(garble::garble(words, 7, 300 - 1, "<b>, </b>", tags), "<b>, </b>");
}

TEST(Languages, LoadsNamesDefaultsAndPools) {
    DbcWriter langs(10);
    langs.row({7, "Common", "Gemein"});
    langs.row({1, "Orcish"});
    DbcWriter races(29);
    std::vector<DbcCell> race(29, DbcCell(0));
    race[0] = 1;
    race[8] = 7;
    races.row(race);
    race[0] = 2;
    // No language row has id 99, so race 2 has a default language but no name for it.
    race[8] = 99;
    races.row(race);
    DbcWriter words(3);
    words.row({1, 7, "an"});
    words.row({2, 7, "ko"});
    words.row({3, 7, "nagga"});
    // An empty word is not added, which is why count_of_len(0) is 0 below.
    words.row({4, 7, ""});
    quarnel_fixtures::MemoryChain data({{"DBFilesClient\\Languages.dbc", langs.bytes()},
                                {"DBFilesClient\\ChrRaces.dbc", races.bytes()},
                                {"DBFilesClient\\LanguageWords.dbc", words.bytes()}});
    auto l = languages::load_languages(data.chain());
    ASSERT_TRUE(l) << l.error().to_string();
    EXPECT_EQ(l->names(0).size(), 2u);
    // The number selects the locale column. "Orcish" has no text in the second one and is left
    // out, not listed as blank.
    EXPECT_EQ(l->names(1), (std::vector<std::pair<uint32_t, std::string_view>>{{7, "Gemein"}}));
    EXPECT_TRUE(l->names(8).empty());
    auto d = languages::load_default_languages(data.chain());
    ASSERT_TRUE(d);
    EXPECT_EQ(d->name(1, 0), "Common");
    EXPECT_EQ(d->name(2, 0), std::nullopt);
    EXPECT_EQ(d->name(1, 8), std::nullopt);
    auto w = languages::load_language_words(data.chain());
    ASSERT_TRUE(w);
    const auto* pool = w->pool(7);
    ASSERT_TRUE(pool);
    EXPECT_EQ(pool->count_of_len(2), 2u);
    EXPECT_EQ(pool->count_of_len(5), 1u);
    EXPECT_EQ(pool->count_of_len(0), 0u);
    // A length past the end of by_len is answered with 0.
    EXPECT_EQ(pool->count_of_len(40), 0u);
    // The longest word, "nagga", has five letters, so there are entries for lengths 0 to 5.
    EXPECT_EQ(pool->by_len.size(), 6u);
    EXPECT_EQ(languages::Languages::from_rows({{3, "X"}}).names(0).front().second, "X");
    // The chain holds an unrelated entry, so the load fails on the missing table and not on an
    // empty chain.
    quarnel_fixtures::MemoryChain none({{"x", quarnel_fixtures::text_bytes("x")}});
    EXPECT_EQ(languages::load_languages(none.chain()).error().message(), "reading DBFilesClient\\Languages.dbc");
}

}  // namespace
