// Chat languages: the fluency the player's language spells give (with the skill slots behind it),
// who and which lines are never garbled, garbling at the player's skill, the default-language name
// by race, and a missing word table that is read and warned about once per world entry.
#include "quarnel_app/interface/ui_chat/language.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/ui_action/player_actions.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/interface/ui_chat/frames.hpp"
#include "quarnel_app/game/ui_spellbook/skill_lines.hpp"
#include "quarnel_app/interface/ui_unit/languages.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_formats/skill_lines.hpp"
#include "quarnel_formats/spells/catalog.hpp"
#include "quarnel_formats/spells/display.hpp"
#include "tests/fixtures/dbc_writer.hpp"
#include "tests/fixtures/log_lines.hpp"
#include "tests/fixtures/memory_chain.hpp"
#include "tests/fixtures/record_builder.hpp"
#include "tests/fixtures/table_rows.hpp"

namespace interface_ui_chat_language_test_file {

namespace {

namespace lang = quarnel_app::ui_chat::language;
using quarnel_app::net::ObjectStore;
using quarnel_app::net::SelfPlayer;
using quarnel_fixtures::dbc_path;
using quarnel_fixtures::DbcCell;
using quarnel_fixtures::DbcWriter;
using quarnel_fixtures::loc;
using quarnel_fixtures::NamedBytes;
using quarnel_fixtures::sparse_row;
using Fields = quarnel_protocol::messages::update_object::fields::ObjectFields;

// Language ids as the spell, word and race tables below use them. They are neither spell ids nor
// skill line ids.
constexpr uint32_t kCommon = 7, kOrcish = 1, kGutter = 33, kTroll = 14;
// Field indexes in the player's object: the first skill slot, with three fields per slot, then the
// flags and the field whose low byte is the race.
constexpr uint16_t kSkillBase = 718, kPlayerFlags = 190, kBytes0 = 36;

// Language spells: 668 Common (line 98), 669 Orcish (line 109), 670 Gutterspeak (line 673),
// 671 Troll without a skill line; 100 teaches no language.
std::vector<uint8_t> spell_table() {
    using quarnel_formats::spells::kSpellColumns;
    DbcWriter w(kSpellColumns);
    w.row(sparse_row(kSpellColumns, {{0, 100u}, {120, "Frostbolt"}}));
    // Column 106 carries the language the spell teaches and column 61 marks it as a language
    // spell. Frostbolt above fills neither, so it must add no fluency even though the player knows
    // it.
    for (auto [id, language] : {std::pair{668u, kCommon}, {669u, kOrcish}, {670u, kGutter}, {671u, kTroll}})
        w.row(sparse_row(kSpellColumns, {{0, id}, {61, 39u}, {106, int32_t(language)}, {120, "Language"}}));
    return w.bytes();
}

std::vector<uint8_t> skill_lines() {
    DbcWriter w(22);
    // Troll has no row here and none in the ability table, which is what keeps spell 671 out of
    // the fluency map.
    w.row({98u, 10u, 0u, loc("Language: Common"), loc(""), 0u});
    w.row({109u, 10u, 0u, loc("Language: Orcish"), loc(""), 0u});
    w.row({673u, 10u, 0u, loc("Language: Gutterspeak"), loc(""), 0u});
    return w.bytes();
}

std::vector<uint8_t> skill_abilities() {
    DbcWriter w(15);
    uint32_t row = 1;
    // Each row links a skill line (column 1) to the spell it belongs to (column 2). This is the
    // step that leads from a known language spell to the skill slot holding its value.
    for (auto [line, spell] : {std::pair{98u, 668u}, {109u, 669u}, {673u, 670u}})
        w.row(sparse_row(15, {{0, row++}, {1, line}, {2, spell}}));
    return w.bytes();
}

// Builds the game tables in memory. Only LanguageWords.dbc depends on with_words; the others are
// there either way, so a test can take away the word pools without disturbing spells, skills or
// races.
std::vector<NamedBytes> tables(bool with_words) {
    DbcWriter icons(2), dispel(12), categories(2);
    icons.row({1u, "Interface\\Icons\\Spell_Fire"});
    dispel.row(sparse_row(12, {{0, 1u}, {1, "Magic"}}));
    categories.row({3u, 0u});
    DbcWriter langs(10);
    // Only Common and Orcish get a name. Language 99, which the second race speaks, is missing, so
    // looking up its name must come out empty.
    langs.row({kCommon, "Common"});
    langs.row({kOrcish, "Orcish"});
    DbcWriter races(29);
    // One row is reused for both races: column 0 is the race id and column 8 its language, and the
    // rest stays 0.
    std::vector<DbcCell> race(29, DbcCell(0));
    race[0] = 1;  // the first race speaks Common
    race[8] = kCommon;
    races.row(race);
    race[0] = 2;  // the second names a language the table lacks
    race[8] = 99;
    races.row(race);
    std::vector<NamedBytes> out{{dbc_path("SpellIcon.dbc"), icons.bytes()},
                                {dbc_path("SpellDispelType.dbc"), dispel.bytes()},
                                {dbc_path("SpellCategory.dbc"), categories.bytes()},
                                {dbc_path("Spell.dbc"), spell_table()},
                                {dbc_path("SkillLine.dbc"), skill_lines()},
                                {dbc_path("SkillLineAbility.dbc"), skill_abilities()},
                                {dbc_path("Languages.dbc"), langs.bytes()},
                                {dbc_path("ChrRaces.dbc"), races.bytes()}};
    if (with_words) {
        DbcWriter words(3);
        uint32_t id = 1;
        // Each of the four languages gets one word of every length from 1 to 7 letters, 28 rows in
        // all with ids running on across languages. The four languages are the "4 language word
        // pools" of the log line checked below.
        for (uint32_t language : {kCommon, kOrcish, kGutter, kTroll})
            for (const char* word : {"a", "ko", "lok", "gosh", "vurda", "keltam", "orostag"})
                words.row({id++, language, word});
        out.push_back({dbc_path("LanguageWords.dbc"), words.bytes()});
    }
    return out;
}

// One skill slot in readable form. temp is signed because a temporary effect can lower a skill;
// player_fields packs the members into the three raw fields.
struct Slot {
    uint8_t index;
    uint16_t line, current;
    int16_t temp;
    uint16_t perm;
};

// Packs slots the way the player's object holds them. Slot 3 starts at 718 + 3 × 3 = 727: the line
// goes to 727, the value with a maximum of 300 in the upper half to 728, the two bonuses to 729. A
// race of std::nullopt leaves the field out altogether, which differs from race 0.
Fields player_fields(std::vector<Slot> slots, uint32_t flags = 0, std::optional<uint8_t> race = 1) {
    std::vector<std::pair<uint16_t, uint32_t>> pairs;
    for (const Slot& s : slots) {
        const auto base = uint16_t(kSkillBase + 3 * s.index);
        pairs.emplace_back(base, s.line);
        pairs.emplace_back(uint16_t(base + 1), uint32_t(s.current) | 300u << 16);
        // temp passes through uint16_t first so that a negative bonus stays in the low half: -250
        // becomes 0xFF06. Widened directly it would fill the upper half with ones and overwrite
        // perm.
        pairs.emplace_back(uint16_t(base + 2), uint32_t(uint16_t(s.temp)) | uint32_t(s.perm) << 16);
    }
    pairs.emplace_back(kPlayerFlags, flags);
    if (race) pairs.emplace_back(kBytes0, *race);
    return Fields::from_pairs(pairs);
}

// Common at 300 in slot 3, Orcish at 120 in slot 0, Gutterspeak with no value and a temporary +50
// (the permanent bonus counts only over a value).
Fields orc() { return player_fields({{0, 109, 120, 0, 0}, {3, 98, 300, 0, 0}, {5, 673, 0, 50, 10}}); }

using quarnel_fixtures::log_lines_with;

// A word Orcish at 120 does not reach (its hash sits at or above the skill); none found is a fixture fault.
std::string word_beyond(uint32_t skill) {
    // A word is understood when its hash modulo 300 is below the skill. The remainder never
    // exceeds 299, so at skill 300 no word is beyond reach, and this would return an empty string.
    for (const char* w : {"hello", "friend", "battle", "honor", "stone", "river", "blade", "storm", "flame", "night"})
        if (quarnel_formats::garble::word_hash(w) % 300 >= skill) return w;
    return {};
}

// Runs the word loading and the skill feed in a real app over in-memory tables. No player exists
// after SetUp; a test calls enter() and then updates the app to have the fluency computed.
class ChatLanguagesApp : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests count matching log lines, so lines left by an earlier test in the same process
        // would spoil the counts.
        engine::log::clear_recent();
        data = std::make_unique<quarnel_fixtures::MemoryChain>(tables(true));
        auto& w = app.world();
        w.insert_resource(quarnel_assets::WorldAssets(data->shared()));
        auto spells = quarnel_formats::spells::load_spell_catalog(data->chain());
        // A failed ASSERT in SetUp keeps the test body from running, so the tests need not check
        // the catalogs again.
        ASSERT_TRUE(spells) << spells.error().to_string();
        quarnel_app::ui_action::Spells s;
        s.catalog = std::move(*spells);
        w.insert_resource(std::move(s));
        auto lines = quarnel_formats::skill_lines::load_skill_line_catalog(data->chain());
        ASSERT_TRUE(lines) << lines.error().to_string();
        w.insert_resource(quarnel_app::ui_spellbook::SkillLines{std::move(*lines)});
        quarnel_app::ui_action::PlayerActions actions;
        // Spell 100 teaches no language and 671 has no skill line, so of these five only three can
        // lead to a fluency entry.
        actions.known_spells = {100, 668, 669, 670, 671};
        w.insert_resource(std::move(actions));
        w.init_resource<lang::ChatLanguages>();
        app.add_systems(engine::Update, engine::system<&lang::load_language_words>());
        app.add_systems(engine::Update, engine::system<&lang::feed_language_skills>());
        // Registered by id rather than added to Update: the tests run it by hand to stand for a
        // world entry.
        rearm = w.register_system("rearm", &lang::rearm_language_words);
    }
    const lang::ChatLanguages& languages() { return *app.world().res<lang::ChatLanguages>(); }
    engine::Entity enter(Fields fields) { return app.world().spawn(ObjectStore{std::move(fields)}, SelfPlayer{}); }

    // Declared before app and so destroyed after it, which keeps the tables alive for as long as
    // the world that reads them.
    std::unique_ptr<quarnel_fixtures::MemoryChain> data;
    engine::App app;
    engine::SystemId rearm{};
};

// Follows one session through its changes: no player, a player, a forgotten spell, changed skills,
// leaving the world and a second character. Each step needs an update before its result can be
// read.
TEST_F(ChatLanguagesApp, FluencyFollowsTheKnownLanguageSpellsAndTheirSkillSlots) {
    app.update();
    EXPECT_FALSE(languages().fed);  // no player yet
    const auto player = enter(orc());
    app.update();
    ASSERT_TRUE(languages().fed);
    // Troll's spell has no skill line and stays out; the frost spell teaches nothing.
    EXPECT_EQ(languages().fluency, (std::map<uint32_t, uint32_t>{{kOrcish, 120}, {kCommon, 300}, {kGutter, 50}}));
    EXPECT_FALSE(languages().gm);
    // The log lists the ids in text order (1, 33, 7), while the map is ordered by number (1, 7,
    // 33).
    EXPECT_EQ(log_lines_with("ui_chat: language fluency {1:120 33:50 7:300} gm=false"), 1u);
    app.update();
    EXPECT_EQ(log_lines_with("ui_chat: language fluency"), 1u);  // nothing changed, nothing logged

    // Forgetting Common's spell and a skill change are both seen.
    app.world().res_mut<quarnel_app::ui_action::PlayerActions>()->known_spells.erase(668);
    app.update();
    EXPECT_EQ(languages().fluency.count(kCommon), 0u);
    // Orcish becomes 200 - 250 = -50, which is held at 0. Gutterspeak keeps its entry because its
    // spell is still known, although the new fields hold no slot for it.
    app.world().get_mut<ObjectStore>(player)->fields = player_fields({{0, 109, 200, -250, 0}}, lang::kGameMasterFlag);
    app.update();
    // A temporary malus beyond the value gives 0; a line without a slot counts 0 too.
    EXPECT_EQ(languages().fluency, (std::map<uint32_t, uint32_t>{{kOrcish, 0}, {kGutter, 0}}));
    EXPECT_TRUE(languages().gm);

    // Leaving the world empties it all; the next character is computed and logged afresh.
    app.world().despawn(player);
    app.update();
    EXPECT_FALSE(languages().fed);
    EXPECT_FALSE(languages().gm);
    EXPECT_TRUE(languages().fluency.empty());
    // Clears the first character's lines, so the count of 1 below can come only from the second.
    engine::log::clear_recent();
    app.world().res_mut<quarnel_app::ui_action::PlayerActions>()->known_spells = {669};
    enter(orc());
    app.update();
    // orc() still has slots for Common and Gutterspeak, but only spell 669 is known now: a slot
    // without its spell gives no fluency.
    EXPECT_EQ(languages().fluency, (std::map<uint32_t, uint32_t>{{kOrcish, 120}}));
    EXPECT_EQ(log_lines_with("ui_chat: language fluency {1:120} gm=false"), 1u);
}

// Checks the two stages apart: effective_language decides whether a line counts as foreign at all,
// with 0 meaning it is left alone, and garble then changes the words that the skill does not
// reach.
TEST_F(ChatLanguagesApp, LinesAreGarbledAtThePlayersSkillUnlessExempt) {
    // Before the fluency is known nothing is garbled.
    EXPECT_EQ(languages().effective_language(1, kOrcish), 0u);
    const auto player = enter(orc());
    app.update();
    // The pools are dereferenced further down, so the test must stop here if the first update did
    // not load them.
    ASSERT_TRUE(languages().words);
    struct Case {
        uint8_t chat_type;
        uint32_t want;
    };
    // say, party, emote, system, monster emote, raid-boss emote, monster say
    for (const Case c : {Case{1, kOrcish}, {2, kOrcish}, {8, 0}, {10, 0}, {13, 0}, {90, 0}, {12, kOrcish}})
        EXPECT_EQ(languages().effective_language(c.chat_type, kOrcish), c.want) << int(c.chat_type);

    // The word is picked by its hash so that skill 120 is sure to miss it; a fixed word might
    // happen to be understood and pass unchanged.
    const std::string word = word_beyond(120);
    ASSERT_FALSE(word.empty());
    const auto& pools = *languages().words;
    EXPECT_EQ(languages().garble(kCommon, word), word);  // skill 300
    EXPECT_NE(languages().garble(kOrcish, word), word);  // skill 120 does not reach this word
    // The line before shows only that the text changed. This one ties the result to the player's
    // own skill of 120 and the right pool.
    EXPECT_EQ(languages().garble(kOrcish, word), quarnel_formats::garble::garble_chat(pools, kOrcish, 120, word));
    // Troll has no fluency entry: skill 0.
    EXPECT_EQ(languages().garble(kTroll, "hello there"),
              quarnel_formats::garble::garble_chat(pools, kTroll, 0, "hello there"));
    // Language 0 stands for no language, the value effective_language returns for exempt lines, so
    // passing it straight on is harmless.
    EXPECT_EQ(languages().garble(0, word), word);

    // A game master understands every line.
    app.world().get_mut<ObjectStore>(player)->fields = player_fields({}, lang::kGameMasterFlag);
    // The new fields hold no skill slots, so the flag alone must account for Orcish being
    // understood.
    app.update();
    EXPECT_EQ(languages().effective_language(1, kOrcish), 0u);

    // Without word pools the text passes as it is.
    lang::ChatLanguages bare;
    // Skill 0 and fed = true would garble everything if there were pools, so the missing pools are
    // the only reason the text survives.
    bare.fluency = {{kOrcish, 0}};
    bare.fed = true;
    EXPECT_EQ(bare.garble(kOrcish, word), word);
}

// Steps through one loader's attempts. The log is cleared only at the start, so the later counts
// add up over the whole test: one warning, still one after a successful load, then two.
TEST_F(ChatLanguagesApp, AMissingWordTableIsReadAndWarnedAboutOncePerWorldEntry) {
    quarnel_fixtures::MemoryChain no_words(tables(false));
    auto& w = app.world();
    // The chain is swapped before the first update, because the first attempt uses up the one read
    // of this world entry.
    w.res_mut<quarnel_assets::WorldAssets>()->chain = no_words.shared();
    engine::log::clear_recent();
    for (int i = 0; i < 5; ++i) app.update();
    EXPECT_FALSE(languages().words);
    EXPECT_EQ(log_lines_with("ui_chat: language word pools unavailable — "), 1u);

    // The table appearing behind the same session is not looked for again...
    w.res_mut<quarnel_assets::WorldAssets>()->chain = data->shared();
    // The table is available now, but the earlier failure stands: without a rearm the loader does
    // not try again.
    app.update();
    EXPECT_FALSE(languages().words);
    // ...until the next world entry.
    ASSERT_TRUE(w.run_system(rearm));
    app.update();
    ASSERT_TRUE(languages().words);
    EXPECT_EQ(log_lines_with("ui_chat: 4 language word pools"), 1u);
    EXPECT_EQ(log_lines_with("unavailable"), 1u);

    // Still missing at a world entry: one more read and one more warning, then quiet again.
    w.res_mut<lang::ChatLanguages>()->words.reset();
    w.res_mut<quarnel_assets::WorldAssets>()->chain = no_words.shared();
    ASSERT_TRUE(w.run_system(rearm));
    // Several updates after one rearm show that a rearm allows a single new attempt and not one
    // per frame.
    for (int i = 0; i < 3; ++i) app.update();
    EXPECT_EQ(log_lines_with("unavailable"), 2u);

    // Without game data nothing is read and nothing is warned.
    w.remove_resource<quarnel_assets::WorldAssets>();
    ASSERT_TRUE(w.run_system(rearm));
    app.update();
    // The count stays at 2 although the loader was rearmed: absent game data is not treated as a
    // failure.
    EXPECT_EQ(log_lines_with("unavailable"), 2u);
}

TEST(ChatDefaultLanguage, NameFollowsTheRace) {
    quarnel_fixtures::MemoryChain data(tables(false));
    auto table = quarnel_formats::languages::load_default_languages(data.chain());
    ASSERT_TRUE(table) << table.error().to_string();
    // Three players that differ only in race: one whose language has a name, one whose language 99
    // is not in the table, and one whose fields hold no race.
    const Fields human = player_fields({}, 0, 1), other = player_fields({}, 0, 2),
                 no_race = player_fields({}, 0, std::nullopt);
    EXPECT_EQ(lang::default_language_name(&human, &*table), "Common");
    EXPECT_EQ(lang::default_language_name(&other, &*table), "");
    EXPECT_EQ(lang::default_language_name(&no_race, &*table), "");
    // Missing fields and a missing table are both allowed and give an empty name.
    EXPECT_EQ(lang::default_language_name(nullptr, &*table), "");
    EXPECT_EQ(lang::default_language_name(&human, nullptr), "");

    std::string held;
    // Returns whether the held name changed. Going back to empty counts as a change too, or an old
    // name would outlive its player.
    EXPECT_TRUE(lang::keep_default_language(held, "Common"));
    EXPECT_FALSE(lang::keep_default_language(held, "Common"));
    EXPECT_TRUE(lang::keep_default_language(held, ""));
    EXPECT_EQ(held, "");
}

// Tells apart three outcomes of loading: a table, no game data at all, and game data without the
// needed files. The last two both leave the resource out, but only the last is worth a warning.
TEST(ChatDefaultLanguage, TheTableIsLoadedFromTheGameDataOrStaysAbsent) {
    quarnel_fixtures::MemoryChain data(tables(false)), empty(std::vector<NamedBytes>{{"Interface\\Empty.txt", {}}});
    // Each call builds its own world, so no table from an earlier case can linger. "(absent)"
    // means the resource was not inserted, while std::nullopt would mean a table that has no name
    // for race 1.
    const auto loaded_with = [](std::optional<quarnel_assets::WorldAssets> assets) {
        engine::World w;
        if (assets) w.insert_resource(std::move(*assets));
        const auto load = w.register_system("load_default_languages", &quarnel_app::ui_unit::load_default_languages);
        EXPECT_TRUE(w.run_system(load));
        const auto* held = w.res<quarnel_app::ui_unit::DefaultLanguagesRes>();
        if (held == nullptr) return std::optional<std::string>{"(absent)"};
        const auto name = held->table.name(1, 0);
        return name ? std::optional<std::string>{std::string(*name)} : std::nullopt;
    };
    engine::log::clear_recent();
    EXPECT_EQ(loaded_with(quarnel_assets::WorldAssets(data.shared())), std::optional<std::string>{"Common"});
    EXPECT_EQ(loaded_with(std::nullopt), std::optional<std::string>{"(absent)"});
    EXPECT_EQ(loaded_with(quarnel_assets::WorldAssets(empty.shared())), std::optional<std::string>{"(absent)"});
    EXPECT_EQ(log_lines_with("ui_unit: default languages unavailable"), 1u) << "only the unreadable table warns";
}

// Compares the change tick of ChatWindows around each run. A tick that moves without a new name
// would make whatever watches the resource do its work again for nothing.
TEST(ChatDefaultLanguage, FeedMarksTheChatWindowsOnlyOnARealChange) {
    quarnel_fixtures::MemoryChain data(tables(false));
    auto table = quarnel_formats::languages::load_default_languages(data.chain());
    ASSERT_TRUE(table) << table.error().to_string();
    engine::World w;
    w.init_resource<quarnel_app::ui_chat::frames::ChatWindows>();
    w.insert_resource(quarnel_app::ui_unit::DefaultLanguagesRes{std::move(*table)});
    const auto feed = w.register_system("feed_default_language", &lang::feed_default_language);
    const auto name = [&] { return w.res<quarnel_app::ui_chat::frames::ChatWindows>()->default_language; };
    const auto ticks = [&] { return w.res_changed_tick<quarnel_app::ui_chat::frames::ChatWindows>(); };

    // This object has a race that would give "Common" but no SelfPlayer tag, so the feed must pass
    // over it.
    w.spawn(ObjectStore{player_fields({}, 0, 1)});  // another player's object
    ASSERT_TRUE(w.run_system(feed));
    EXPECT_EQ(name(), "");
    // Taken after the first run, since inserting the resource sets a tick as well; the comparison
    // then covers the second run alone.
    const auto before = ticks();
    ASSERT_TRUE(w.run_system(feed));
    EXPECT_EQ(ticks(), before) << "no player yet: the empty name stands unmarked";

    const engine::Entity me = w.spawn(ObjectStore{player_fields({}, 0, 1)}, SelfPlayer{});
    ASSERT_TRUE(w.run_system(feed));
    EXPECT_EQ(name(), "Common");
    const auto named = ticks();
    // The opposite check: a real change has to move the tick, or a feed that never marks anything
    // would pass.
    EXPECT_GT(named, before);
    ASSERT_TRUE(w.run_system(feed));
    EXPECT_EQ(ticks(), named) << "the same name again marks nothing";

    w.despawn(me);
    ASSERT_TRUE(w.run_system(feed));
    EXPECT_EQ(name(), "") << "no player, no name";

    // A player of race 1 is present again, so the missing table alone accounts for the empty name.
    w.spawn(ObjectStore{player_fields({}, 0, 1)}, SelfPlayer{});
    w.remove_resource<quarnel_app::ui_unit::DefaultLanguagesRes>();
    ASSERT_TRUE(w.run_system(feed));
    EXPECT_EQ(name(), "") << "no table, no name";
}

}  // namespace
}  // namespace interface_ui_chat_language_test_file
