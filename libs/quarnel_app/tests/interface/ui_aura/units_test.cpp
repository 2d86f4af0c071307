// The other units' aura feed on its own: a real interpreter, units in view given by their update
// fields, a group state, and the tokens each frame names for "UNIT_AURA".
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "quarnel_app/session/net/session_world.hpp"
#include "quarnel_app/tests/interface/ui_aura/aura_app.hpp"
#include "quarnel_app/interface/ui_aura/units.hpp"
#include "quarnel_app/session/ui_party/group_state.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_aura::units_test {
namespace {

using namespace aura_app;
using units::ObjectFields;
using Tokens = std::vector<std::string_view>;

constexpr uint64_t kMe = 0x10, kBob = 0x11, kAnn = 0x12;
// These ids need more than 32 bits, so in a unit's update fields they take two words, as the
// charmed case further down writes out by hand.
constexpr uint64_t kWolf = 0xF130000123000001ull, kBear = 0xF130000123000002ull;
constexpr uint64_t kPet = 0xF140000456000001ull;
// Unit flags: the unit shows its helpful auras to everyone.
constexpr uint32_t kBuffsShown = 0x08000000;

// Stands in for the world around the feed. A test changes units, group, target or flags and then
// calls frame, which hands the feed one snapshot. The feed remembers what it saw in earlier
// frames, so the order of frames within a test matters, and independent cases each need their own
// instance.
struct Units {
    std::unique_ptr<quarnel_ui::script::UiScript> host;
    std::map<uint64_t, ObjectFields> in_view;
    ui_party::GroupState group;
    std::optional<ui_action::Spells> spells;
    units::UnitAuras feed;
    // The closure holds the address of this object, so a moved instance would look units up in the
    // old one. Null means the unit is out of view. The returned pointer stays valid until that
    // unit is erased, because map elements do not move.
    units::FieldsLookup lookup = [this](uint64_t guid) -> const ObjectFields* {
        const auto it = in_view.find(guid);
        return it == in_view.end() ? nullptr : &it->second;
    };
    uint64_t target = 0, pet = 0;
    bool player_changed = false;
    bool spells_changed = false;

    Units() {
        auto vm = quarnel_ui::script::UiScript::create();
        EXPECT_TRUE(vm.has_value());
        host = std::make_unique<quarnel_ui::script::UiScript>(std::move(*vm));
        put(kMe, true, {});
    }
    // A unit in view with its target, flags and auras.
    void put(uint64_t guid, bool player, const std::vector<Slot>& auras, uint64_t its_target = 0, uint32_t flags = 0) {
        // The unit's fields are built from nothing on each call, so a target, flag or aura left
        // out of a later call is gone, not carried over.
        auto pairs = with_auras(unit_pairs(guid, player, 100, 60, its_target), auras);
        if (flags) pairs.emplace_back(46, flags);
        in_view.insert_or_assign(guid, ObjectFields::from_pairs(pairs));
    }
    // The count leaves out the player, who takes the first raid place: 39 members make a raid of
    // 40. Dividing the index by five fills the subgroups in order.
    void raid(size_t members) {
        group.group_type = 1;
        group.roster.clear();
        for (size_t i = 0; i < members; ++i) group.roster.push_back({"m", 0x100 + i, 1, uint8_t(i / 5)});
    }
    Tokens frame() {
        units::UnitFeedContext c;
        c.lookup = &lookup;
        c.group = &group;
        c.player = kMe;
        c.pet = pet;
        c.target = target;
        c.spells = spells ? &spells->catalog : nullptr;
        c.player_fields = lookup(kMe);
        // The flag is lowered as it is read, so a change set by a test is reported to one frame
        // and the next frame starts quiet.
        c.player_changed = std::exchange(player_changed, false);
        c.spells_changed = std::exchange(spells_changed, false);
        return feed.feed(*host, c);
    }
    std::vector<uint32_t> ids(std::string_view token, bool helpful) { return host->aura_spell_ids(token, helpful); }
};

TEST(UnitAuras, TokensFollowTheTargetsTargetAndTheRaidListWithThePlayerFirst) {
    Units t;
    t.raid(39);
    // The player comes first in the raid list, so roster index 15 becomes "raid17" and index 38
    // becomes "raid40".
    const uint64_t last = 0x100 + 38, seventeenth = 0x100 + 15;
    t.group.member_stats[seventeenth].status = 1;
    // This member is never put in view, so its pet can only be found through the group statistics.
    t.group.member_stats[seventeenth].pet_guid = kPet;
    // Slots from 32 up hold harmful auras, which show without the flag. The pet's aura in slot 0
    // is helpful, so the pet needs the flag for it to appear.
    t.put(last, true, {{33, 700}}, kWolf, kBuffsShown);
    t.put(kPet, false, {{0, 701}}, 0, kBuffsShown);
    t.put(kWolf, false, {{32, 702}}, kBear);
    t.put(kBear, false, {{40, 703}});
    t.target = kWolf;
    (void)t.frame();
    const auto& g = t.feed.guids;
    ASSERT_EQ(g.raid.size(), 40u);
    EXPECT_EQ(g.raid.front(), kMe);
    EXPECT_EQ(g.raid.back(), last);
    EXPECT_EQ(g.raid_pets[16], kPet);
    EXPECT_EQ(g.targets.at(kWolf), kBear);
    EXPECT_EQ(g.targets.at(last), kWolf);
    EXPECT_EQ(t.ids("raid40", false), std::vector<uint32_t>{700});
    EXPECT_EQ(t.ids("raidpet17", true), std::vector<uint32_t>{701});
    EXPECT_EQ(t.ids("targettarget", false), std::vector<uint32_t>{703});
    // Follows raid40 to the wolf, whose list is held because it is also the player's target.
    EXPECT_EQ(t.ids("raid40target", false), std::vector<uint32_t>{702}) << "a chain ends at a unit with an entry";

    // The bear's stack count changes: "targettarget" fires, and only it.
    t.put(kBear, false, {{40, 703, 0x9, 2}});
    EXPECT_EQ(t.frame(), Tokens{"targettarget"});
    EXPECT_EQ(t.frame(), Tokens{});
}

TEST(UnitAuras, ATokenFiresWhenItsUnitOrThatUnitsListChanges) {
    Units t;
    t.put(kWolf, false, {{32, 500}});
    t.put(kBear, false, {{32, 500}});
    t.put(kBob, true, {{0, 501}}, 0, kBuffsShown);
    t.group.roster = {{"Bob", kBob, 1, 0}};
    // The wolf and the bear are in view too, but no token points at them yet, so they fire
    // nothing.
    EXPECT_EQ(t.frame(), Tokens{"party1"});

    t.target = kWolf;
    EXPECT_EQ(t.frame(), Tokens{"target"});
    t.target = kBear;
    // The two lists match entry for entry, so comparing contents alone would miss this. The token
    // also has to remember which unit it stood for.
    EXPECT_EQ(t.frame(), Tokens{"target"}) << "an identical list on another unit";
    t.put(kBear, false, {{32, 500, 0x9, 0, 9}});
    EXPECT_EQ(t.frame(), Tokens{}) << "a level byte changes nothing";

    // Bob as party1 and the target: both tokens fire when his list changes.
    t.target = kBob;
    EXPECT_EQ(t.frame(), Tokens{"target"});
    t.put(kBob, true, {{0, 501, 0x9, 3}}, 0, kBuffsShown);
    // One changed list fires each token that leads to it, with "target" ahead of the party tokens.
    EXPECT_EQ(t.frame(), (Tokens{"target", "party1"}));

    // Targeting oneself: the player's own list stands behind the token.
    t.target = kMe;
    EXPECT_EQ(t.frame(), Tokens{"target"});
    EXPECT_EQ(t.frame(), Tokens{});
    // Nothing in the player's fields has changed here. The flag from the player's own feed is
    // enough to fire a token that stands for the player.
    t.player_changed = true;
    EXPECT_EQ(t.frame(), Tokens{"target"});

    // A target without auras has an empty list and fires on selection.
    t.put(kWolf, false, {});
    t.target = kWolf;
    EXPECT_EQ(t.frame(), Tokens{"target"});
    // An entry with an empty list is still an entry: it separates a unit in view without auras
    // from one that is out of view.
    EXPECT_TRUE(t.feed.entries.contains(kWolf));
}

TEST(UnitAuras, HelpfulAurasShowOnlyWhereThePlayerSeesThem) {
    struct Case {
        const char* what;
        uint32_t flags;
        bool is_pet;
        bool charmed;
        std::vector<uint32_t> helpful;
    };
    const std::vector<Case> cases = {
        {"a hostile unit", 0, false, false, {}},
        {"a unit that shows its buffs", kBuffsShown, false, false, {600}},
        {"the player's pet", 0, true, false, {600}},
        {"the player's pet while charmed", 0, true, true, {600}},
        {"a unit that shows its buffs while charmed", kBuffsShown, false, true, {600}},
    };
    for (const Case& c : cases) {
        Units t;
        if (c.charmed) {
            auto me = unit_pairs(kMe, true, 100, 60);
            // The charm is written on the player, with the wolf's id split into its low word
            // 0x23000001 and high word 0xF1300001. The player's entry made by the constructor is
            // replaced before the first frame runs.
            me.emplace_back(10, uint32_t(kWolf));
            me.emplace_back(11, uint32_t(kWolf >> 32));
            t.in_view.insert_or_assign(kMe, ObjectFields::from_pairs(me));
        }
        t.put(kBear, false, {{0, 600}, {32, 601}}, 0, c.flags);
        t.target = kBear;
        if (c.is_pet) t.pet = kBear;
        (void)t.frame();
        EXPECT_EQ(t.ids("target", true), c.helpful) << c.what;
        // The harmful aura in slot 32 is expected in all five cases, so an empty helpful list
        // means filtering and not a unit that was missed.
        EXPECT_EQ(t.ids("target", false), std::vector<uint32_t>{601}) << c.what;
    }
}

TEST(UnitAuras, AMemberOutOfViewKeepsItsStatisticsAurasAndAStrangerLosesItsList) {
    Units t;
    t.group.roster = {{"Bob", kBob, 1, 0}, {"Ann", kAnn, 1, 0}};
    auto& bob = t.group.member_stats[kBob];
    bob.status = 1;
    // Neither member is put in view, so Bob's list has to come from these statistics. They pair a
    // slot with a spell, and slot 5 with spell 0 is empty and must be dropped, leaving one helpful
    // and one harmful aura.
    bob.auras = quarnel_protocol::messages::group::AuraList{{2, 800}, {5, 0}};
    bob.negative_auras = quarnel_protocol::messages::group::AuraList{{33, 801}};
    t.put(kWolf, false, {{32, 802}});
    t.target = kWolf;
    EXPECT_EQ(t.frame(), (Tokens{"target", "party1", "party2"}));
    const auto list = t.feed.list(kBob);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].spell_id, 800u);
    // The statistics give no stack count, flags or timer, so the entry falls back to one
    // application, not cancelable and no duration.
    EXPECT_EQ(list[0].applications, 1);
    EXPECT_FALSE(list[0].cancelable);
    EXPECT_EQ(list[0].duration, 0);
    EXPECT_FALSE(list[1].helpful);
    EXPECT_TRUE(t.feed.list(kAnn).empty()) << "a member without statistics has an empty list";

    // The wolf walks out of view: its list leaves the interface and its token fires nothing.
    t.in_view.erase(kWolf);
    // The target id still names the wolf, but with no fields and no group statistics behind it
    // there is no list to report, so the token stays silent while its old list is removed.
    EXPECT_EQ(t.frame(), Tokens{});
    EXPECT_FALSE(t.feed.entries.contains(kWolf));
    EXPECT_EQ(t.ids("target", false), std::vector<uint32_t>{});
}

TEST(UnitAuras, ANewSpellTableRebuildsEveryListAndFiresEveryPresentTokenOnce) {
    Units t;
    auto hidden = spell_row(901, "Hidden");
    hidden.attributes = 0x80;
    t.put(kWolf, false, {{32, 900}, {33, 901}});
    t.target = kWolf;
    t.group.roster = {{"Bob", kBob, 1, 0}};
    t.put(kBob, true, {}, 0);
    EXPECT_EQ(t.frame(), (Tokens{"target", "party1"}));
    EXPECT_EQ(t.ids("target", false), (std::vector<uint32_t>{900, 901})) << "without a table every slot shows";

    // The changed flag is not raised here: going from no table to a table is enough for the feed
    // to rebuild. Spell 901 then drops out as hidden, and names become available.
    t.spells = spells_of({spell_row(900, "Claw"), hidden});
    // Bob's list is empty before and after, yet "party1" fires, because a rebuild reports present
    // tokens without comparing their lists.
    EXPECT_EQ(t.frame(), (Tokens{"target", "party1"}));
    EXPECT_EQ(t.ids("target", false), std::vector<uint32_t>{900});
    EXPECT_EQ(t.feed.list(kWolf)[0].name, "Claw");
    EXPECT_EQ(t.frame(), Tokens{});
    // With the same table still in place, the flag alone forces another full round, even though no
    // list differs.
    t.spells_changed = true;
    EXPECT_EQ(t.frame(), (Tokens{"target", "party1"}));
}

}  // namespace
}  // namespace quarnel_app::ui_aura::units_test
