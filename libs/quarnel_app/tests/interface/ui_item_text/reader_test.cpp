// The text reader over a real script host: the heading of items and text objects, a book's pages
// asked for once and turned through, a letter waiting for its author's name and its text, the close
// of a second click, of the interface and of a book without pages, and a reloaded interface told
// again.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/channel.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/go_templates/go_templates.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/handlers/table.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/query_cache/owners.hpp"
#include "quarnel_app/tests/game/named_systems.hpp"
#include "quarnel_app/tests/game/npc_plugin_checks.hpp"
#include "quarnel_app/tests/game/sent_commands.hpp"
#include "quarnel_app/tests/game/tapped_events.hpp"
#include "quarnel_app/tests/game/world_calls.hpp"
#include "quarnel_app/interface/ui_item_text/feed.hpp"
#include "quarnel_app/interface/ui_item_text/plugin.hpp"
#include "quarnel_app/game/ui_item_text/state.hpp"
#include "quarnel_app/interface/ui_mail/state.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/session/world_state/world_states.hpp"
#include "quarnel_formats/page_text_material.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_protocol/messages/gossip.hpp"
#include "quarnel_ui/script.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace quarnel_app::ui_item_text {
namespace {

namespace qnet = ::quarnel_app::net;
namespace ev = quarnel_protocol::events;
namespace msg = quarnel_protocol::messages;
using Kind = qnet::ClientCommandKind;
using K = ev::SessionEventKind;
using Lines = std::vector<std::string>;

// The player and the letter's author; the constructor caches a name for kMe but not for kAuthor.
constexpr uint64_t kMe = 0x10, kAuthor = 0x20;
// Item guids used as keys of the GuidIndex. They say nothing about the item's entry, which place()
// writes into the object's fields; only the text object's guid below carries its entry itself.
constexpr uint64_t kBook = 0x4000000000000101ull, kNote = 0x4000000000000102ull, kLetter = 0x4000000000000103ull,
                   kStone = 0x4000000000000104ull;
constexpr uint32_t kBookEntry = 500, kNoteEntry = 501, kLetterEntry = 502, kStoneEntry = 503;
constexpr uint32_t kParchment = 2, kBronze = 5;
// A text object (a plaque) and its template entry in bits 24–47.
constexpr uint32_t kPlaqueEntry = 0x1234;
// Entry 0x1234 shifted by 24 gives the guid 0xF110001234000042. The low 24 bits keep 0x42, so
// changing the entry does not touch them as long as it fits in its own 24 bits.
constexpr uint64_t kPlaque = 0xF110000000000042ull | (uint64_t(kPlaqueEntry) << 24);

// An item template with just the fields the reader needs. Page 0 means there is no book text to
// open, as with the note; the letter also has page 0 and takes its text from a text id instead.
// Material 0 matches no row of the catalogs built here, so such an item reports no material.
msg::items::ItemInfo item(const char* name, uint32_t page, uint32_t material = 0) {
    msg::items::ItemInfo info;
    info.name = name;
    info.page_text = page;
    info.page_material = material;
    return info;
}

// One world with the plugin, a script machine and a command channel, but no server. A test changes
// the reader through reader() or script calls, runs frame(), then compares the events fired, the
// commands in sent() and what shown() reads back. Answers are played in by hand, with page() or by
// writing straight into the caches.
struct ReaderWorld {
    engine::App app;
    // Refers to the world inside app, and systems is built from w in turn. Members are initialised
    // in the order they are declared, so these three must keep theirs.
    engine::World& w = app.world();
    quarnel_app::testing::NamedSystems systems{w};
    // The sending half is copied into NetCommands for the systems to use. The receiving half stays
    // here, where sent() empties it.
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();

    ReaderWorld() {
        app.add_plugin(UiItemTextPlugin{});
        w.insert_resource(qnet::NetCommands{channel.first});
        w.insert_resource(qnet::GuidIndex{});
        w.insert_resource(ui_mail::MailOpen{});
        w.insert_resource(go_templates::GameObjectTemplates{});
        const std::vector<quarnel_formats::page_text_material::PageTextMaterialCatalog::Pair> materials = {
            {kParchment, "Parchment"}, {kBronze, "Bronze"}};
        w.insert_resource(entities::PageMaterials{
            quarnel_formats::page_text_material::PageTextMaterialCatalog::from_rows(materials)});
        // Ayla is the name that $N in a page turns into. The author has no entry, so a letter
        // first has to ask for the name, and tests that want it at hand insert it themselves.
        auto& names = w.init_resource<names::NameCache>();
        names.insert_player(kMe, "Ayla", std::nullopt);
        // These three entries have records, so their headings are known in the first frame.
        // kStoneEntry gets none.
        auto& records = w.init_resource<items::Items>();
        records.insert_template(kBookEntry, item("Tome of Ages", 11, kParchment));
        records.insert_template(kNoteEntry, item("Torn Note", 0));
        records.insert_template(kLetterEntry, item("Sealed Letter", 0));
        install();
        w.spawn(qnet::SelfPlayer{}, qnet::Guid{kMe}, engine::Transform{},
                qnet::ObjectStore{qnet::ObjectFields::from_pairs({{2, 0x19}})});
        place(kBook, kBookEntry);
        place(kNote, kNoteEntry);
        place(kLetter, kLetterEntry, kAuthor);
        place(kStone, kStoneEntry);
    }
    // Puts a fresh script machine into the world. The constructor calls it once, and the reload
    // test calls it again to replace the machine while the world keeps its state. ASSERT_TRUE
    // needs a function returning void, which a constructor is not, so these steps have a method of
    // their own.
    void install() {
        auto vm = quarnel_ui::script::UiScript::create();
        ASSERT_TRUE(vm.has_value());
        // The tap belongs to one machine, so each new one has to switch it on before the first
        // feed; events() reads its lines.
        vm->set_event_tap(true);
        ui_script::install_vm(w, std::move(*vm));
    }
    // Spawns an item and enters it in the guid index, since the reader is given a guid and has to
    // get from there to the object's fields. The creator guid is split over fields 10 and 11, low
    // half first: kAuthor 0x20 becomes 0x20 and 0. A creator of 0 means nobody, and the script
    // then reads nil.
    void place(uint64_t guid, uint32_t entry, uint64_t creator = 0) {
        const engine::Entity e = w.spawn(qnet::ObjectStore{qnet::ObjectFields::from_pairs(
            {{2, 0x3}, {3, entry}, {10, uint32_t(creator)}, {11, uint32_t(creator >> 32)}})});
        w.res_mut<qnet::GuidIndex>()->map[guid] = e;
    }
    // Looks the machine up on each call, so it follows a later install(); a reference kept across
    // install() would still mean the old one.
    quarnel_ui::script::UiScript& ui() { return *ui_script::installed_vm(w); }
    void eval(std::string_view code) { ::quarnel_app::testing::expect_eval(ui(), code); }
    // title|text|creator|material|page|has-next-page, as the interface reads them.
    std::string shown() {
        // Lua raises an error when nil is concatenated, so the values that may be nil go through
        // tostring. Title, text and page are joined directly and must be a string or a number even
        // with no reader open: a closed one reads "||nil|nil|1|nil".
        const auto r = ui().eval_string(
            "return ItemTextGetItem() .. '|' .. ItemTextGetText() .. '|' .. tostring(ItemTextGetCreator()) .. '|' "
            ".. tostring(ItemTextGetMaterial()) .. '|' .. ItemTextGetPage() .. '|' .. tostring(ItemTextHasNextPage())");
        EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().message);
        return r ? *r : std::string();
    }
    // Sends one event through the handler table, so the plugin's own registration is exercised and
    // not just its function. The vector is filled with push_back because an initializer list could
    // only copy the event.
    void deliver(ev::SessionEvent e) {
        std::vector<ev::SessionEvent> v;
        v.push_back(std::move(e));
        qnet::handlers::dispatch(w, std::move(v));
    }
    // Plays the server's answer for one page. The next id links the pages into a book, and 0 marks
    // the last one.
    void page(uint32_t id, std::string text, uint32_t next) {
        deliver(ev::SessionEvent(K::PageText, msg::gossip::PageText{id, std::move(text), next}));
    }
    void feed() { systems.run<&feed_item_text>("feed_item_text"); }
    void drain() { systems.run<&drain_item_text>("drain_item_text"); }
    // A frame: the interface's requests, then the feed.
    Lines frame() {
        // The order matters: with the requests drained first, a page turned by eval() shows its
        // event in the result of the same frame. With the feed first, it would come one frame
        // late.
        drain();
        feed();
        return events();
    }
    Lines events() { return app_test::tapped_lines(ui()); }
    // Takes the commands out of the channel, so a second call sees just what was sent since the
    // first.
    std::vector<qnet::ClientCommand> sent() { return app_test::take_sent(channel.second); }
    ItemTextOpen& reader() { return *w.res_mut<ItemTextOpen>(); }
};

TEST(UiItemTextPlugin, RegistersTheTableHandler) {
    ReaderWorld t;
    // deliver() depends on this registration: a page's text reaches the reader through the
    // K::PageText handler.
    quarnel_app::testing::expect_table_handlers(t.w, {K::PageText}, "UiItemTextPlugin");
}

// Where a source's title, first page and material come from, and when it has to wait.
TEST(ItemTextHeading, ItemsReadTheirRecordAndTextObjectsTheirTemplate) {
    go_templates::GameObjectTemplates templates;
    // The template's data array; the reader takes the first page from index 0 and the material
    // from index 2.
    std::array<int32_t, 24> plaque{};
    plaque[0] = 31;        // first page
    plaque[2] = kBronze;   // page material
    templates.insert(kPlaqueEntry, 9, "Old Plaque", plaque);
    templates.insert(kPlaqueEntry + 1, 5, "Lamp Post", {});  // no text data
    // An entry holding nullopt means the server has answered and knows no such template. That
    // differs from having no entry at all, which makes the reader ask. The item records below use
    // the same distinction for kStoneEntry, while kNoteEntry is left without an entry.
    templates.cache.insert(kPlaqueEntry + 2, std::nullopt);   // unknown to the server
    items::Items records;
    records.insert_template(kBookEntry, item("Tome of Ages", 11, kParchment));
    records.insert_template(kStoneEntry, std::nullopt);
    const std::vector<quarnel_formats::page_text_material::PageTextMaterialCatalog::Pair> rows = {
        {kParchment, "Parchment"}, {kBronze, "Bronze"}};
    const entities::PageMaterials materials{quarnel_formats::page_text_material::PageTextMaterialCatalog::from_rows(rows)};
    // Builds guids of the same shape as kPlaque with another entry in the middle bits, so each
    // case can point at its own template.
    auto go = [](uint32_t entry) { return 0xF110000000000042ull | (uint64_t(entry) << 24); };
    const auto fields = [](uint32_t entry) { return qnet::ObjectFields::from_pairs({{2, 0x3}, {3, entry}}); };
    const qnet::ObjectFields book = fields(kBookEntry), stone = fields(kStoneEntry), fresh = fields(kNoteEntry);

    // The two results to keep apart are nullopt, which means wait and try again, and an empty
    // Heading, which means the answer is final and there is nothing to show. Waiting does not
    // imply a query: an item without fields has no entry to ask for yet, so its case expects
    // neither a heading nor a command.
    struct Case {
        const char* what;
        uint64_t source;
        const qnet::ObjectFields* fields;
        std::optional<Heading> heading;
        std::optional<Kind> asks;
    };
    const Case cases[] = {
        {"an item with its record", kBook, &book, Heading{"Tome of Ages", 11, "Parchment"}, std::nullopt},
        {"an item whose record is missing", kNote, &fresh, std::nullopt, Kind::ItemQuery},
        {"an item the server does not know", kStone, &stone, Heading{}, std::nullopt},
        {"an item not in the world yet", kBook, nullptr, std::nullopt, std::nullopt},
        {"a text object", go(kPlaqueEntry), nullptr, Heading{"Old Plaque", 31, "Bronze"}, std::nullopt},
        {"a text object with a template but no text", go(kPlaqueEntry + 1), nullptr, Heading{"Lamp Post", 0, {}},
         std::nullopt},
        {"a text object the server does not know", go(kPlaqueEntry + 2), nullptr, Heading{}, std::nullopt},
        // Its entry is a game-object entry: never read as an item's, even with an item of that number.
        {"a text object whose template is missing", go(kBookEntry), &book, std::nullopt, Kind::GameObjectQuery},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new channel for each case, so the count below cannot include a query from an earlier
        // one.
        auto [tx, rx] = engine::unbounded<qnet::ClientCommand>();
        qnet::NetCommands commands{tx};
        // Holds plain pointers to the locals around it, so all of them must outlive the call. The
        // fields pointer may be null, as it is for an object not in the world.
        const HeadingSources from{&templates, &materials, &records, c.fields, &commands};
        EXPECT_EQ(heading_of(c.source, from), c.heading);
        const auto sent = app_test::take_sent(rx);
        if (c.asks) {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].kind(), *c.asks);
        } else {
            EXPECT_TRUE(sent.empty());
        }
    }
}

TEST(ItemTextPages, AThreePageBookIsAskedPageByPageAndTurnedToItsEndAndBack) {
    const quarnel_fixtures::DebugLines log;
    ReaderWorld t;
    t.reader().open_pages(kBook);
    // The book begins as soon as its heading is known, before any text has come; ITEM_TEXT_READY
    // follows with the text.
    EXPECT_EQ(t.frame(), (Lines{"ITEM_TEXT_BEGIN"}));
    EXPECT_EQ(t.shown(), "Tome of Ages||nil|Parchment|1|nil");
    const auto asked = t.sent();
    ASSERT_EQ(asked.size(), 1u);
    const auto* query = asked[0].get<Kind::PageTextQuery>();
    ASSERT_NE(query, nullptr) << asked[0].debug();
    // The query names the page and the object it is read from. Page 11 comes from the item's
    // template.
    EXPECT_EQ(*query, std::make_tuple(11u, kBook));
    EXPECT_EQ(quarnel_fixtures::log_lines_with("page text: asking page 11 (object 0x4000000000000101)"), 1u);
    // The reader remembers that page 11 is on its way. Without that, it would send the query again
    // in each frame until the answer came.
    EXPECT_EQ(t.frame(), Lines{});
    EXPECT_TRUE(t.sent().empty()) << "asked once";

    // $N becomes the player's name and $B a line break, while the next id of 12 turns the
    // has-next-page value from nil to 1.
    t.page(11, "Hail, $N.$BRead on.", 12);
    EXPECT_EQ(t.frame(), (Lines{"ITEM_TEXT_READY"}));
    EXPECT_EQ(t.shown(), "Tome of Ages|Hail, Ayla.\nRead on.|nil|Parchment|1|1");
    t.eval("ItemTextPrevPage()");
    EXPECT_EQ(t.frame(), Lines{}) << "no page before the first";

    t.eval("ItemTextNextPage()");
    EXPECT_EQ(t.frame(), Lines{}) << "page 12 is asked for";
    EXPECT_EQ(app_test::take_sent_kinds(t.channel.second), std::vector<Kind>{Kind::PageTextQuery});
    // Page 13 arrives while page 12 is the one awaited. It is kept for later and fires nothing of
    // its own, so the frame reports one ready event, for page 12, and the next turn needs no
    // query.
    t.page(12, "Second.", 13);
    t.page(13, "The end.", 0);
    EXPECT_EQ(t.frame(), (Lines{"ITEM_TEXT_READY"}));
    EXPECT_EQ(t.shown(), "Tome of Ages|Second.|nil|Parchment|2|1");
    t.eval("ItemTextNextPage()");
    EXPECT_EQ(t.frame(), (Lines{"ITEM_TEXT_READY"}));
    EXPECT_EQ(t.shown(), "Tome of Ages|The end.|nil|Parchment|3|nil");
    t.eval("ItemTextNextPage()");
    EXPECT_EQ(t.frame(), Lines{}) << "no page after the last";
    // The chain holds the ids from the first page to the current one. Going back relies on it,
    // because a page names its successor but not its predecessor.
    EXPECT_EQ(t.reader().page_chain, (std::vector<uint32_t>{11, 12, 13}));

    // Three requests in one frame: the first two go from page 3 to 2 to 1 and the third finds
    // nothing before it. The interface hears of the result once, not once per turn.
    t.eval("ItemTextPrevPage() ItemTextPrevPage() ItemTextPrevPage()");
    EXPECT_EQ(t.frame(), (Lines{"ITEM_TEXT_READY"}));
    EXPECT_EQ(t.shown(), "Tome of Ages|Hail, Ayla.\nRead on.|nil|Parchment|1|1");
    EXPECT_TRUE(t.sent().empty()) << "the pages read are kept";
}

TEST(ItemTextPages, ASecondClickClosesTheBookAndAnotherOneOpensWithoutAClose) {
    ReaderWorld t;
    // The text is in the cache before the book is opened, so beginning and ready fall into the
    // same frame.
    t.page(11, "Hail.", 0);
    t.reader().open_pages(kBook);
    EXPECT_EQ(t.frame(), (Lines{"ITEM_TEXT_BEGIN", "ITEM_TEXT_READY"}));
    // toggle_closed() returns true when the guid is the one being shown, and closes the reader.
    // The event is left for the next frame to fire.
    EXPECT_TRUE(t.reader().toggle_closed(kBook));
    EXPECT_EQ(t.frame(), (Lines{"ITEM_TEXT_CLOSED"}));
    EXPECT_EQ(t.shown(), "||nil|nil|1|nil");
    EXPECT_EQ(t.frame(), Lines{});

    t.reader().open_pages(kBook);
    // Uses up the events of reopening, so that the later check sees just those of the letter.
    t.frame();
    EXPECT_FALSE(t.reader().toggle_closed(kLetter)) << "another item";
    // Opening over an open book replaces it. The interface gets a new beginning and no
    // ITEM_TEXT_CLOSED in between.
    t.reader().open_letter(kLetter, 900);
    t.w.res_mut<names::NameCache>()->insert_player(kAuthor, "Bob", std::nullopt);
    t.w.res_mut<ui_mail::MailOpen>()->texts.cache.insert(900, std::string("Dear $N"));
    EXPECT_EQ(t.frame(), (Lines{"ITEM_TEXT_BEGIN", "ITEM_TEXT_READY"}));
    // $N in a letter is the player reading it, Ayla, and not its author, Bob.
    EXPECT_EQ(t.shown(), "Sealed Letter|Dear Ayla|Bob|nil|1|nil");
}

TEST(ItemTextLetter, ALetterBeginsAtOnceAndIsReadyWhenItsAuthorsNameAndTextHaveArrived) {
    ReaderWorld t;
    // 900 is the id of the letter's text; it is the id asked for and also the key under which the
    // answer is stored.
    t.reader().open_letter(kLetter, 900);
    EXPECT_EQ(t.frame(), (Lines{"ITEM_TEXT_BEGIN"}));
    EXPECT_EQ(t.shown(), "Sealed Letter||nil|nil|1|nil");
    // The name is asked for first, and the text query waits until the name is known. The single
    // command counted further down also shows that the name query is not repeated in the frames
    // between.
    EXPECT_EQ(app_test::take_sent_kinds(t.channel.second), std::vector<Kind>{Kind::NameQuery});
    EXPECT_EQ(t.frame(), Lines{});

    t.w.res_mut<names::NameCache>()->insert_player(kAuthor, "Bob", std::nullopt);
    EXPECT_EQ(t.frame(), Lines{}) << "the text is asked for next";
    const auto asked = t.sent();
    ASSERT_EQ(asked.size(), 1u);
    const auto* query = asked[0].get<Kind::ItemTextQuery>();
    ASSERT_NE(query, nullptr) << asked[0].debug();
    EXPECT_EQ(*query, std::make_tuple(900u, 0u));

    // The text is read from the mail window's cache, so writing there stands for the server's
    // answer.
    t.w.res_mut<ui_mail::MailOpen>()->texts.cache.insert(900, std::string("Meet me at dusk."));
    EXPECT_EQ(t.frame(), (Lines{"ITEM_TEXT_READY"}));
    EXPECT_EQ(t.shown(), "Sealed Letter|Meet me at dusk.|Bob|nil|1|nil");
    t.eval("ItemTextNextPage()");
    EXPECT_EQ(t.frame(), Lines{}) << "a letter has one page";
}

TEST(ItemTextClose, TheInterfacesCloseEndsAnOpenReaderOnce) {
    ReaderWorld t;
    t.eval("CloseItemText()");
    // A close request with no reader open is used up without an event.
    EXPECT_EQ(t.frame(), Lines{}) << "nothing open";
    t.page(11, "Hail.", 0);
    t.reader().open_pages(kBook);
    t.frame();
    t.eval("CloseItemText()");
    EXPECT_EQ(t.frame(), (Lines{"ITEM_TEXT_CLOSED"}));
    EXPECT_FALSE(t.reader().is_open());
    EXPECT_EQ(t.shown(), "||nil|nil|1|nil");
    t.eval("CloseItemText()");
    EXPECT_EQ(t.frame(), Lines{});
}

TEST(ItemTextClose, ABookWithoutPagesClosesSilently) {
    const quarnel_fixtures::DebugLines log;
    ReaderWorld t;
    t.reader().open_pages(kNote);
    // With first page 0 there is nothing to read, so the reader closes before it has begun. As the
    // interface was never told of a beginning, it gets no close event either.
    EXPECT_EQ(t.frame(), Lines{});
    EXPECT_FALSE(t.reader().is_open());
    EXPECT_EQ(quarnel_fixtures::log_lines_with("item text: 0x4000000000000102 has no page to read — closing"), 1u);
    EXPECT_TRUE(t.sent().empty());
}

// A text object waits for its template, then reads its title, pages and material from it.
TEST(ItemTextPages, ATextObjectWaitsForItsTemplate) {
    ReaderWorld t;
    // The plaque is never placed in the world. Its guid alone yields the entry for the template
    // query.
    t.reader().open_pages(kPlaque);
    // No beginning yet: the title comes from the template, and unlike a missing page text, a
    // missing title holds back ITEM_TEXT_BEGIN.
    EXPECT_EQ(t.frame(), Lines{});
    EXPECT_EQ(app_test::take_sent_kinds(t.channel.second), std::vector<Kind>{Kind::GameObjectQuery});
    std::array<int32_t, 24> data{};
    data[0] = 31;
    data[2] = kBronze;
    t.w.res_mut<go_templates::GameObjectTemplates>()->insert(kPlaqueEntry, 9, "Old Plaque", data);
    t.page(31, "Here lies $C.", 0);
    EXPECT_EQ(t.frame(), (Lines{"ITEM_TEXT_BEGIN", "ITEM_TEXT_READY"}));
    // Sixteen characters cover "Old Plaque", the separator and "Here ", so the check ends before
    // the expansion of $C.
    EXPECT_EQ(t.shown().substr(0, 16), "Old Plaque|Here ");
}

TEST(ItemTextReload, ANewInterfaceIsToldTheOpenBookAgain) {
    ReaderWorld t;
    t.page(11, "Hail.", 12);
    t.page(12, "More.", 0);
    t.reader().open_pages(kBook);
    t.frame();
    t.eval("ItemTextNextPage()");
    EXPECT_EQ(t.frame(), (Lines{"ITEM_TEXT_READY"}));
    // The open book and its current page live in the world and not in the script machine, so they
    // outlast the exchange. The feed notices the new machine and fires both events again, on page
    // 2 and not back on page 1.
    t.install();
    EXPECT_EQ(t.frame(), (Lines{"ITEM_TEXT_BEGIN", "ITEM_TEXT_READY"}));
    EXPECT_EQ(t.shown(), "Tome of Ages|More.|nil|Parchment|2|nil");
    // The retelling happens once per machine, not in each frame.
    EXPECT_EQ(t.frame(), Lines{});
}

}  // namespace
}  // namespace quarnel_app::ui_item_text
