// The pet book feed over a real script host: the first push and the quiet frames after it, the full
// push to a reloaded interface, what pushes again without "SPELLS_CHANGED", and what the book is
// without the spell table, without a pet and without the class table.
#include "quarnel_app/interface/ui_pet_book/feed.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "quarnel_app/session/entities/chr_classes.hpp"
#include "quarnel_app/tests/interface/ui_pet_book/pet_book_world.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace quarnel_app::ui_pet_book {
namespace {

using namespace testing;
using Events = std::vector<std::string>;
const Events kChanged{"SPELLS_CHANGED"};
// This is the listing of the untouched world: Bite is the one entry that allows autocast, and
// nothing is switched on, current or on cooldown.
const std::string kBook = "Avoidance,Bite+a,Prowl,Spit";

TEST(PetBookFeed, PushesTheBookOnceAndAgainToAReloadedInterface) {
    PetBookWorld t;
    // The capture is opened before the first frame because that frame writes the counted log line.
    quarnel_fixtures::DebugLines lines;
    EXPECT_EQ(t.frame(), kChanged);
    EXPECT_EQ(t.listing(), kBook);
    EXPECT_EQ(quarnel_fixtures::log_lines_with("ui_pet_book: fed 4 pet spell(s)"), 1u);
    EXPECT_EQ(t.frame(), Events{}) << "nothing changed";
    t.reload();
    // The new interpreter holds no book until the feed runs in it, so this reads empty although
    // the pet and its spells have not changed.
    EXPECT_EQ(t.listing(), "");
    EXPECT_EQ(t.frame(), kChanged);
    EXPECT_EQ(t.listing(), kBook);
}

TEST(PetBookFeed, WhatTheBookListsFiresTheEventAndStateAlonePushesWithoutIt) {
    struct Case {
        const char* what;
        std::function<void(PetBookWorld&)> change;
        std::string listing;
        bool event;
    };
    // The edits index the bar, not the listing: spells[0] is Bite and the last entry is Avoidance,
    // which the book lists first. Starting the cooldown with Bite alone still puts +cd on all four
    // entries.
    const Case cases[] = {
        {"a cooldown starts",
         [](PetBookWorld& t) {
             const auto* bite = t.w.res<ui_action::Spells>()->get(kBite);
             t.bar().pet_cooldowns.start_gcd(kBite, *bite, spell::cooldowns::Clock::now(), nullptr);
         },
         "Avoidance+cd,Bite+a+cd,Prowl+cd,Spit+cd", false},
        {"autocast turns on",
         [](PetBookWorld& t) { t.bar().spells[0] |= ui_pet::kAutocastOn; },
         "Avoidance,Bite+a+e,Prowl,Spit", false},
        {"the toggle's aura lands on the pet", [](PetBookWorld& t) { t.pet_aura(kProwl, 0x9); },
         "Avoidance,Bite+a,Prowl+c,Spit", false},
        {"an entry goes", [](PetBookWorld& t) { t.bar().spells.pop_back(); }, "Bite+a,Prowl,Spit", true},
        {"the pet goes", [](PetBookWorld& t) { t.bar().pet_guid = 0; }, "", true},
        {"the class gives a token",
         [](PetBookWorld& t) {
             // The listing does not show the token, so the event is the one sign here that the
             // book was pushed again.
             entities::chr_classes::ChrClassTable classes;
             classes.table.classes[3].pet_name_token = "PET";
             t.w.insert_resource(std::move(classes));
             t.player_class(3);
         },
         kBook, true},
    };
    for (const Case& c : cases) {
        PetBookWorld t;
        ASSERT_EQ(t.frame(), kChanged) << c.what;
        // The first frame has already pushed the unchanged book, so whatever the next frame fires
        // comes from this change alone.
        c.change(t);
        EXPECT_EQ(t.frame(), c.event ? kChanged : Events{}) << c.what;
        EXPECT_EQ(t.listing(), c.listing) << c.what;
        EXPECT_EQ(t.frame(), Events{}) << c.what << ": pushed once";
    }
}

TEST(PetBookFeed, WithoutTheSpellTableNothingIsPushedAndWithoutAPetOnlyTheToken) {
    PetBookWorld t;
    // The removed table is kept so that the same spells can be put back below.
    const auto spells = t.w.remove_resource<ui_action::Spells>();
    EXPECT_EQ(t.frame(), Events{});
    EXPECT_EQ(t.listing(), "");

    t.w.insert_resource(*spells);
    // The pet goes before the feed next runs, so the restored spells have no chance to reach the
    // interface.
    t.bar().pet_guid = 0;
    EXPECT_EQ(t.frame(), Events{}) << "no pet, no class table: the empty book the interface already has";

    entities::chr_classes::ChrClassTable classes;
    classes.table.classes[9].pet_name_token = "DEMON";
    t.w.insert_resource(std::move(classes));
    // Class 9 must match the table index filled above, since the token is looked up by the
    // player's class; the byte is stored as 9 << 8, or 2304.
    t.player_class(9);
    EXPECT_EQ(t.frame(), kChanged) << "the empty book with the class's token";
    EXPECT_EQ(t.listing(), "");
    EXPECT_EQ(t.frame(), Events{});
}

}  // namespace
}  // namespace quarnel_app::ui_pet_book
