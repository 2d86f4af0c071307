// The files of the per-user folder, damaged: config.toml, a key-binding diff and a realm's name
// cache, truncated, bit-flipped and given lying words, through their readers. Nothing may crash,
// what a reader accepts writes back in a form that reads back the same, and what one file builds
// stays within its allocation budget.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/core/utf8.hpp"
#include "quarnel_app/session/bindings/store.hpp"
#include "quarnel_app/session/cvars/file.hpp"
#include "quarnel_app/session/name_persist/name_persist.hpp"
#include "tests/fixtures/alloc_budget.hpp"
#include "tests/fixtures/chunk_writer.hpp"

namespace session_user_files_mutation_test {
namespace {

using namespace quarnel_app;
using quarnel_fixtures::ByteVec;

ByteVec bytes_of(std::string_view text) { return ByteVec(text.begin(), text.end()); }
std::string_view text_of(const ByteVec& b) { return {reinterpret_cast<const char*>(b.data()), b.size()}; }

TEST(UserFilesMutation, DamagedConfigReadsOrIsRefused) {
    cvars::LocalConfig config;
    config.cvars = {{"gxResolution", "1024x768"}, {"realmName", "Ann\xC3\xA9" "e"}, {"odd key", "a\tb\"c"}};
    const ByteVec file = bytes_of(cvars::serialize(config));
    ASSERT_EQ(cvars::parse(text_of(file), "config.toml")->cvars, config.cvars);
    size_t refused = 0;
    for (const auto& m : quarnel_fixtures::mutations(file, 0xc0f, 300)) {
        quarnel_fixtures::AllocationBudget budget(m.size());
        auto parsed = cvars::parse(text_of(m), "config.toml");
        if (!parsed) {
            EXPECT_FALSE(parsed.error().empty());
            ++refused;
            continue;
        }
        auto again = cvars::parse(cvars::serialize(*parsed), "config.toml");
        ASSERT_TRUE(again) << again.error();
        bool utf8 = true;
        for (const auto& [k, v] : parsed->cvars) utf8 = utf8 && engine::utf8::valid(k) && engine::utf8::valid(v);
        if (utf8) {
            EXPECT_EQ(again->cvars, parsed->cvars);
        }
    }
    EXPECT_GT(refused, 0u);
}

TEST(UserFilesMutation, DeepNestingIsRefusedBeforeTheTomlReader) {
    // The TOML reader recurses per level: a file of '[' or '{' must be refused, not overflow the
    // stack. Brackets inside strings and comments are text, whatever their number.
    const std::string deep(200000, '[');
    struct Case {
        std::string text;
        bool reads;
    };
    const std::string many(100, '[');
    for (const auto& [text, reads] : {
             Case{"a = " + deep, false},
             Case{"a = " + std::string(200000, '{'), false},
             Case{"[cvars]\nx = \"" + many + "\"\ny = '" + many + "'\n# " + many + "\n", true},
             Case{"[cvars]\nx = \"\"\"\n" + many + "\n\"\"\"\ny = \"\\\"" + many + "\"\n", true},
             Case{"t = " + std::string(64, '[') + std::string(64, ']') + "\n[cvars]\nx = \"1\"\n", true},
         }) {
        auto parsed = cvars::parse(text, "config.toml");
        EXPECT_EQ(parsed.has_value(), reads) << text.substr(0, 80);
        if (!reads && !parsed) {
            EXPECT_EQ(parsed.error(), "arrays or tables nested deeper than 64 levels");
        }
    }
}

TEST(UserFilesMutation, BrokenUtf8ReadsAsReplacementCharacters) {
    // A sequence cut short by the end of a string or of the file made the TOML reader read past
    // the text; each broken sequence reads as U+FFFD and the rest of the file as written.
    struct Case {
        std::string text;
        std::string key, value;
    };
    for (const auto& [text, key, value] : {
             Case{"[cvars]\nname = '\xE0'\n", "name", "\xEF\xBF\xBD"},
             Case{"[cvars]\n'\xE0' = \"v\"", "\xEF\xBF\xBD", "v"},
             Case{"[cvars]\nname = \"a\xC3\" # \xF0\n", "name", "a\xEF\xBF\xBD"},
         }) {
        auto parsed = cvars::parse(text, "config.toml");
        ASSERT_TRUE(parsed) << parsed.error();
        EXPECT_EQ(parsed->cvars, (std::map<std::string, std::string>{{key, value}}));
    }
}

TEST(UserFilesMutation, DamagedBindingDiffsRewriteAsRead) {
    const std::vector<BindingRow> rows = {{"MOVEFORWARD", {"W", "UP"}}, {"JUMP", {"SPACE"}}, {"ACTIONBUTTON1", {}}};
    const ByteVec file = bytes_of(bindings::store::to_diff(rows, {{"1", "ACTIONBUTTON1"}}));
    for (const auto& m : quarnel_fixtures::mutations(file, 0xb1d, 300)) {
        quarnel_fixtures::AllocationBudget budget(m.size());
        const auto read = bindings::store::from_diff(text_of(m));
        std::vector<BindingRow> bound;
        for (const auto& r : read)
            if (!r.keys.empty()) bound.push_back(r);
        EXPECT_EQ(bindings::store::from_diff(bindings::store::to_diff(read, {})), bound);
    }
}

TEST(UserFilesMutation, DamagedNameCachesRewriteAsRead) {
    name_persist::Creatures creatures;
    names::CreatureRecord wolf;
    wolf.name = "Wolf\\den";
    wolf.display_id = 100;
    names::CreatureRecord guard;
    guard.name = "Guard";
    guard.subname = "City\nWatch";
    guard.civilian = true;
    creatures.insert(5, wolf);
    creatures.insert(6, std::nullopt);
    creatures.insert(7, guard);
    const std::string_view realm = "Realm\tOne";
    const ByteVec file = bytes_of(name_persist::format_file(realm, creatures));
    ASSERT_EQ(name_persist::parse_file(text_of(file), realm)->answers(), creatures.answers());
    size_t kept = 0;
    for (const auto& m : quarnel_fixtures::mutations(file, 0xca5, 300)) {
        quarnel_fixtures::AllocationBudget budget(m.size());
        auto parsed = name_persist::parse_file(text_of(m), realm);
        if (!parsed) continue;
        ++kept;
        auto again = name_persist::parse_file(name_persist::format_file(realm, *parsed), realm);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->answers(), parsed->answers());
    }
    EXPECT_GT(kept, 0u);
}

}  // namespace
}  // namespace session_user_files_mutation_test
