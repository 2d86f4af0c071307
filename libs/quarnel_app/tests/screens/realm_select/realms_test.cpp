// The realm list model: population statistics and load classes, the category buckets and tabs, the
// sorted rows of a tab, opening on the remembered category, the highlight and the pick request; and
// the characters column text; the start-up loader of the categories.
#include "quarnel_app/screens/realm_select/realms.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "engine/core/channel.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/screens/realm_select/category.hpp"
#include "quarnel_app/screens/realm_select/load.hpp"
#include "quarnel_app/tests/screens/realm_select/realm_rows.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_formats/data_names.hpp"
#include "tests/fixtures/dbc_writer.hpp"
#include "tests/fixtures/installation/realm_categories.hpp"
#include "tests/fixtures/log_lines.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace quarnel_app::realm_select {
namespace {

using quarnel_protocol::RealmInfo;
using quarnel_formats::cfg_categories::RealmCategory;

using realm_rows::realm_named;

std::vector<std::string> row_names(const Realms& realms) {
    std::vector<std::string> out;
    for (size_t i : realms.rows()) out.push_back(realms.realms[i].name);
    return out;
}

TEST(RealmsModel, StatsAndLoadClasses) {
    // One realm: mean 1 and no spread, so the class is the side of 1.0 the population is on.
    EXPECT_EQ(Realms::stats({}).mean, 1.0f);
    const LoadStats one = Realms::stats({realm_named("A", 7.0f)});
    EXPECT_EQ(one.mean, 1.0f);
    EXPECT_EQ(one.spread, 0.0f);
    struct Case {
        float population;
        uint8_t flags;
        int load;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case single[] = {{1.5f, 0, 1}, {0.5f, 0, -1}, {1.0f, 0, 0}, {nan, 0, 0},
                           {9.0f, kRealmFull | kRealmRecommended, -3}, {0.1f, kRealmFull | kRealmNew, -2},
                           {0.1f, kRealmFull | kRealmDown, 2}};
    for (const Case& c : single)
        EXPECT_EQ(load_class(realm_named("A", c.population, 0, c.flags), one), c.load) << c.population << " " << int(c.flags);

    // Two realms 0.5 and 1.5: mean 1, spread 0.6 sample standard deviations.
    const LoadStats two = Realms::stats({realm_named("A", 0.5f), realm_named("B", 1.5f)});
    EXPECT_EQ(two.mean, 1.0f);
    EXPECT_NEAR(two.spread, 0.6 * std::sqrt(0.5), 1e-6);
    EXPECT_EQ(load_class(realm_named("A", 0.5f), two), -1);
    EXPECT_EQ(load_class(realm_named("B", 1.5f), two), 1);
    EXPECT_EQ(load_class(realm_named("C", 1.2f), two), 0);
}

TEST(RealmsModel, DefaultSortAndDescendingCharacters) {
    Realms r;
    r.realms = {
        realm_named("Zed", 1.0f, 0, 0, 0),          // 0 medium, no characters
        realm_named("beta", 1.0f, 2, 0, 0),         // 1 two characters
        realm_named("Alpha", 1.0f, 0, 0, 1),        // 2 PvP
        realm_named("alpha", 1.0f, 0, 0, 0),        // 3 normal: before the PvP realm of the same name
        realm_named("Crowd", 1.0f, 0, kRealmFull),  // 4 full: last of those without characters
        realm_named("Fresh", 1.0f, 0, kRealmNew),   // 5 new players: first of those without characters
        realm_named("Mine", 1.0f, 5, 0, 0),         // 6 five characters: first
        realm_named("Same", 1.0f, 0, 0, 8),         // 7 and 8 equal in every key: the server's order stays
        realm_named("same", 1.0f, 0, 0, 8),
        realm_named("Same", 1.0f, 0, 0, 6),  // RP before RP-PvP
    };
    EXPECT_EQ(row_names(r), (std::vector<std::string>{"Mine", "beta", "Fresh", "alpha", "Alpha", "Same", "Same", "same",
                                                      "Zed", "Crowd"}));
    EXPECT_EQ(r.rows()[5], 9u);
    EXPECT_EQ(r.rows()[6], 7u);

    r.sort[0].descending = true;
    const auto descending = row_names(r);
    EXPECT_EQ(descending.front(), "Fresh");
    EXPECT_EQ((std::vector<std::string>(descending.end() - 2, descending.end())), (std::vector<std::string>{"beta", "Mine"}));
}

// Names compare by their full lower case, bytes unsigned, a prefix first.
TEST(RealmsModel, NameKeyLowersUnicodeAndComparesBytes) {
    Realms r;
    r.sort = {{{SortColumn::Name, false}, {SortColumn::Characters, false}, {SortColumn::Load, false}, {SortColumn::Type, false}}};
    r.realms = {realm_named("\xC3\x84" "b"), realm_named("\xC3\xA4" "a"), realm_named("zulu"), realm_named("Golden"),
                realm_named("gold")};
    EXPECT_EQ(row_names(r), (std::vector<std::string>{"gold", "Golden", "zulu", "\xC3\xA4" "a", "\xC3\x84" "b"}));
}

TEST(RealmsModel, NameSortKeyIsTheFullLowerCase) {
    struct Case {
        std::string_view name, key;
    };
    const Case cases[] = {
        {"Stormcall", "stormcall"},
        {"\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3", "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82"},  // a final sigma
        {"\xC4\xB0z", "i\xCC\x87z"},                                              // dotted I: i and a dot
        {"Stra\xC3\x9F" "E", "stra\xC3\x9F" "e"},                                  // sharp s stays one letter
        {"A\xFFZ", "a\xFFz"},                                                       // bytes that are no text stay
    };
    for (const Case& c : cases) EXPECT_EQ(name_sort_key(c.name), c.key) << c.name;
}

TEST(RealmsModel, BucketsAndTabs) {
    Realms r;
    r.realms = {realm_named("A", 1, 0, 0, 0, 0), realm_named("B", 1, 0, 0, 0, 2), realm_named("C", 1, 0, 0, 0, 9),
                realm_named("D", 1, 0, 0, 0, 1)};
    // No categories: one page, no tabs.
    EXPECT_EQ(r.buckets(), (std::vector<Bucket>{{0, 1, 2, 3}}));
    EXPECT_TRUE(r.tabs().empty());
    r.categories.emplace();
    EXPECT_EQ(r.buckets(), (std::vector<Bucket>{{0, 1, 2, 3}}));
    EXPECT_TRUE(r.tabs().empty());

    // Byte 0 lists under the first category; 9 matches none and lists nowhere; two categories that
    // share a number both hold its realms.
    r.categories = std::vector<RealmCategory>{{"Dev", 1}, {"Test", 2}, {"Empty", 3}, {"Also dev", 1}};
    EXPECT_EQ(r.buckets(), (std::vector<Bucket>{{0, 3}, {1}, {}, {0, 3}}));
    EXPECT_EQ(r.tabs(), (std::vector<std::string>{"Dev", "Test", "Also dev"}));
    r.tab = 2;
    EXPECT_EQ(row_names(r), (std::vector<std::string>{"B"}));
    r.tab = 4;  // past the non-empty buckets: bucket 0
    EXPECT_EQ(row_names(r), (std::vector<std::string>{"A", "D"}));

    // One category with realms: one tab name.
    r.categories = std::vector<RealmCategory>{{"Dev", 1}, {"Empty", 3}};
    EXPECT_EQ(r.tabs(), (std::vector<std::string>{"Dev"}));

    Realms none;
    EXPECT_TRUE(none.rows().empty());
    EXPECT_EQ(none.scroll_limit(), 0u);
}

TEST(RealmsModel, OpenChoosesTheRememberedTab) {
    Realms r;
    r.realms = {realm_named("A", 1, 0, 0, 0, 1), realm_named("B", 1, 0, 0, 0, 3), realm_named("C", 1, 0, 0, 0, 4)};
    r.categories = std::vector<RealmCategory>{{"One", 1}, {"Two", 2}, {"Three", 3}, {"Four", 4}};
    struct Case {
        std::optional<size_t> remembered;
        size_t tab;
    };
    // Category 1 ("Two") has no realms: the next non-empty one, "Three", is tab 2.
    const Case cases[] = {{std::nullopt, 1}, {0, 1}, {1, 2}, {2, 2}, {3, 3}, {7, 1}};
    for (const Case& c : cases) {
        r.remembered_category = c.remembered;
        r.tab = 5;
        r.scroll = 4;
        r.refresh_timer = 0;
        r.open();
        EXPECT_TRUE(r.is_open);
        EXPECT_EQ(r.tab, c.tab) << c.remembered.value_or(99);
        EXPECT_EQ(r.scroll, 0u);
        EXPECT_EQ(r.refresh_timer, kRefreshSeconds);
    }

    // A tab past the eighth cannot be selected: the tab stays as it was.
    Realms many;
    many.categories.emplace();
    for (uint8_t i = 1; i <= 10; ++i) {
        many.categories->push_back({fmt::format("C{}", i), i});
        many.realms.push_back(realm_named(fmt::format("R{}", i), 1, 0, 0, 0, i));
    }
    many.remembered_category = 9;
    many.tab = 3;
    many.open();
    EXPECT_EQ(many.tab, 3u);
}

TEST(RealmsModel, HighlightFollowsTheChosenRealmInTheShownTab) {
    Realms r;
    r.realms = {realm_named("Far", 1, 0, 0, 0, 2), realm_named("Home", 1, 0, 0, 0, 1), realm_named("HOME", 1, 0, 0, 0, 1)};
    r.categories = std::vector<RealmCategory>{{"One", 1}, {"Two", 2}};
    struct Case {
        std::optional<std::string> chosen;
        size_t tab;
        std::optional<std::string> highlight;
    };
    const Case cases[] = {{"home", 1, "Home"}, {"far", 1, std::nullopt}, {"far", 2, "Far"}, {std::nullopt, 1, std::nullopt},
                          {"Gone", 1, std::nullopt}};
    for (const Case& c : cases) {
        r.chosen = c.chosen;
        r.tab = c.tab;
        r.highlight = "stale";
        r.highlight_current();
        EXPECT_EQ(r.highlight, c.highlight) << c.chosen.value_or("-");
    }
}

TEST(RealmsModel, EnterRecordsTheNameAndSendsThePick) {
    auto [tx, rx] = engine::bounded<net::RealmRequest>(1);
    net::RealmChoice choice{tx};
    Realms r;
    r.enter(&choice, "Home");
    EXPECT_EQ(r.chosen, "Home");
    auto sent = rx.try_recv();
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->kind, net::RealmRequest::Kind::Name);
    EXPECT_EQ(sent->name, "Home");
    // A full channel drops the pick; no sender sends nothing. The name is recorded either way.
    r.enter(&choice, "First");
    r.enter(&choice, "Dropped");
    EXPECT_EQ(r.chosen, "Dropped");
    r.enter(nullptr, "Quiet");
    EXPECT_EQ(r.chosen, "Quiet");
    EXPECT_EQ(rx.try_recv()->name, "First");
    EXPECT_FALSE(rx.try_recv());
    EXPECT_FALSE(r.is_open);
}

TEST(RealmsModel, PlayersText) {
    EXPECT_EQ(load::players_text(0), "");
    EXPECT_EQ(load::players_text(12), "(12)");
    EXPECT_EQ(load::players_text(255), "(255)");
}

std::optional<std::vector<RealmCategory>> loaded_categories(quarnel_fixtures::MemoryChain* chain) {
    engine::World w;
    w.insert_resource(Realms{});
    if (chain) w.insert_resource(quarnel_assets::WorldAssets(chain->shared()));
    const auto id = w.register_system("load", &category::load_categories);
    EXPECT_TRUE(w.run_system(id));
    return w.res<Realms>()->categories;
}

TEST(RealmsCategories, LoadTheRegionsRowsOrWarnAndListOnOnePage) {
    namespace inst = quarnel_fixtures::installation;
    using quarnel_fixtures::log_lines_with;
    {
        quarnel_fixtures::MemoryChain chain({inst::realm_categories_file()});
        engine::log::clear_recent();
        EXPECT_EQ(loaded_categories(&chain),
                  (std::vector<RealmCategory>{{std::string(inst::kDevelopmentName), inst::kDevelopmentCategory},
                                              {std::string(inst::kTestRealmsName), inst::kTestRealmsCategory}}));
        EXPECT_EQ(log_lines_with("realm list: Region 0, categories [(1, \"Development\"), (2, \"Test Realms\")]"), 1u);
    }
    {
        // Rows of another region only: an empty list, and the warning that says where the region comes from.
        quarnel_fixtures::DbcWriter w(11);
        w.row({7u, 3u, quarnel_fixtures::loc("Elsewhere")});
        quarnel_fixtures::MemoryChain chain({{"DBFilesClient\\Cfg_Categories.dbc", w.bytes()}});
        engine::log::clear_recent();
        EXPECT_EQ(loaded_categories(&chain), std::vector<RealmCategory>{});
        EXPECT_EQ(log_lines_with("realm list: Region 0 names no Cfg_Categories.dbc row, so every realm lists on "
                                 "one untabbed page"),
                  1u);
    }
    {
        quarnel_fixtures::MemoryChain chain({{"DBFilesClient\\Other.dbc", quarnel_fixtures::DbcWriter(2).bytes()}});
        engine::log::clear_recent();
        EXPECT_EQ(loaded_categories(&chain), std::nullopt);
        EXPECT_EQ(log_lines_with("realm list: Cfg_Categories.dbc failed to load, so every realm lists on one untabbed page: "), 1u);
    }
    EXPECT_EQ(loaded_categories(nullptr), std::nullopt);
}

}  // namespace
}  // namespace quarnel_app::realm_select
