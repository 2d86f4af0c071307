/*
 * Checks how answers from the server are asked for once, kept, dropped and saved to disk. A lookup
 * that finds nothing marks its key pending and runs the ask; an inserted answer, even a negative
 * one, ends the asking until it is evicted or its session is cleared. The name cache builds on
 * this with keys taken from GUIDs and object fields, and its creature answers go to one text file
 * per realm. The last tests run the same ask-once rule through the owners that send real client
 * commands.
 */
#include <gtest/gtest.h>

#include <barrier>
#include <fstream>
#include <random>
#include <thread>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "engine/app/app.hpp"
#include "quarnel_app/session/char_select/roster.hpp"
#include "quarnel_app/session/name_persist/name_persist.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/query_cache/query_cache.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"

namespace caches_test {
namespace {

using namespace quarnel_app;
using query_cache::QueryCache;
using names::CreatureRecord;
using names::NameCache;
using names::NameKey;

// Fields not given here keep the record's defaults, so a test spells out only what it compares.
CreatureRecord rec(std::string name, uint32_t rank = 0, uint32_t type = 0) {
    CreatureRecord r;
    r.name = std::move(name);
    r.rank = rank;
    r.creature_type = type;
    return r;
}

// The barrier releases all ten threads at once so that their lookups really compete. Exactly one
// may run the ask; the others find the key pending and, like the first, get no answer. Both
// counters are atomic because the threads write them concurrently.
TEST(QueryCache, TenReadersAskingOneKeySendOneQuery) {
    QueryCache<uint32_t, std::string> cache;
    std::atomic<int> asked{0}, answered{0};
    std::barrier start(10);
    std::vector<std::thread> readers;
    for (int i = 0; i < 10; ++i)
        readers.emplace_back([&] {
            start.arrive_and_wait();
            if (cache.get_or_ask(7, [&] { ++asked; })) ++answered;
        });
    for (auto& t : readers) t.join();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(answered, 0);
    EXPECT_TRUE(cache.is_pending(7));
}

// The revision counts changes to stored answers, not pending marks: the negative answer makes it
// 1, evicting that answer 2, and the unasked answer for key 9 makes it 3. Evicting an unknown key
// leaves it alone.
TEST(QueryCache, AnswersPendingAndEviction) {
    QueryCache<uint32_t, std::string> cache;
    int asks = 0;
    auto ask = [&] { ++asks; };
    cache.get_or_ask(1, ask);
    // Only pending: eviction removes the mark but reports nothing, and the next lookup asks again.
    EXPECT_FALSE(cache.evict(1));
    EXPECT_EQ(cache.revision(), 0u);
    cache.get_or_ask(1, ask);
    EXPECT_EQ(asks, 2);
    // A negative answer stops asking until evicted.
    cache.insert(1, std::nullopt);
    EXPECT_FALSE(cache.is_pending(1));
    // A negative answer also comes back as null, so the result alone does not tell "unknown" from
    // "not answered yet"; the unchanged ask count does.
    EXPECT_EQ(cache.get_or_ask(1, ask), nullptr);
    EXPECT_EQ(asks, 2);
    EXPECT_TRUE(cache.evict(1));
    EXPECT_EQ(cache.revision(), 2u);
    cache.get_or_ask(1, ask);
    EXPECT_EQ(asks, 3);
    // An answer never asked for is stored and counted.
    cache.insert(9, std::string("nine"));
    EXPECT_EQ(*cache.get(9), "nine");
    EXPECT_EQ(cache.revision(), 3u);
    EXPECT_FALSE(cache.evict(123));
    EXPECT_EQ(cache.revision(), 3u);
    // Clearing the pending marks keeps the answers.
    cache.clear_pending();
    EXPECT_FALSE(cache.is_pending(1));
    EXPECT_EQ(*cache.get(9), "nine");
}

// Smallest type that release_on_enter can work on: a resource with clear_pending(). The counter
// shows how often it was called.
struct Owner {
    QueryCache<uint32_t, int> cache;
    int cleared = 0;
    void clear_pending() {
        ++cleared;
        cache.clear_pending();
    }
};

// The system is registered once and run by its id, so its place in the message stream lasts from
// run to run. Two logins written before one run lead to one release, and the following run finds
// nothing new.
TEST(QueryCache, ReleaseOnEnterRunsOncePerFrameWithLogins) {
    engine::World w;
    w.insert_resource(Owner{});
    auto& entered = w.add_message<net::EnteredWorldMessage>();
    const engine::SystemId id = w.register_system("release", &query_cache::release_on_enter<Owner>);
    ASSERT_TRUE(w.run_system(id));
    EXPECT_EQ(w.res<Owner>()->cleared, 0);
    // Change ticks are compared because merely taking the resource mutably would mark it changed,
    // which the counter could not reveal.
    const engine::Tick before = w.res_changed_tick<Owner>();
    ASSERT_TRUE(w.run_system(id));
    EXPECT_EQ(w.res_changed_tick<Owner>(), before);  // untouched, not even marked changed
    entered.write(net::EnteredWorldMessage{});
    entered.write(net::EnteredWorldMessage{});
    ASSERT_TRUE(w.run_system(id));
    const engine::Tick released = w.res_changed_tick<Owner>();
    EXPECT_NE(released, before) << "the release marks its owner changed";
    ASSERT_TRUE(w.run_system(id));
    EXPECT_EQ(w.res<Owner>()->cleared, 1);
    EXPECT_EQ(w.res_changed_tick<Owner>(), released) << "once for both logins";
}

// For a creature or pet GUID the number sits in the 24 bits above the lowest 24:
// 0xF130000123000001 shifted right by 24 and masked gives 0x123. A non-zero field 139 takes
// precedence and makes it a pet key, then a non-zero field 3 replaces the creature entry. A
// creature with entry 0 falls back to its GUID; a pet whose fields lack 139 gets no key at all.
TEST(NameCache, KeysByGuidAndFields) {
    using C = NameKey::Cache;
    auto fields = [](std::vector<std::pair<uint16_t, uint32_t>> pairs) {
        auto f = names::ObjectFields::from_pairs(pairs);
        f.block_len = 188;
        return f;
    };
    const auto pet_fields = fields({{139, 77}});
    const auto entry_fields = fields({{3, 500}});
    const auto zero_entry = fields({{3, 0}});
    struct Case {
        uint64_t guid;
        const names::ObjectFields* f;
        std::optional<NameKey> key;
    };
    const std::vector<Case> cases = {
        {0, nullptr, std::nullopt},
        {0xF150000000000001ull, nullptr, std::nullopt},
        {0x4000000000000001ull, nullptr, std::nullopt},
        {42, nullptr, NameKey{C::Players, 42}},
        {0xF130000123000001ull, nullptr, NameKey{C::Creatures, 0x123}},
        {0xF140000456000001ull, nullptr, NameKey{C::Pets, 0x456}},
        {0xF130000123000001ull, &pet_fields, NameKey{C::Pets, 77}},
        {0xF130000123000001ull, &entry_fields, NameKey{C::Creatures, 500}},
        {0xF130000123000001ull, &zero_entry, NameKey{C::Creatures, 0x123}},
        {0xF140000456000001ull, &zero_entry, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(names::name_key(c.guid, c.f), c.key) << std::hex << c.guid;
}

// Each insert replaces the whole player entry, so a later answer without traits removes the
// earlier ones.
TEST(NameCache, TraitsRanksAndSessionLife) {
    NameCache cache;
    cache.insert_player(5, "Ann", names::PlayerTraits{1, 2, 0});
    EXPECT_TRUE(cache.player_traits(5));
    cache.insert_player(5, "Ann", std::nullopt);
    EXPECT_FALSE(cache.player_traits(5));
    cache.insert_creature(10, rec("Boss", 3));
    cache.insert_pet(3, "Rex");
    // The GUID carries entry 0x00000A, which is the creature 10 inserted above.
    EXPECT_EQ(cache.peek(0xF13000000A000001ull), std::optional<std::string>("Boss"));
    auto charmed = names::ObjectFields::from_pairs({{139, 1}});
    // The rank shows only while field 139 is unset: the same record gives 3 without fields and 0
    // with them. A missing record counts as rank 0.
    EXPECT_EQ(names::gated_rank(cache.creature_record(10), nullptr), 3u);
    EXPECT_EQ(names::gated_rank(cache.creature_record(10), &charmed), 0u);
    EXPECT_EQ(names::gated_rank(nullptr, nullptr), 0u);
    const uint64_t g = cache.generation;
    // Besides pending marks this drops the pet names, yet the generation stays as it was; player
    // names survive it.
    cache.clear_pending();
    EXPECT_EQ(cache.generation, g);
    EXPECT_TRUE(cache.pets.answers().empty());
    EXPECT_EQ(cache.peek(5), std::optional<std::string>("Ann"));
    // Player names go with the world session while creature records stay.
    cache.clear_world_session();
    EXPECT_FALSE(cache.peek(5));
    EXPECT_TRUE(cache.creature_record(10));
    // Lookups of unnamed GUIDs never ask.
    EXPECT_FALSE(cache.resolve(0xF150000000000001ull, nullptr));
    EXPECT_TRUE(cache.players.answers().empty());
}

// Unset states read as 0, and within one batch the later value for a key wins, so 7 ends at 2.
// Entering a scope drops the values and moves the revision on, from 2 to 3.
TEST(WorldStates, ScopeWritesAndReads) {
    world_state::WorldStates s;
    EXPECT_EQ(s.get(7), 0u);
    s.write({{7, 1}, {7, 2}, {8, 3}});
    s.write({});
    EXPECT_EQ(s.get(7), 2u);
    EXPECT_EQ(s.revision, 2u);
    s.init_scope(30, 2597);
    EXPECT_EQ(s.get(8), 0u);
    EXPECT_EQ(s.revision, 3u);
}

// Three kinds of answer for the file: a plain record, a negative one, and a record whose texts
// hold the tab, line end and backslash that the format itself uses.
name_persist::Creatures sample() {
    name_persist::Creatures c;
    c.insert(1234, rec("Kobold", 1, 7));
    c.insert(99999, std::nullopt);
    CreatureRecord odd = rec("Tab\tand\nline \\ end");
    odd.subname = "Sub\ttitle";
    odd.civilian = true;
    odd.display_id = 11;
    c.insert(5, odd);
    return c;
}

// Covers both sides of the reader: a header that does not match refuses the whole file, whereas a
// bad line costs only that line. The sample's three answers and the header make the four line ends
// counted below.
TEST(NameCacheFile, RoundTripsAndRefusals) {
    const std::string text = name_persist::format_file("Realm", sample());
    EXPECT_TRUE(text.starts_with("quarnel-namecache\t2\t5875\tenUS\tRealm\n"));
    // Texts with tabs and line ends cannot forge records: one line per record.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4);
    auto back = name_persist::parse_file(text, "Realm");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->answers(), sample().answers());

    // The same text with CR LF line ends must read back to equal answers, with no carriage return
    // left in the last column.
    std::string crlf;
    for (char ch : text) {
        if (ch == '\n') crlf += '\r';
        crlf += ch;
    }
    ASSERT_TRUE(name_persist::parse_file(crlf, "Realm"));
    EXPECT_EQ(name_persist::parse_file(crlf, "Realm")->answers(), sample().answers());

    EXPECT_FALSE(name_persist::parse_file(text, "Other"));  // another realm, whatever the file name
    EXPECT_FALSE(name_persist::parse_file("quarnel-namecache\t2\t5875\tdeDE\tRealm\n", "Realm"));
    EXPECT_FALSE(name_persist::parse_file("", "Realm"));

    // Only two of these lines yield an answer. Key 1 has ten fields instead of eleven, key 3 a
    // number that does not parse, and "cc" is no record type; the blank line is skipped too. Key 2
    // is read with "true" as false, since the flag wants 1, and its empty last field means no
    // subname. The short "c" line is the negative answer for 5.
    const std::string header = "quarnel-namecache\t2\t5875\tenUS\tRealm\n";
    auto lines = name_persist::parse_file(header + "C\t1\t0\t0\t0\t0\t1\t0\t0\tTen fields\n"
                                                  "C\t2\t0\t0\t0\t0\ttrue\t1\t0\tEleven\t\n"
                                                  "C\t3\tx\t0\t0\t0\t0\t0\t0\tBad number\t\n"
                                                  "cc\t4\n\nc\t5\n",
                                          "Realm");
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->answers().size(), 2u);
    ASSERT_TRUE(lines->get(2));
    EXPECT_FALSE(lines->get(2)->civilian);
    EXPECT_TRUE(lines->get(2)->racial_leader);
    EXPECT_FALSE(lines->get(2)->subname);
    EXPECT_TRUE(lines->answered_negative(5));
}

// The fixed seed gives the same 200 bodies in every run, so a failure can be repeated. The
// alphabet leans on record letters, separators, digits and escapes to get near valid lines, and
// adds one byte that is not valid UTF‑8. With a good header the parse has to succeed whatever
// follows.
TEST(NameCacheFile, HostileBytesNeverBreakTheReader) {
    std::mt19937 rng(37);
    const std::string header = "quarnel-namecache\t2\t5875\tenUS\tRealm\n";
    const std::string alphabet = "cC\t\n\r\\0123456789-x\xff";
    for (int round = 0; round < 200; ++round) {
        std::string body;
        const size_t n = rng() % 400;
        for (size_t i = 0; i < n; ++i) body += alphabet[rng() % alphabet.size()];
        auto parsed = name_persist::parse_file(header + body, "Realm");
        ASSERT_TRUE(parsed);
        // One record at most per line of input.
        EXPECT_LE(parsed->answers().size(), size_t(std::count(body.begin(), body.end(), '\n')) + 1);
    }
}

// Selecting a realm first writes the answers of the realm being left, then replaces the creature
// records with those from the new realm's file. Swapping these steps would lose the old answers or
// put them in the wrong file.
TEST(NameCacheFile, RealmChangesSaveTheOldRealmFirstAndNeverMix) {
    quarnel_app_test::TempDir home;
    NameCache cache;
    name_persist::NameCacheFile file;
    name_persist::select_realm(file, cache, "North", home.path());
    ASSERT_TRUE(file.path);
    cache.insert_creature(1, rec("Northern wolf"));
    name_persist::select_realm(file, cache, "South", home.path());
    // The northern answer went to its own file; the south starts without it.
    EXPECT_FALSE(cache.creature_record(1));
    cache.insert_creature(2, rec("Southern crab"));
    name_persist::write_now(file, cache);
    // This time the northern file exists, so the wolf returns from disk and the crab stays behind
    // in the south.
    name_persist::select_realm(file, cache, "North", home.path());
    ASSERT_TRUE(cache.creature_record(1));
    EXPECT_FALSE(cache.creature_record(2));
    // Nothing changed since the load: nothing is written.
    const auto stamp = std::filesystem::last_write_time(*file.path);
    name_persist::write_now(file, cache);
    EXPECT_EQ(std::filesystem::last_write_time(*file.path), stamp);

    // Without a per-user folder nothing is read or written.
    name_persist::NameCacheFile none;
    name_persist::select_realm(none, cache, "East", std::nullopt);
    EXPECT_FALSE(none.path);
    cache.insert_creature(3, rec("x"));
    name_persist::write_now(none, cache);
    // The insert moved the generation one past the saved mark, and a write without a path must not
    // move that mark: the answer still counts as unsaved.
    EXPECT_EQ(none.saved + 1, cache.generation);
}

// The realm's file is read when a character of it is picked, not when its character list arrives:
// the roster names the list's realm at once, the pick comes later.
TEST(NameCacheFile, LoadsWhenACharacterIsPicked) {
    // The file is produced with the real formatter from a separate cache, so the app under test
    // can know the wolf only by reading it.
    quarnel_app_test::TempDir home;
    NameCache north;
    north.insert_creature(1, rec("Northern wolf"));
    quarnel_app_test::spit(home.path() / "cache" / "North.tsv", name_persist::format_file("North", north.creatures));
    ::setenv("QUARNEL_HOME", home.str().c_str(), 1);
    // QUARNEL_HOME is already set here, before the plug-in is added and the first update runs, so
    // the temporary folder is the one searched.
    engine::App app;
    app.add_plugin(name_persist::NamePersistPlugin{});
    auto& w = app.world();
    char_select::Roster roster;
    roster.realm = quarnel_protocol::RealmInfo{};
    roster.realm->name = "North";
    roster.characters.emplace_back();
    roster.characters.back().guid = 5;
    roster.characters.back().name = "Ann";
    roster.assign_selection(0);
    w.insert_resource(std::move(roster));
    app.update();
    EXPECT_FALSE(w.res<name_persist::NameCacheFile>()->realm) << "a selected row is no pick";
    EXPECT_FALSE(w.res<NameCache>()->creature_record(1));

    // The pending GUID is the pick and equals that of the one character in the list. One update is
    // enough to select the realm and load its names.
    w.res_mut<char_select::Roster>()->pending = 5;
    app.update();
    EXPECT_EQ(w.res<name_persist::NameCacheFile>()->realm, std::optional<std::string>("North"));
    EXPECT_TRUE(w.res<NameCache>()->creature_record(1));
    ::unsetenv("QUARNEL_HOME");
}

}  // namespace
}  // namespace caches_test

#include "quarnel_app/session/query_cache/owners.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace caches_test {
namespace {

using quarnel_app::net::ClientCommand;
using quarnel_app::net::ClientCommandKind;

// Every window owner asks once through its own query and asks again only after its pending asks were
// released; the session-end resets keep or drop answers as each owner's rule says.
TEST(QueryOwners, EachAsksOnceThroughItsQuery) {
    // The channel is unbounded, so sends cannot block and the test can read them back on the same
    // thread.
    auto [tx, rx] = engine::unbounded<ClientCommand>();
    quarnel_app::net::NetCommands commands{tx};
    // Drains the channel, so each call reports only the commands sent since the call before.
    auto kinds = [&] {
        std::vector<ClientCommandKind> out;
        while (auto c = rx.try_recv()) out.push_back(c->kind());
        return out;
    };
    query_cache::PageTexts pages;
    query_cache::GuildIdentities guilds;
    query_cache::PetitionRecords petitions;
    query_cache::QuestTemplates quests;
    query_cache::MailItemTexts mail;
    // The first pass sends one command per owner; the second finds all five keys pending and sends
    // nothing. Five kinds in asking order are therefore expected, not ten.
    for (int twice = 0; twice < 2; ++twice) {
        EXPECT_FALSE(pages.get_or_ask(3, 0xF110000000000001ull, &commands));
        EXPECT_FALSE(guilds.request_identity(4, &commands));
        EXPECT_FALSE(petitions.request_record(5, 0x40, &commands));
        EXPECT_FALSE(quests.template_of(6, &commands));
        EXPECT_FALSE(mail.feed_item_text(7, &commands));
    }
    EXPECT_EQ(kinds(), (std::vector{ClientCommandKind::PageTextQuery, ClientCommandKind::GuildQuery,
                                    ClientCommandKind::PetitionQuery, ClientCommandKind::QuestQuery,
                                    ClientCommandKind::ItemTextQuery}));
    // Releasing the pending mark is what lets the same quest be asked again without an answer
    // having come.
    quests.clear_pending();
    EXPECT_FALSE(quests.template_of(6, &commands));
    EXPECT_EQ(kinds(), (std::vector{ClientCommandKind::QuestQuery}));

    quests.cache.insert(6, std::nullopt);
    EXPECT_TRUE(quests.template_answered_unknown(6));
    quests.on_session_end();
    EXPECT_FALSE(quests.template_answered_unknown(6)) << "quest answers go with the session";
    guilds.cache.insert(4, query_cache::GuildIdentity{});
    guilds.on_session_end();
    EXPECT_FALSE(guilds.cache.get(4));
    // The letter is answered first, so the repeated ask shows that clear_session drops stored
    // answers and not just pending marks.
    mail.cache.insert(7, "Dear adventurer");
    mail.clear_session();
    EXPECT_FALSE(mail.feed_item_text(7, &commands));
    EXPECT_EQ(kinds(), (std::vector{ClientCommandKind::ItemTextQuery})) << "a reopened mailbox asks again";
}

// Page texts and quest templates say at debug level what they ask for; guild identities, petition
// records and letter texts ask without a line.
TEST(QueryOwners, OnlyPageAndQuestAsksWriteADebugLine) {
    // Has to exist before the first ask, since the lines are read back from the log at the end.
    // The owners get no command channel here, and the two debug lines are written all the same.
    const quarnel_fixtures::DebugLines debug;
    query_cache::PageTexts pages;
    query_cache::GuildIdentities guilds;
    query_cache::PetitionRecords petitions;
    query_cache::QuestTemplates quests;
    query_cache::MailItemTexts mail;
    (void)pages.get_or_ask(3, 0xF110000000000001ull, nullptr);
    (void)guilds.request_identity(4, nullptr);
    (void)petitions.request_record(5, 0x40, nullptr);
    (void)quests.template_of(6, nullptr);
    (void)mail.feed_item_text(7, nullptr, 9);
    const std::vector<std::string> lines = engine::log::recent();
    // The exact count proves that the other three owners stay silent; if it fails, all captured
    // lines are printed. The order of the two lines follows the order of the asks.
    ASSERT_EQ(lines.size(), 2u) << fmt::format("{}", fmt::join(lines, "\n"));
    EXPECT_NE(lines[0].find("page text: asking page 3 (object 0xf110000000000001)"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("ui_quest_log: asking quest template (quest 6)"), std::string::npos) << lines[1];
}

}  // namespace
}  // namespace caches_test
