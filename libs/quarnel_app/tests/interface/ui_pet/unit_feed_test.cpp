// The interface's "pet" unit over a real interpreter: its view and unit events, "UNIT_PET" as pets
// come and go, the combat edges of the player's own pet, and a rename seen in the pet's name stamp.
#include "quarnel_app/interface/ui_pet/unit_feed.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/channel.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/tests/game/sent_commands.hpp"
#include "quarnel_app/tests/interface/ui_unit/unit_app.hpp"
#include "quarnel_app/game/ui_pet/bar.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace quarnel_app::ui_pet {
namespace unit_feed_test {
namespace {

using namespace ui_unit::unit_app;
using quarnel_fixtures::DebugLines;
using quarnel_fixtures::log_lines_with;
using Events = std::vector<std::string>;
using CK = qnet::ClientCommandKind;

// The player and another possible owner. Both fit in 32 bits, so the high half of an owner field
// written from them is 0.
constexpr uint64_t kMe = 0x10, kOther = 0x11;
// The digits 000123 in the middle of kCharmed are the creature entry under which the charm test
// caches "Boar", so the two must change together.
constexpr uint64_t kPet = 0xF140000000000022ull, kNextPet = 0xF140000000000023ull, kCharmed = 0xF130000123000005ull;
constexpr uint16_t kFlags = 46, kPetNumber = 139, kStamp = 140;
constexpr uint32_t kInCombat = 0x800;

// The filter holds bare event names, while frames report them with their arguments, as in
// "UNIT_PET player".
const std::vector<std::string_view> kPetEvents = {"UNIT_PET", "PET_ATTACK_START", "PET_ATTACK_STOP",
                                                  "LOCALPLAYER_PET_RENAMED"};

// A pet's fields: its owner in the summoned-by field (or the charmed-by field), its flags and more.
Pairs pet_pairs(uint64_t pet, uint64_t owner, uint32_t health, Pairs more = {}, bool charmed = false) {
    // Starts from an ordinary unit and adds the owner, because the owner decides whether the feed
    // treats the pet as the player's own.
    Pairs p = unit_pairs(pet, false, health, 20);
    const uint16_t at = charmed ? 10 : 12;
    // A GUID takes two 32-bit fields, low half first: an uncharmed pet of kMe gets {12, 0x10} and
    // {13, 0}.
    p.insert(p.end(), {{at, uint32_t(owner)}, {uint16_t(at + 1), uint32_t(owner >> 32)}});
    for (const auto& [field, value] : more) p = with(std::move(p), field, value);
    return p;
}

// An interface with the player in the world and the pet feed running in every frame. A test
// changes fields, the bar or the name cache, then steps a frame and compares the events, so each
// call of frame() or pet_frame() uses up the changes made before it.
struct PetUnitApp : UnitApp {
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();

    PetUnitApp() {
        w.insert_resource(qnet::SelfGuid{kMe});
        // The feed's name queries go into this sender, and sent() reads them from the other end of
        // the same channel.
        w.insert_resource(qnet::NetCommands{channel.first});
        w.init_resource<PetBar>();
        spawn(kMe, unit_pairs(kMe, true, 100, 60), true);
        app.add_systems(engine::Update, engine::system<&unit::feed_pet_unit>("feed_pet_unit"));
    }
    // Both steps are needed: the spawn gives the unit its fields, and the bar's GUID makes that
    // unit "pet". Spawning a second unit alone would not change which one the feed follows.
    void summon(uint64_t guid, const Pairs& pairs) {
        spawn(guid, pairs);
        w.res_mut<PetBar>()->pet_guid = guid;
    }
    Events pet_frame() { return only(frame(), kPetEvents); }
    std::vector<std::string> sent() {
        std::vector<std::string> out;
        for (const auto& c : app_test::take_sent(channel.second)) out.push_back(c.debug());
        return out;
    }
};

// Follows one pet through health, combat and name changes, then installs a new interface, to show
// that the feed reports differences from what it last told this interface.
TEST(PetUnitFeed, AFreshInterfaceLearnsOfThePetAndLaterOnlyOfItsChanges) {
    PetUnitApp t;
    t.summon(kPet, pet_pairs(kPet, kMe, 80, {{kPetNumber, 9}}));
    DebugLines lines;
    // The pet is not fighting, yet PET_ATTACK_STOP fires: with no earlier combat state known, the
    // first reading is announced whichever way it goes.
    const Events first = t.frame();
    EXPECT_EQ(only(first, kPetEvents), (Events{"UNIT_PET player", "PET_ATTACK_STOP"}));
    EXPECT_EQ(only(first, {"UNIT_HEALTH", "UNIT_LEVEL"}), (Events{"UNIT_HEALTH pet", "UNIT_LEVEL pet"}));
    ASSERT_TRUE(t.vm().unit("pet"));
    EXPECT_EQ(t.vm().unit("pet")->health, 80u);
    EXPECT_EQ(log_lines_with("ui_pet: \"pet\" resolved — <name pending> (80/100 hp)"), 1u);
    // The cache has no name for pet number 9, so the first frame sends one query and the view
    // shows a pending name.
    EXPECT_EQ(t.sent().size(), 1u) << "the pet's name is asked for";

    EXPECT_EQ(t.frame(), Events{}) << "nothing changed";
    t.set(kPet, pet_pairs(kPet, kMe, 50, {{kPetNumber, 9}}));
    EXPECT_EQ(t.frame(), Events{"UNIT_HEALTH pet"});
    // Setting 0x800 in the flags raises the general flag event and the combat edge in the same
    // frame.
    t.set(kPet, pet_pairs(kPet, kMe, 50, {{kPetNumber, 9}, {kFlags, kInCombat}}), {kFlags});
    EXPECT_EQ(t.frame(), (Events{"UNIT_FLAGS pet", "PET_ATTACK_START"}));
    t.set(kPet, pet_pairs(kPet, kMe, 50, {{kPetNumber, 9}}));
    EXPECT_EQ(t.pet_frame(), Events{"PET_ATTACK_STOP"});

    // No field of the unit changes here. The cache entry alone, filed under the pet number 9, must
    // be enough to refresh the view.
    t.w.res_mut<names::NameCache>()->insert_pet(9, "Fluffy");
    EXPECT_EQ(t.frame(), Events{"UNIT_NAME_UPDATE pet"}) << "the name arrived";
    EXPECT_EQ(t.vm().unit("pet")->name, "Fluffy");

    // The pet and its fields stay as they were, but the new interface has been told nothing, so
    // the first announcements repeat.
    t.install();
    EXPECT_EQ(t.pet_frame(), (Events{"UNIT_PET player", "PET_ATTACK_STOP"})) << "a new interface starts over";
}

// Covers the state that must be forgotten when the pet leaves, using two pets that are both in
// combat.
TEST(PetUnitFeed, APetThatGoesIsWithdrawnOnceAndTheNextStartsItsCombatEdgeAgain) {
    PetUnitApp t;
    // A pet already in combat at its first reading gives START, the counterpart of the STOP for an
    // idle one.
    t.summon(kPet, pet_pairs(kPet, kMe, 80, {{kFlags, kInCombat}}));
    EXPECT_EQ(t.pet_frame(), (Events{"UNIT_PET player", "PET_ATTACK_START"}));
    DebugLines lines;
    // Clearing the bar is what makes the pet go; its unit is not despawned. The full event list
    // shows that no PET_ATTACK_STOP follows, although the pet was in combat.
    t.w.res_mut<PetBar>()->clear();
    EXPECT_EQ(t.frame(), Events{"UNIT_PET player"});
    EXPECT_FALSE(t.vm().unit("pet"));
    EXPECT_EQ(log_lines_with("ui_pet: UNIT_PET — pet is now 0x0"), 1u);
    EXPECT_EQ(t.frame(), Events{});

    // The new pet is in combat just as the last one was. If the old combat state had been kept,
    // there would be no edge and START would be missing.
    t.summon(kNextPet, pet_pairs(kNextPet, kMe, 60, {{kFlags, kInCombat}}));
    EXPECT_EQ(t.pet_frame(), (Events{"UNIT_PET player", "PET_ATTACK_START"}));
    EXPECT_EQ(t.vm().unit("pet")->guid, kNextPet);
}

// Having no pet is also a first reading: UNIT_PET tells a fresh interface so once, and no combat
// edge comes with it.
TEST(PetUnitFeed, WithoutAPetUnitPetFiresOncePerInterface) {
    PetUnitApp t;
    EXPECT_EQ(t.frame(), Events{"UNIT_PET player"});
    // The player's own health falls from 100 to 90, which must not make the feed announce the
    // missing pet again.
    t.set(kMe, unit_pairs(kMe, true, 90, 60));
    EXPECT_EQ(t.frame(), Events{});
    EXPECT_EQ(t.frame(), Events{});
    t.install();
    EXPECT_EQ(t.frame(), Events{"UNIT_PET player"});
    EXPECT_FALSE(t.vm().unit("pet"));
}

TEST(PetUnitFeed, ANameStampMovesOnlyAfterAFirstReadingOfTheSamePet) {
    using Stamp = std::optional<std::optional<uint32_t>>;
    // The outer optional says whether the stamp was ever read, the inner whether the field was
    // there. std::in_place is needed to get a reading that found nothing; a plain std::nullopt
    // would leave the outer one empty, meaning never read.
    const Stamp absent{std::in_place, std::nullopt};
    struct Case {
        Stamp old;
        uint64_t old_pet;
        std::optional<uint32_t> now;
        bool moved;
    };
    // A move needs an earlier reading, of the same pet, with a different value. So 5 to 6 counts
    // for kPet, but not when the 5 was read from kNextPet.
    const std::vector<Case> cases = {
        {std::nullopt, kPet, 5u, false},                  // never read
        {absent, kPet, 5u, true},                         // appears
        {Stamp{5u}, kPet, 6u, true},                      // changes
        {Stamp{5u}, kPet, std::nullopt, true},            // goes
        {Stamp{5u}, kPet, 5u, false},
        {absent, kPet, std::nullopt, false},
        {Stamp{5u}, kNextPet, 6u, false},                 // another pet's reading
    };
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(unit::name_stamp_moved(cases[i].old, cases[i].old_pet, kPet, cases[i].now), cases[i].moved) << i;
}

// The first frame reads the pet without a stamp, which gives the later stamp something to differ
// from.
TEST(PetUnitFeed, ARenamedPetAnnouncesItselfAndIsAskedItsNameAgain) {
    PetUnitApp t;
    DebugLines lines;
    // The pet's number in its fields is the key of its name, not the one in its GUID.
    t.w.res_mut<names::NameCache>()->insert_pet(7, "Fluffy");
    t.summon(kPet, pet_pairs(kPet, kMe, 80, {{kPetNumber, 7}}));
    EXPECT_EQ(t.pet_frame(), (Events{"UNIT_PET player", "PET_ATTACK_STOP"}));
    EXPECT_EQ(t.vm().unit("pet")->name, "Fluffy");
    // The name was cached before the pet appeared, so nothing is asked. This also makes the query
    // checked further down the rename's own.
    EXPECT_TRUE(t.sent().empty());

    t.set(kPet, pet_pairs(kPet, kMe, 80, {{kPetNumber, 7}, {kStamp, 1000}}));
    // The frame is kept in a variable because two filters look at it; a second call would step
    // another frame, in which the stamp no longer moves.
    const Events renamed = t.frame();
    EXPECT_EQ(only(renamed, kPetEvents), Events{"LOCALPLAYER_PET_RENAMED"}) << "the stamp appeared";
    EXPECT_EQ(only(renamed, {"UNIT_NAME_UPDATE"}), Events{"UNIT_NAME_UPDATE pet"}) << "the old name is gone";
    // The cached name has to go, or the view would keep "Fluffy" and have no reason to ask again.
    EXPECT_EQ(t.w.res<names::NameCache>()->pets.get(7), nullptr);
    EXPECT_EQ(t.sent(), (std::vector<std::string>{qnet::ClientCommand::make<CK::PetNameQuery>(7u, kPet).debug()}));
    EXPECT_EQ(log_lines_with("ui_pet: pet 0xf140000000000022 was renamed (stamp → 1000) — re-asking its name"), 1u);

    // Health drops so that the unit does change, while the stamp stays at 1000 and raises no
    // second rename.
    t.set(kPet, pet_pairs(kPet, kMe, 70, {{kPetNumber, 7}, {kStamp, 1000}}));
    EXPECT_EQ(t.pet_frame(), Events{}) << "the same stamp";
}

// Here the owner stands in the charmed-by field, and the name comes from the creature cache by
// entry 0x123.
TEST(PetUnitFeed, ACharmedCreatureCountsAsThePlayersPetButItsNameStaysCached) {
    PetUnitApp t;
    names::CreatureRecord boar;
    boar.name = "Boar";
    t.w.res_mut<names::NameCache>()->insert_creature(0x123, boar);
    t.summon(kCharmed, pet_pairs(kCharmed, kMe, 80, {{kStamp, 1}, {kFlags, kInCombat}}, true));
    EXPECT_EQ(t.pet_frame(), (Events{"UNIT_PET player", "PET_ATTACK_START"}));
    // The cache's generation is taken after the first frame, so an entry dropped by the rename
    // would show as a difference.
    const uint64_t names_before = t.w.res<names::NameCache>()->generation;
    t.set(kCharmed, pet_pairs(kCharmed, kMe, 80, {{kStamp, 2}, {kFlags, kInCombat}}, true));
    EXPECT_EQ(t.pet_frame(), Events{"LOCALPLAYER_PET_RENAMED"});
    EXPECT_EQ(t.w.res<names::NameCache>()->generation, names_before);
    EXPECT_EQ(t.vm().unit("pet")->name, "Boar");
}

TEST(PetUnitFeed, AnotherPlayersPetHasNoCombatEdgeAndNoRenameEvent) {
    PetUnitApp t;
    t.summon(kPet, pet_pairs(kPet, kOther, 80, {{kStamp, 1}, {kFlags, kInCombat}}));
    EXPECT_EQ(t.pet_frame(), Events{"UNIT_PET player"});
    // This drops the combat flag and moves the stamp from 1 to 2 at once; either would raise an
    // event for the player's own pet.
    t.set(kPet, pet_pairs(kPet, kOther, 80, {{kStamp, 2}}));
    EXPECT_EQ(t.pet_frame(), Events{});
    ASSERT_TRUE(t.vm().unit("pet"));

    // Once the player owns it, its combat edge starts unset.
    t.set(kPet, pet_pairs(kPet, kMe, 80, {{kStamp, 2}}));
    // The pet is idle before and after the change of owner, so STOP can only come from a first
    // reading. The stamp is still 2, so no rename is reported.
    EXPECT_EQ(t.pet_frame(), Events{"PET_ATTACK_STOP"});
}

}  // namespace
}  // namespace unit_feed_test
}  // namespace quarnel_app::ui_pet
