/*
 * Checks how tokens in NPC text are filled in, how the subject for them is found, and how game
 * object templates are built and requested. The tests call the functions directly, with caches, an
 * index and a command channel made on the spot, so a query can be read back from the channel's
 * other end.
 */
#include <gtest/gtest.h>

#include "quarnel_app/session/go_templates/go_templates.hpp"
#include "quarnel_app/session/npc_text/npc_text.hpp"

namespace session_npc_text_go_templates_test {
namespace {

using namespace quarnel_app;
using npc_text::TextSubject;

TEST(NpcText, TokenTable) {
    world_state::WorldStates states;
    states.write({{1234, 77}, {0, 5}, {0xFFFFFFFFu, uint32_t(-3)}});
    // The numbers are race, class and gender. Gender 1 takes the second word of a $g pair; class 6
    // gives empty text for $c, which still counts as complete.
    const TextSubject she{"Ziroza", 4, 6, 1};
    const TextSubject he{"Brom", 3, 1, 0};
    struct Case {
        const char* text;
        const TextSubject* subject;
        const char* expected;
        bool complete;
    };
    // $W without a number reads state 0, which holds 5, and a number too large for 32 bits gives
    // that value too. State 999 was never written and prints 0. A token that cannot be resolved,
    // such as $n with a null subject, makes complete false.
    const std::vector<Case> cases = {
        {"Greetings, $N.", &she, "Greetings, Ziroza.", true},
        {"Greetings, $n.", nullptr, "Greetings, $n.", false},
        {"$g sir:madam;", &he, "sir", true},
        {"$g sir:madam;", &she, "madam", true},
        {"$Gbrother:sister;!", &she, "sister!", true},
        {"$G text", &he, "text", true},
        {"$g a;b:c;", &he, "a;b:c;", true},
        {"$r / $R / $c / $C", &she, "night elf / Night Elf /  / ", true},
        {"$1234W $W $1E $999W", nullptr, "77 5 -3 0", true},
        {"$99999999999W", nullptr, "5", true},
        {"a$5Bb", nullptr, "a\nb", true},
        {"end $5", nullptr, "end $", false},
        {"end $", nullptr, "end $", false},
        {"$x $$ $12x", nullptr, "$x $$ $x", false},
        {"caf\xC3\xA9 $N \xE2\x80\x94 ok", &he, "caf\xC3\xA9 Brom \xE2\x80\x94 ok", true},
    };
    for (const Case& c : cases) {
        const auto r = npc_text::substitute_checked(c.text, states, c.subject);
        EXPECT_EQ(r.text, c.expected) << c.text;
        EXPECT_EQ(r.complete, c.complete) << c.text;
    }
}

TEST(NpcText, SubjectsFromTheStoreOrTheTraits) {
    engine::World w;
    names::NameCache names;
    net::GuidIndex index;
    auto fields = net::ObjectFields::from_pairs({{36, 0x00010804u}});  // race 4, class 8, gender 1
    fields.block_len = 188;
    const engine::Entity e = w.spawn(net::Guid{9}, net::ObjectStore{fields});
    index.map[9] = e;
    // The store already has race, class and gender, but without a cached name there is no subject.
    EXPECT_FALSE(npc_text::subject_for_guid(9, index, w.query<const net::ObjectStore&>(), names, nullptr));
    names.insert_player(9, "Ann", std::nullopt);
    // GUID 10 has no entity, so its race can only come from these traits; GUID 9 has no traits and
    // relies on its store.
    names.insert_player(10, "Bo", names::PlayerTraits{2, 1, 0});
    auto a = npc_text::subject_for_guid(9, index, w.query<const net::ObjectStore&>(), names, nullptr);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->name, "Ann");
    EXPECT_EQ(int(a->race), 4);
    EXPECT_EQ(int(a->class_), 8);
    EXPECT_EQ(int(a->gender), 1);
    auto b = npc_text::subject_for_guid(10, index, w.query<const net::ObjectStore&>(), names, nullptr);
    ASSERT_TRUE(b);
    EXPECT_EQ(int(b->race), 2);
    EXPECT_FALSE(npc_text::subject_for_guid(0, index, w.query<const net::ObjectStore&>(), names, nullptr));
}

TEST(GoTemplates, FieldsByType) {
    std::array<int32_t, 24> d{};
    // The slot that holds the lock depends on the type: 0 for type 3, 1 for type 0. A negative
    // value becomes 0 instead of wrapping to a huge unsigned id.
    d[0] = -5;
    EXPECT_EQ(go_templates::build_template(3, "Chest", d).lock_id, 0u);
    d = {};
    d[1] = 43;
    EXPECT_EQ(go_templates::build_template(0, "Door", d).lock_id, 43u);
    d = {};
    d[0] = 12;
    d[1] = 30;
    d[2] = 1;
    const auto mo = go_templates::build_template(15, "Ship", d);
    ASSERT_TRUE(mo.mo_transport);
    EXPECT_EQ(*mo.mo_transport, (go_templates::MoTransport{12, 30.0f, 1.0f}));
    d = {};
    d[0] = -1;
    EXPECT_TRUE(go_templates::build_template(5, "Sign", d).floating_tooltip);
    d = {};
    d[0] = 7;
    d[2] = 3;
    const auto text = go_templates::build_template(9, "Book", d);
    EXPECT_EQ(text.text_page, (go_templates::TextPage{7, 3}));
    EXPECT_EQ(text.page_material, std::optional<uint32_t>(3));
    // Slot 0 holds 7, but for type 9 it is the page and not a lock.
    EXPECT_EQ(text.lock_id, 0u);
}

TEST(GoTemplates, AskOncePerEntryAndOnlyForGuidsWithAnEntry) {
    auto [tx, rx] = engine::unbounded<net::ClientCommand>();
    net::NetCommands commands{tx};
    go_templates::GameObjectTemplates templates;
    EXPECT_FALSE(templates.request(42, &commands));  // a player
    // Both GUIDs reduce to entry 0xABC. The first call sends the query and still yields no
    // template; the second adds nothing to the channel.
    EXPECT_FALSE(templates.request(0xF110000ABC000001ull, &commands));
    EXPECT_FALSE(templates.request(0xF110000ABC000002ull, &commands));  // the same entry, still pending
    ASSERT_EQ(rx.len(), 1u);
    auto sent = rx.try_recv();
    const auto* args = sent->get<net::ClientCommandKind::GameObjectQuery>();
    ASSERT_NE(args, nullptr);
    EXPECT_EQ(std::get<0>(*args), 0xABCu);
    templates.insert(0x1234, 5, "Pole", {});
    // The template was inserted under its bare entry, and the lookup derives that same 0x1234 from
    // the full GUID.
    EXPECT_EQ(templates.get(0x1FC0000000001234ull)->name, "Pole");
}

}  // namespace
}  // namespace session_npc_text_go_templates_test
