// The spell book, action-bar and learning handlers fed the server's packets as the session decodes
// them.
#include "quarnel_app/game/spell/net_book.hpp"

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "quarnel_app/session/net/apply.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/tests/interface/ui_action/error_keys.hpp"
#include "quarnel_protocol/events/decode.hpp"
#include "quarnel_protocol/messages/parse.hpp"
#include "tests/fixtures/world_packets.hpp"

namespace quarnel_app::spell::net {
namespace {

namespace wp = quarnel_fixtures::world;
using K = quarnel_protocol::events::SessionEventKind;
using quarnel_formats::spells::SpellDisplay;

// kFireball and kFireball2 share the name Fireball in the catalog and differ in rank, so message
// text must carry the rank to tell them apart. The other ids each stand for one way a row can be
// announced or kept silent.
constexpr uint32_t kFireball = 133, kFireball2 = 143, kStealth = 1784, kRecipe = 2538, kHidden = 9000,
                   kUnlisted = 9001;

// Builds a catalog row with just the fields these tests set. A null rank means the spell has no
// rank text, and f3 stays 0 except for kUnlisted, where a value of 1 keeps its removal from being
// announced.
SpellDisplay row(uint32_t id, std::string name, std::optional<std::string> rank, uint32_t attributes,
                 uint32_t f3 = 0) {
    SpellDisplay s;
    s.id = id;
    s.name = std::move(name);
    s.rank = std::move(rank);
    s.attributes = attributes;
    s.raw_f3 = f3;
    return s;
}

// A fresh world per instance, holding the resources the handlers write to and the sending end of
// the event channel. Tests set up state through actions(), push packets with feed(), then read the
// results back through the accessors.
struct Book {
    engine::App app;
    // Optional because the channel is created inside the constructor body, after members are
    // initialised.
    std::optional<engine::Sender<SessionEvent>> tx;

    explicit Book(bool with_catalog = true) {
        auto [sender, rx] = engine::unbounded<SessionEvent>();
        tx.emplace(std::move(sender));
        auto& w = app.world();
        w.insert_resource(quarnel_app::net::NetEvents{rx});
        w.init_resource<ui_action::PlayerActions>();
        w.init_resource<cooldowns::Cooldowns>();
        w.init_resource<ui_action::UiErrorKeys>();
        w.init_resource<ui_spellbook::LearnedInTab>();
        // Without a catalog the Spells resource is not inserted at all, which is a different state
        // from a catalog that is present but empty.
        if (with_catalog) {
            quarnel_formats::spells::Displays d;
            d.insert(kFireball, row(kFireball, "Fireball", "Rank 1", 0));
            d.insert(kFireball2, row(kFireball2, "Fireball", "Rank 2", 0));
            d.insert(kStealth, row(kStealth, "Stealth", "Rank 1", 0x10));
            d.insert(kRecipe, row(kRecipe, "Roasted Boar", "Apprentice", 0x20));
            d.insert(kHidden, row(kHidden, "Passive Aura", std::nullopt, 0x80));
            d.insert(kUnlisted, row(kUnlisted, "Quest Trigger", std::nullopt, 0, 1));
            w.insert_resource(ui_action::Spells{quarnel_formats::spells::SpellCatalog::from_displays(std::move(d)), {}});
        }
        namespace h = quarnel_app::net::handlers;
        // Binds each handler to its event kind, so tests reach it through the channel and
        // apply_net_updates instead of calling it directly.
        h::NetHandlerApp(app)
            .net_handler(K::SpellBook, "on_spell_book", &on_spell_book)
            .net_handler(K::ActionButtons, "on_action_buttons", &on_action_buttons)
            .net_handler(K::SpellLearned, "on_spell_learned", &on_spell_learned)
            .net_handler(K::SpellRemoved, "on_spell_removed", &on_spell_removed)
            .net_handler(K::SpellSuperceded, "on_spell_superceded", &on_spell_superceded);
    }
    // One server packet, parsed and decoded as the session does, then delivered.
    void feed(uint16_t opcode, const wp::Bytes& body) {
        auto parsed = quarnel_protocol::messages::parse::parse_server(opcode, body);
        // A failed ASSERT returns from feed() only. The calling test carries on and its later
        // checks then see unchanged state.
        ASSERT_TRUE(parsed.has_value()) << opcode;
        // Decoding yields a sequence of events, and all of them are queued before the single apply
        // call below.
        for (auto& e : quarnel_protocol::events::decode::decode(std::move(*parsed))) tx->send(std::move(e));
        quarnel_app::net::apply::apply_net_updates(app.world());
    }
    ui_action::PlayerActions& actions() { return *app.world().res_mut<ui_action::PlayerActions>(); }
    std::vector<std::string> keys() { return ui_action::testing::keys_of(*app.world().res<ui_action::UiErrorKeys>()); }
    std::vector<std::vector<std::string>> args() { return ui_action::testing::args_of(*app.world().res<ui_action::UiErrorKeys>()); }
    const std::vector<uint32_t>& learned() { return app.world().res<ui_spellbook::LearnedInTab>()->spells; }
    const cooldowns::Cooldowns& cds() { return *app.world().res<cooldowns::Cooldowns>(); }
};

constexpr uint16_t kActionButtons = 0x129, kInitialSpells = 0x12A, kLearned = 0x12B, kSuperceded = 0x12C,
                   kRemoved = 0x203;

TEST(SpellBookMessages, SpellBookReplacesKnownSetAndSeedsEveryCooldown) {
    Book b;
    b.actions().known_spells = {1, 2, 3};
    b.actions().buttons[4] = {kFireball, 4, 0};
    // Fireball is listed twice on purpose: the known set must end with two ids, and the earlier 1,
    // 2 and 3 must be gone.
    b.feed(kInitialSpells, wp::initial_spells({kFireball, kStealth, kFireball},
                                              {{kFireball, 0, 0x8005, 30000, 1500}, {kStealth, 7, 0, 0, 10000}}));
    EXPECT_EQ(b.actions().known_spells, (std::set<uint32_t>{kFireball, kStealth}));
    EXPECT_TRUE(b.actions().changed);
    EXPECT_EQ(b.actions().buttons.size(), 1u);  // the slots are not the spell book's
    // Must be an ASSERT, since the checks below index into records.
    ASSERT_EQ(b.cds().records.size(), 2u);
    const auto& first = b.cds().records[0];
    EXPECT_EQ(first.spell, kFireball);
    // The packet carries 0x8005 as the category and the record must hold 5, so the high bit is not
    // part of the stored value.
    EXPECT_EQ(first.category, 5u);
    // Durations travel in milliseconds: 30000 becomes 30 seconds.
    EXPECT_EQ(first.own.duration, std::chrono::seconds(30));
    EXPECT_EQ(first.category_timer.duration, std::chrono::milliseconds(1500));
    EXPECT_EQ(b.cds().records[1].item, 7u);

    // An empty book still replaces the set.
    b.feed(kInitialSpells, wp::initial_spells({}));
    EXPECT_TRUE(b.actions().known_spells.empty());
}

TEST(SpellBookMessages, ActionButtonsReplaceEverySlot) {
    Book b;
    b.actions().buttons[9] = {kFireball, 9, 0};
    // Slot 0 empty, slot 1 a spell, slot 2 a macro (type 0x40).
    b.feed(kActionButtons, wp::action_buttons({0, kStealth, 0x40000003u}));
    const auto& slots = b.actions().buttons;
    // Three words were sent but two entries remain, because a zero word leaves no entry for its
    // slot. Slot 9 also disappears, as the packet replaces the map instead of merging into it.
    ASSERT_EQ(slots.size(), 2u);
    EXPECT_EQ(slots.at(1).action, kStealth);
    // 0x40000003 splits into the type 0x40 from the top byte and the action 3 from the low bits.
    EXPECT_EQ(slots.at(2).action, 3u);
    EXPECT_EQ(slots.at(2).type, 0x40);
    EXPECT_FALSE(slots.contains(9));
    EXPECT_TRUE(b.actions().changed);
}

// The catalog row picks the message: attributes 0 gives the spell text, 0x10 the ability text and
// 0x20 the recipe text, while 0x80 or a missing row gives none. The recipe text leaves out its
// rank, Apprentice. Silent spells still enter the known set and the learned list.
TEST(SpellBookMessages, LearningAnnouncesByKindAndAppendsEvenWhenKnown) {
    struct Case {
        uint32_t spell;
        std::optional<std::pair<std::string, std::string>> said;
    } cases[] = {
        {kFireball, std::pair{"ERR_LEARN_SPELL_S", "Fireball (Rank 1)"}},
        {kStealth, std::pair{"ERR_LEARN_ABILITY_S", "Stealth (Rank 1)"}},
        {kRecipe, std::pair{"ERR_LEARN_RECIPE_S", "Roasted Boar"}},
        {kHidden, std::nullopt},
        {4242, std::nullopt},  // not in the catalog
    };
    for (const Case& c : cases) {
        // A new Book for each case keeps messages and the changed flag from carrying over.
        Book b;
        b.feed(kLearned, wp::learned_spell(c.spell));
        EXPECT_TRUE(b.actions().known_spells.contains(c.spell)) << c.spell;
        EXPECT_TRUE(b.actions().changed) << c.spell;
        EXPECT_EQ(b.learned(), std::vector<uint32_t>{c.spell});
        if (c.said) {
            ASSERT_EQ(b.keys(), std::vector<std::string>{c.said->first}) << c.spell;
            EXPECT_EQ(b.args()[0], std::vector<std::string>{c.said->second}) << c.spell;
        } else {
            EXPECT_TRUE(b.keys().empty()) << c.spell;
        }
    }

    Book again;
    again.actions().known_spells = {kFireball};
    again.feed(kLearned, wp::learned_spell(kFireball));
    // Seeding known_spells directly leaves the flag false, and learning an id already in the set
    // must not raise it. The message and the learned entry are still produced.
    EXPECT_FALSE(again.actions().changed);
    EXPECT_EQ(again.keys().size(), 1u);
    EXPECT_EQ(again.learned(), std::vector<uint32_t>{kFireball});
}

TEST(SpellBookMessages, RemovalAnnouncesOnlySpellsTheBookLists) {
    struct Case {
        uint32_t spell;
        bool known;
        bool announced;
    } cases[] = {
        {kFireball, true, true},
        {kStealth, false, true},  // announced even when it was not known
        {kRecipe, true, false},
        {kHidden, true, false},
        {kUnlisted, true, false},
        {4242, true, false},
    };
    for (const Case& c : cases) {
        Book b;
        if (c.known) b.actions().known_spells = {c.spell};
        // The removal body takes a 16-bit id, so every id in the table has to fit in 65535.
        b.feed(kRemoved, wp::removed_spell(uint16_t(c.spell)));
        EXPECT_FALSE(b.actions().known_spells.contains(c.spell));
        // The flag follows real changes to the set, so removing an unknown Stealth is announced
        // yet leaves it false.
        EXPECT_EQ(b.actions().changed, c.known) << c.spell;
        EXPECT_EQ(b.keys().size(), c.announced ? 1u : 0u) << c.spell;
        if (c.announced) {
            EXPECT_EQ(b.keys()[0], "ERR_SPELL_UNLEARNED_S");
            // Unlearning uses the bare name: Stealth here, against Stealth (Rank 1) when it is
            // learned.
            EXPECT_EQ(b.args()[0][0], b.app.world().res<ui_action::Spells>()->get(c.spell)->name);
        }
    }
}

TEST(SpellBookMessages, SupersedingSwapsRanksAndAnnouncesTheNewOne) {
    Book b;
    b.actions().known_spells = {kFireball};
    b.feed(kSuperceded, wp::superceded_spell(kFireball, kFireball2));
    EXPECT_EQ(b.actions().known_spells, std::set<uint32_t>{kFireball2});
    EXPECT_TRUE(b.actions().changed);
    EXPECT_EQ(b.args().at(0), std::vector<std::string>{"Fireball (Rank 2)"});
    // The replacing rank alone joins the learned list; the replaced one is not added.
    EXPECT_EQ(b.learned(), std::vector<uint32_t>{kFireball2});
}

TEST(SpellBookMessages, WithoutCatalogStateIsKeptButNothingIsAnnounced) {
    Book b(false);
    b.feed(kLearned, wp::learned_spell(kFireball));
    b.feed(kSuperceded, wp::superceded_spell(kFireball, kFireball2));
    b.feed(kRemoved, wp::removed_spell(kFireball2));
    // The set goes from 133 to 143 to empty over the three packets. The learned list keeps both
    // ids, since removal does not take entries out of it.
    EXPECT_TRUE(b.actions().known_spells.empty());
    EXPECT_EQ(b.learned(), (std::vector<uint32_t>{kFireball, kFireball2}));
    EXPECT_TRUE(b.keys().empty());
}

}  // namespace
}  // namespace quarnel_app::spell::net
