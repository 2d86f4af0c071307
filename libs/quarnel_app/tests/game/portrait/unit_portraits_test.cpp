// The unit portraits over the real booth set-up: which unit each slot shows, the stand-in textures,
// when a booth is rebuilt, how an out-of-range party member's picture is frozen and kept, and the
// test switch that leaves everything alone.
#include "quarnel_app/game/portrait/unit_portraits.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/env.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/hierarchy.hpp"
#include "quarnel_app/game/portrait/framing.hpp"
#include "quarnel_app/game/portrait/registry.hpp"
#include "quarnel_app/tests/game/named_systems.hpp"

namespace quarnel_app::portrait {
namespace {

using quarnel_protocol::events::EntityKind;
using UnitFields = quarnel_protocol::messages::update_object::fields::ObjectFields;

constexpr std::string_view kFemaleNightElf = "Interface\\CharacterFrame\\TemporaryPortrait-Female-NightElf.blp";

// Races 1 to 8 have a picture for the given gender. Race 0, race 9 and a missing race fall back to
// the plain portrait whatever the gender flag says.
TEST(PortraitTextures, PlayersByRaceAndGenderOthersPlain) {
    const struct {
        std::optional<uint8_t> race;
        bool female;
        std::string_view path;
    } cases[] = {
        {1, false, "Interface\\CharacterFrame\\TemporaryPortrait-Male-Human.blp"},
        {2, true, "Interface\\CharacterFrame\\TemporaryPortrait-Female-Orc.blp"},
        {3, false, "Interface\\CharacterFrame\\TemporaryPortrait-Male-Dwarf.blp"},
        {4, true, kFemaleNightElf},
        {5, false, "Interface\\CharacterFrame\\TemporaryPortrait-Male-Scourge.blp"},
        {6, true, "Interface\\CharacterFrame\\TemporaryPortrait-Female-Tauren.blp"},
        {7, false, "Interface\\CharacterFrame\\TemporaryPortrait-Male-Gnome.blp"},
        {8, true, "Interface\\CharacterFrame\\TemporaryPortrait-Female-Troll.blp"},
        {0, true, kPlainPortrait},
        {9, false, kPlainPortrait},
        {std::nullopt, true, kPlainPortrait},
    };
    // A missing race is printed as 255, and the cast to int keeps the number from being printed as
    // a character.
    for (const auto& c : cases) EXPECT_EQ(player_portrait(c.race, c.female), c.path) << int(c.race.value_or(255));
}

// A slot matches when the prefix is followed by exactly one digit from 1 to 4. "partypet1" gives
// no number for the prefix "party", because what remains is "pet1"; "party12" fails for its second
// digit.
TEST(PortraitTextures, SlotMemberNumbers) {
    const struct {
        std::string_view slot, prefix;
        std::optional<size_t> n;
    } cases[] = {
        {"party1", "party", 1},       {"party4", "party", 4},         {"partypet3", "partypet", 3},
        {"party5", "party", {}},      {"party0", "party", {}},        {"partypet1", "party", {}},
        {"party", "party", {}},       {"party12", "party", {}},       {"raid1", "party", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(slot_member(c.slot, c.prefix), c.n) << c.slot;
}

// The fourteen portrait booths as the start-up makes them, and the neighbours' state the slots read.
struct PortraitWorld {
    PortraitWorld() {
        // The hooks go in before anything is spawned, so that inserting ChildOf also fills the
        // parent's Children, which stage_children() counts.
        engine::install_hierarchy_hooks(w);
        w.init_resource<engine::Assets<engine::Image>>();
        w.init_resource<PortraitImages>();
        w.init_resource<Booths>();
        // The booths are made by the real start-up system, after the image store and the two
        // portrait resources above exist. The tests therefore see real stages, cameras and target
        // images.
        systems.run<&setup_booths>("setup_booths");
        w.init_resource<PortraitBakes>();
        w.init_resource<light::BoothLight>();
        w.init_resource<quarnel_world::model_mat::MaterialStore>();
        w.init_resource<quarnel_world::rig_palette::RigPalettes>();
        w.init_resource<BoothPanes>();
        w.init_resource<ui_party::GroupState>();
        w.init_resource<net::GuidIndex>();
        w.init_resource<ui_pet::PetBar>();
        w.init_resource<names::NameCache>();
        w.init_resource<target::Selection>();
        w.init_resource<net::motion::facing::InteractNpc>();
        w.init_resource<ui_loot::LootState>();
    }

    // One frame here is one run of the sync and nothing else. No booth renders, so wake and
    // settling stay as the sync left them until settle_all() clears them.
    void frame() { systems.run<&sync_portraits>("sync_portraits"); }

    // A unit whose model has one drawn part of mesh `look`; indexed under `guid` when it is not 0.
    engine::Entity unit(uint64_t guid, uint32_t look, EntityKind kind = EntityKind::Unit,
                        std::optional<UnitFields> fields = std::nullopt) {
        // Each call spawns a new entity. Calling it again with a GUID already in the index points
        // that GUID at the new entity, while the earlier one stays alive but is no longer found by
        // GUID.
        const engine::Entity e = w.spawn(net::NetEntity{kind, std::nullopt});
        if (fields) w.insert(e, net::ObjectStore{std::move(*fields)});
        // Look 0 means no drawn part at all, which is how bare() makes a unit that has nothing to
        // build from.
        if (look) dress(e, look);
        if (guid) index()[guid] = e;
        return e;
    }
    // A unit without parts yet.
    engine::Entity bare(uint64_t guid, EntityKind kind, std::optional<UnitFields> fields) { return unit(guid, 0, kind, fields); }
    // Gives the unit a body part of mesh `look` (the part of an earlier call stays).
    void dress(engine::Entity unit, uint32_t look) {
        // The number serves as both the mesh and the material id, so two units given the same
        // number look exactly alike and two different numbers never do.
        const engine::Entity part =
            w.spawn(PortraitPart{engine::Handle<engine::Mesh>::fixed(look), MaterialHandle::fixed(look), {}});
        w.insert(part, engine::ChildOf{unit});
        // Remembers just the latest part, which is the one redress() changes.
        parts[unit] = part;
    }
    // Re-dresses the unit's last part with mesh `look`.
    void redress(engine::Entity unit, uint32_t look) {
        // Changes the mesh in place and leaves the material and the entity as they were, so a
        // rebuild after it can come only from the changed mesh. The unit must have been dressed
        // before, or at() throws.
        w.get_mut<PortraitPart>(parts.at(unit))->mesh = engine::Handle<engine::Mesh>::fixed(look);
    }

    std::unordered_map<uint64_t, engine::Entity>& index() { return w.res_mut<net::GuidIndex>()->map; }
    // Marks a pane as drawn. The targettarget, partypet and LOOT cases below show nothing without
    // such a request, even when their unit is in sight.
    void pane(std::string_view name) { w.res_mut<BoothPanes>()->requests[std::string(name)] = 1.0f; }
    // The name must be one of the booths made at start-up, since the result of the lookup is
    // dereferenced unchecked.
    Booth& booth(std::string_view name) { return *w.res_mut<Booths>()->find(name); }
    const PortraitSource& shown(std::string_view name) { return w.res<PortraitImages>()->entries.at(std::string(name)); }
    size_t stage_children(std::string_view name) {
        // A stage that has no Children component counts as empty, so the callers can compare with
        // 0 whether or not it ever held a model.
        const auto* kids = w.get<engine::Children>(booth(name).stage);
        return kids ? kids->size() : 0;
    }
    // What the camera gating does once a booth has rendered its picture.
    void settle_all() {
        // Clears the three things that mark a booth as busy. Afterwards a wake above 0 proves that
        // the next frame touched the booth, and a party member who leaves counts as fully rendered
        // and can be frozen.
        for (auto& [name, b] : w.res_mut<Booths>()->map) {
            b.wake = 0;
            b.settling = false;
            b.pending_textures.clear();
        }
    }
    // Replaces the whole roster with pairs of GUID and flags. It does not touch the index, so a
    // member without a unit() call is out of range.
    void party_of(std::vector<std::pair<uint64_t, uint8_t>> members, uint8_t own) {
        auto& g = *w.res_mut<ui_party::GroupState>();
        g.roster.clear();
        for (auto [guid, flags] : members) g.roster.push_back({"m", guid, 1, flags});
        g.own_flags = own;
    }
    const engine::Handle<engine::Image>& camera_target(std::string_view name) {
        for (auto [tag, cam] : w.query<const BoothCam&, const engine::Camera&>())
            if (tag.name == name) return cam.target.image;
        ADD_FAILURE() << "no camera " << name;
        // The function returns a reference, so the fallback after a failed lookup must outlive the
        // call.
        static const engine::Handle<engine::Image> none;
        return none;
    }

    engine::World w;
    // Built from w, so it must be declared after it: members are initialised in the order of
    // declaration.
    testing::NamedSystems systems{w};
    std::map<engine::Entity, engine::Entity> parts;
};

// Each TEST_F gets a fresh world through this fixture. The tests that walk a table of cases ignore
// it and make their own PortraitWorld for each case, so that no case sees what another left
// behind.
class Portraits : public ::testing::Test, public PortraitWorld {};

UnitFields fields(std::vector<std::pair<uint16_t, uint32_t>> pairs) { return UnitFields::from_pairs(pairs); }
// A GUID takes two 32-bit fields, the low half first. For GUID 6 this gives field 16 = 6 and field
// 17 = 0; summoning() splits the pet's GUID over fields 8 and 9 in the same way.
UnitFields targeting(uint64_t guid) { return fields({{16, uint32_t(guid)}, {17, uint32_t(guid >> 32)}}); }
UnitFields summoning(uint64_t pet) { return fields({{8, uint32_t(pet)}, {9, uint32_t(pet >> 32)}}); }
// Race in byte 0, gender in byte 2 of field 36.
UnitFields race_gender(uint8_t race, uint8_t gender) { return fields({{36, uint32_t(race) | (uint32_t(gender) << 16)}}); }

// What a slot ends up showing.
enum class Shows { Built, Empty, Texture };

// Each row sets up one situation, runs a single frame and checks one slot. Rows come in near pairs
// that differ by one condition, such as the pane being drawn, so a failure points at the condition
// that broke.
TEST_F(Portraits, EachSlotFindsItsUnitOnlyUnderItsConditions) {
    struct Case {
        const char* what;
        std::string_view slot;
        // Takes the world as an argument, so the lambdas capture nothing and each row can run on
        // its own fresh world.
        std::function<void(PortraitWorld&)> set_up;
        Shows shows;
        std::string_view texture = {};
    };
    const Case cases[] = {
        {"the one player", "player", [](PortraitWorld& f) { f.w.insert(f.unit(1, 10), net::SelfPlayer{}); }, Shows::Built},
        {"two players marked", "player",
         [](PortraitWorld& f) {
             // With two entities marked as the own player there is no single answer, and the slot
             // stays empty instead of picking one.
             f.w.insert(f.unit(1, 10), net::SelfPlayer{});
             f.w.insert(f.unit(2, 11), net::SelfPlayer{});
         },
         Shows::Empty},
        {"the target", "target", [](PortraitWorld& f) { f.w.res_mut<target::Selection>()->entity = f.unit(5, 10); },
         Shows::Built},
        {"no target", "target", [](PortraitWorld&) {}, Shows::Empty},
        {"target's target, pane not drawn", "targettarget",
         [](PortraitWorld& f) {
             f.unit(6, 11);
             f.w.res_mut<target::Selection>()->entity = f.unit(5, 10, EntityKind::Unit, targeting(6));
         },
         Shows::Empty},
        {"target's target, pane drawn", "targettarget",
         [](PortraitWorld& f) {
             f.unit(6, 11);
             f.w.res_mut<target::Selection>()->entity = f.unit(5, 10, EntityKind::Unit, targeting(6));
             f.pane("targettarget");
         },
         Shows::Built},
        {"target's target out of sight", "targettarget",
         [](PortraitWorld& f) {
             // GUID 6 is never indexed here. A target's target that cannot be found leaves the
             // slot empty, unlike the player's own pet, which falls back to the creature texture.
             f.w.res_mut<target::Selection>()->entity = f.unit(5, 10, EntityKind::Unit, targeting(6));
             f.pane("targettarget");
         },
         Shows::Empty},
        {"the pet in sight", "pet",
         [](PortraitWorld& f) {
             f.unit(7, 12);
             f.w.res_mut<ui_pet::PetBar>()->pet_guid = 7;
         },
         Shows::Built},
        {"a pet out of sight shows a creature", "pet", [](PortraitWorld& f) { f.w.res_mut<ui_pet::PetBar>()->pet_guid = 7; },
         Shows::Texture, kCreaturePortrait},
        {"no pet", "pet", [](PortraitWorld& f) { f.unit(7, 12); }, Shows::Empty},
        {"the npc", "npc", [](PortraitWorld& f) { f.w.res_mut<net::motion::facing::InteractNpc>()->entity = f.unit(8, 12); },
         Shows::Built},
        {"second member of the own sub-group", "party2",
         [](PortraitWorld& f) {
             // The 0x80 bit does not count towards the sub-group, so own flags 0x82 mean sub-group
             // 2. Members 20 and 22 are in sub-group 1 and are skipped, which makes 21 the first
             // and 23 the second. Only 23 is in the index, so a wrong count could not end up as
             // Built.
             f.party_of({{20, 1}, {21, 2}, {22, 1}, {23, 2 | 0x80}}, 0x82);
             f.unit(23, 13);
         },
         Shows::Built},
        {"fewer members than the slot", "party3", [](PortraitWorld& f) { f.party_of({{21, 2}, {23, 2}}, 2); }, Shows::Empty},
        {"member out of range, traits known", "party1",
         [](PortraitWorld& f) {
             f.party_of({{21, 0}}, 0);
             // Race 4 with the gender from these traits selects the female night elf picture,
             // although no entity for member 21 exists.
             f.w.res_mut<names::NameCache>()->insert_player(21, "m", names::PlayerTraits{4, 1, 1});
         },
         Shows::Texture, kFemaleNightElf},
        {"member out of range, traits unknown", "party1", [](PortraitWorld& f) { f.party_of({{21, 0}}, 0); }, Shows::Texture,
         kPlainPortrait},
        {"member's pet, pane not drawn", "partypet1",
         [](PortraitWorld& f) {
             f.party_of({{21, 0}}, 0);
             // The pet is found in two steps: the roster gives member 21, and the fields of that
             // member's unit name 30, which the index then resolves.
             f.unit(21, 13, EntityKind::Player, summoning(30));
             f.unit(30, 14);
         },
         Shows::Empty},
        {"member's pet, pane drawn", "partypet1",
         [](PortraitWorld& f) {
             f.party_of({{21, 0}}, 0);
             f.unit(21, 13, EntityKind::Player, summoning(30));
             f.unit(30, 14);
             f.pane("partypet1");
         },
         Shows::Built},
        {"an out-of-range member's pet known from the stats", "partypet1",
         [](PortraitWorld& f) {
             f.party_of({{21, 0}}, 0);
             ui_party::MemberStats stats;
             stats.status = 1;
             stats.pet_guid = 30;
             // Neither the member nor the pet is in the index. The stats record alone says that
             // there is a pet, and that is enough for the pet texture.
             f.w.res_mut<ui_party::GroupState>()->member_stats[21] = stats;
             f.pane("partypet1");
         },
         Shows::Texture, kPetPortrait},
        {"a pet out of sight with no stats record", "partypet1",
         [](PortraitWorld& f) {
             f.party_of({{21, 0}}, 0);
             // The member's fields name pet 30, but it is not in the index and no stats record
             // vouches for it, so the slot stays empty.
             f.unit(21, 13, EntityKind::Player, summoning(30));
             f.pane("partypet1");
         },
         Shows::Empty},
        {"the looted unit", "LOOT",
         [](PortraitWorld& f) {
             f.unit(40, 15);
             f.w.res_mut<ui_loot::LootState>()->looted = 40;
             f.pane("LOOT");
         },
         Shows::Built},
        {"loot open, pane not drawn", "LOOT",
         [](PortraitWorld& f) {
             f.unit(40, 15);
             f.w.res_mut<ui_loot::LootState>()->looted = 40;
         },
         Shows::Empty},
        {"pane drawn, no loot window", "LOOT",
         [](PortraitWorld& f) {
             f.unit(40, 15);
             f.pane("LOOT");
         },
         Shows::Empty},
        {"an index entry holding the empty entity", "LOOT",
         [](PortraitWorld& f) {
             // The GUID is found, yet its entry names no real entity. That must count as out of
             // sight and not be used as a unit.
             f.index()[40] = engine::Entity::PLACEHOLDER;
             f.w.res_mut<ui_loot::LootState>()->looted = 40;
             f.pane("LOOT");
         },
         Shows::Empty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PortraitWorld f;
        c.set_up(f);
        f.frame();
        const Booth& b = f.booth(c.slot);
        switch (c.shows) {
            case Shows::Built:
                EXPECT_TRUE(b.look);
                // The image is read from the booth after the frame, so this holds even if the sync
                // has given the booth another one.
                EXPECT_EQ(f.shown(c.slot), PortraitSource{PortraitImage{b.image}});
                break;
            case Shows::Empty:
                EXPECT_FALSE(b.look);
                EXPECT_EQ(f.shown(c.slot), PortraitSource{PortraitImage{b.image}});
                break;
            case Shows::Texture:
                EXPECT_FALSE(b.look);
                EXPECT_EQ(f.shown(c.slot), PortraitSource{PortraitTexture{std::string(c.texture)}});
                break;
        }
    }
}

TEST_F(Portraits, AUnitWithoutPartsShowsATextureAndLeavesItsBoothAlone) {
    const struct {
        const char* what;
        std::optional<EntityKind> kind;
        std::optional<UnitFields> fields;
        std::string_view texture;
    } cases[] = {
        {"a creature", EntityKind::Unit, std::nullopt, kCreaturePortrait},
        {"no server object", std::nullopt, std::nullopt, kCreaturePortrait},
        {"a female night elf", EntityKind::Player, race_gender(4, 1), kFemaleNightElf},
        {"a male gnome", EntityKind::Player, race_gender(7, 0), "Interface\\CharacterFrame\\TemporaryPortrait-Male-Gnome.blp"},
        {"a player of an unknown race", EntityKind::Player, race_gender(11, 1), kPlainPortrait},
        {"a player without fields", EntityKind::Player, std::nullopt, kPlainPortrait},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PortraitWorld f;
        // No GUID is given, so these units are reached only through the selection. The row without
        // a kind is a bare entity that lacks even a NetEntity.
        const engine::Entity u = c.kind ? f.bare(0, *c.kind, c.fields) : f.w.spawn_empty();
        f.w.res_mut<target::Selection>()->entity = u;
        f.frame();
        EXPECT_EQ(f.shown("target"), PortraitSource{PortraitTexture{std::string(c.texture)}});
        EXPECT_FALSE(f.booth("target").look);
        // The booth held no look before, so there was nothing to clear and no reason to render.
        // The slot switches to the texture without waking it.
        EXPECT_EQ(f.booth("target").wake, 0u);
        EXPECT_EQ(f.stage_children("target"), 0u);
    }
}

// What counts is the look, not the entity. Selecting another unit with the same parts keeps the
// picture, while a changed part on the selected unit rebuilds that booth and no other.
TEST_F(Portraits, TheSameLookIsNotRebuiltAndANewLookRebuildsOnlyItsBooth) {
    const engine::Entity me = unit(1, 10);
    w.insert(me, net::SelfPlayer{});
    const engine::Entity foe = unit(2, 20);
    const engine::Entity twin = unit(3, 20);  // looks exactly like the foe
    w.res_mut<target::Selection>()->entity = foe;
    frame();
    // A build sets wake to 4, and clearing a stage does the same in the tests below.
    EXPECT_EQ(booth("player").wake, 4u);
    EXPECT_TRUE(booth("target").settling);
    EXPECT_EQ(stage_children("target"), 1u);
    // Without this the wake of 4 from the first build would still be there, and the checks for 0
    // below could not tell whether a rebuild had happened.
    settle_all();

    frame();
    EXPECT_EQ(booth("target").wake, 0u) << "same look: no rebuild";
    EXPECT_FALSE(booth("target").settling);
    w.res_mut<target::Selection>()->entity = twin;
    frame();
    EXPECT_EQ(booth("target").wake, 0u) << "another unit with the same look: no rebuild";

    redress(twin, 21);
    frame();
    EXPECT_EQ(booth("target").wake, 4u) << "the target re-dressed";
    EXPECT_TRUE(booth("target").settling);
    // The unit has one part, so a count of 2 would mean that the new model was added next to the
    // old one.
    EXPECT_EQ(stage_children("target"), 1u) << "the old model went";
    EXPECT_EQ(booth("player").wake, 0u) << "the player's booth is left alone";
    EXPECT_FALSE(booth("player").settling);
}

TEST_F(Portraits, LosingTheTargetClearsItsStageOnce) {
    w.res_mut<target::Selection>()->entity = unit(2, 20);
    frame();
    settle_all();
    w.res_mut<target::Selection>()->entity.reset();
    // Clearing counts as a change to the booth: it is woken so that its image stops showing the
    // model that is gone.
    frame();
    EXPECT_FALSE(booth("target").look);
    EXPECT_EQ(booth("target").wake, 4u);
    EXPECT_EQ(stage_children("target"), 0u);
    EXPECT_EQ(shown("target"), PortraitSource{PortraitImage{booth("target").image}});
    // With wake back at 0, the next frame shows whether an already empty stage is cleared again.
    // Doing so would keep the booth rendering for as long as there is no target.
    settle_all();
    frame();
    EXPECT_EQ(booth("target").wake, 0u) << "cleared only once";
}

// Unlike the target slot, a party slot also compares the member's GUID. A frozen picture is filed
// under the GUID that the booth holds, so keeping 21 there after 22 took the slot would store the
// picture for the wrong member.
TEST_F(Portraits, TwoMembersTakingTurnsInASlotRebuildEvenWithTheSameLook) {
    unit(21, 30);
    unit(22, 30);
    party_of({{21, 0}}, 0);
    frame();
    EXPECT_EQ(booth("party1").party_guid, 21u);
    settle_all();
    party_of({{22, 0}}, 0);
    frame();
    EXPECT_EQ(booth("party1").wake, 4u);
    EXPECT_EQ(booth("party1").party_guid, 22u);
}

TEST_F(Portraits, ABuiltPortraitAimsOnlyItsOwnCamera) {
    w.res_mut<target::Selection>()->entity = unit(2, 20);
    frame();
    // The unit has no display id, so the expected framing comes from default anchors. The other
    // cameras keep the translation they were set up with, the origin.
    const glm::vec3 eye = framing::frame(framing::DisplayAnchors{}).transform.translation;
    for (auto [tag, transform] : w.query<const BoothCam&, const engine::Transform&>()) {
        if (tag.name == "target")
            EXPECT_EQ(transform.translation, eye);
        else
            EXPECT_EQ(transform.translation, glm::vec3(0.0f)) << tag.name;
    }
}

TEST_F(Portraits, AUnitWhoseDisplayIsNotKnownYetWaits) {
    const engine::Entity foe = unit(2, 20);
    // The unit has a part to draw, but its display 77 cannot be looked up. The first pass has no
    // creature catalogue at all, the second has one just made that does not know 77, and both must
    // wait in the same way.
    w.get_mut<net::NetEntity>(foe)->display = 77;
    w.res_mut<target::Selection>()->entity = foe;
    for (bool catalog : {false, true}) {
        if (catalog) w.init_resource<entities::Creatures>();
        // The world is shared by both passes, so wake is cleared to show that each pass raises it
        // anew.
        booth("target").wake = 0;
        frame();
        EXPECT_EQ(booth("target").wake, 4u) << catalog;
        // Leaving look unset is what makes the retry happen: a stored look would match on the next
        // frame and the unit would never be built.
        EXPECT_FALSE(booth("target").look) << "tries again next frame";
        EXPECT_EQ(stage_children("target"), 0u);
        EXPECT_EQ(shown("target"), PortraitSource{PortraitImage{booth("target").image}});
    }
}

TEST_F(Portraits, AMemberWhoLeavesAfterRenderingIsFrozen) {
    party_of({{21, 0}}, 0);
    // The traits are known, so the night elf texture would be available. Showing the frozen
    // picture instead proves that it comes first.
    w.res_mut<names::NameCache>()->insert_player(21, "m", names::PlayerTraits{4, 1, 1});
    unit(21, 30);
    frame();
    settle_all();
    // A copy, since the freeze replaces the booth's own handle.
    const engine::Handle<engine::Image> rendered = booth("party1").image;
    index().erase(21);
    frame();
    const PortraitBakes& bakes = *w.res<PortraitBakes>();
    EXPECT_EQ(bakes.order, std::vector<uint64_t>{21});
    ASSERT_TRUE(bakes.map.contains(21));
    EXPECT_EQ(bakes.map.at(21), rendered);
    EXPECT_EQ(shown("party1"), PortraitSource{PortraitImage{rendered}}) << "the slot shows the frozen picture";
    EXPECT_NE(booth("party1").image, rendered) << "the booth renders into a fresh image";
    // The camera must follow the booth to the new image, or it would go on drawing into the frozen
    // one.
    EXPECT_EQ(camera_target("party1"), booth("party1").image);
    const engine::Image* fresh = w.res<engine::Assets<engine::Image>>()->get(booth("party1").image);
    ASSERT_NE(fresh, nullptr);
    // 256 by 256 pixels of 8 bytes each, 524288 bytes in total.
    EXPECT_EQ(fresh->data.size(), size_t(256) * 256 * 8);
    // With no member held any more, the following frames have nothing to freeze a second time.
    EXPECT_FALSE(booth("party1").party_guid);
    EXPECT_FALSE(booth("party1").look);

    // Back in range, then gone again before the new picture finished: the old frozen one shows.
    unit(21, 31);
    frame();
    // Look 31 was built but settle_all() did not run, so the booth is still busy. Its
    // half-finished picture is dropped, and the earlier one stays filed under 21.
    index().erase(21);
    frame();
    EXPECT_EQ(shown("party1"), PortraitSource{PortraitImage{rendered}});
    EXPECT_EQ(w.res<PortraitBakes>()->order.size(), 1u);
}

// Each row blocks the freeze in a different way. Without a finished picture the slot falls back to
// the texture for the member's race and gender.
TEST_F(Portraits, AMemberWhoLeavesBeforeRenderingIsNotFrozen) {
    const struct {
        const char* what;
        std::function<void(Booth&)> busy;
    } cases[] = {
        {"wake left", [](Booth& b) { b.wake = 2; }},
        {"a texture pending", [](Booth& b) { b.pending_textures.push_back(engine::Handle<engine::Image>::fixed(5)); }},
        {"settling", [](Booth& b) { b.settling = true; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PortraitWorld f;
        f.party_of({{21, 0}}, 0);
        f.w.res_mut<names::NameCache>()->insert_player(21, "m", names::PlayerTraits{4, 1, 1});
        f.unit(21, 30);
        f.frame();
        f.settle_all();
        // The booth is settled first and then made busy in just one respect, so each of the three
        // conditions is shown to be enough by itself.
        c.busy(f.booth("party1"));
        f.index().erase(21);
        f.frame();
        EXPECT_TRUE(f.w.res<PortraitBakes>()->map.empty());
        EXPECT_EQ(f.shown("party1"), PortraitSource{PortraitTexture{std::string(kFemaleNightElf)}});
    }
}

TEST_F(Portraits, AtMostEightFrozenMembersTheOldestGoesFirst) {
    // Runs one member through the whole cycle: seat it in party1, build, finish rendering, leave
    // the index, freeze. The look differs for each GUID, and settle_all() must come before the
    // erase, or nothing would be frozen.
    const auto freeze = [&](uint64_t guid) {
        party_of({{guid, 0}}, 0);
        unit(guid, uint32_t(100 + guid));
        frame();
        settle_all();
        index().erase(guid);
        frame();
    };
    std::map<uint64_t, engine::Handle<engine::Image>> first;
    for (uint64_t g = 1; g <= 9; ++g) {
        freeze(g);
        // Looked up right after the freeze, because the entry for member 1 is gone once the ninth
        // arrives. The at() also shows that the newest picture is always among those kept.
        first[g] = w.res<PortraitBakes>()->map.at(g);
    }
    // A reference into the resource, so the checks after freeze(3) see the updated state without
    // fetching it again.
    const PortraitBakes& bakes = *w.res<PortraitBakes>();
    EXPECT_EQ(bakes.order, (std::vector<uint64_t>{2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_FALSE(bakes.map.contains(1));
    EXPECT_EQ(bakes.map.size(), 8u);

    // Member 3 is already stored, so its picture is replaced and nobody is pushed out. Its place
    // in the order stays, with 2 still at the front as the oldest.
    freeze(3);
    EXPECT_EQ(bakes.order, (std::vector<uint64_t>{2, 3, 4, 5, 6, 7, 8, 9})) << "a member frozen again keeps its place";
    EXPECT_NE(bakes.map.at(3), first.at(3)) << "with its new picture";
    EXPECT_EQ(bakes.map.size(), 8u);
}

TEST_F(Portraits, WithoutSkinningPalettesNothingIsBuiltButTexturesStillShow) {
    w.remove_resource<quarnel_world::rig_palette::RigPalettes>();
    w.res_mut<target::Selection>()->entity = unit(2, 20);
    // Pet 99 is not in the index, so its slot needs just a texture, which does not depend on the
    // palettes.
    w.res_mut<ui_pet::PetBar>()->pet_guid = 99;
    frame();
    EXPECT_FALSE(booth("target").look);
    EXPECT_EQ(stage_children("target"), 0u);
    EXPECT_EQ(shown("pet"), PortraitSource{PortraitTexture{std::string(kCreaturePortrait)}});
    w.init_resource<quarnel_world::rig_palette::RigPalettes>();
    // The failed attempt left no look behind, so the same target is tried again and built now.
    frame();
    EXPECT_TRUE(booth("target").look) << "built once the palettes exist";
}

TEST_F(Portraits, TheTestSwitchLeavesEverythingAlone) {
    // Holds the variable for the rest of the test and puts the environment back when it goes out
    // of scope, so later tests are not affected.
    engine::env::ScopedEnv env{{"QUARNEL_PORTRAIT_TEST", "1"}};
    w.res_mut<target::Selection>()->entity = unit(2, 20);
    w.res_mut<ui_pet::PetBar>()->pet_guid = 99;  // would show the creature texture
    // A full copy taken before the frame. A reference would compare the resource with itself and
    // could not show a change.
    const PortraitImages before = *w.res<PortraitImages>();
    frame();
    EXPECT_EQ(w.res<PortraitImages>()->entries, before.entries);
    EXPECT_FALSE(booth("target").look);
    EXPECT_EQ(booth("target").wake, 0u);
    EXPECT_EQ(stage_children("target"), 0u);
}

}  // namespace
}  // namespace quarnel_app::portrait
