// The character sheet feed over a real script host: the player's statistics with the weapon
// skills, defence and chances, the gate that keeps an unchanged frame silent, the inventory and
// bank-bag events, the weapon enchantments and the paper doll's facing.
#include "quarnel_app/interface/ui_char/feed.hpp"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/portrait/booths.hpp"
#include "quarnel_app/tests/interface/ui_items/feed_world.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/game/ui_script/resources.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_app::ui_char {
namespace {

namespace qnet = ::quarnel_app::net;
using namespace std::chrono_literals;
using namespace ui_items::feed_world;
using quarnel_ui::script::types::ScriptValue;

constexpr uint64_t kMe = 0x10;
// Guids name single item objects, while the entry numbers below name their templates. The fields
// of a slot hold the guid, and the item's own fields lead on to the entry.
constexpr uint64_t kSword = 0x4000000000000100ull, kDagger = kSword + 1, kWand = kSword + 2, kBag = kSword + 3,
                   kShield = kSword + 4;
constexpr uint32_t kSwordEntry = 25, kDaggerEntry = 2092, kWandEntry = 5069, kBagEntry = 4245, kShieldEntry = 2129;
// Skill lines, not item subclasses. There is none for the dagger, because the player in these
// tests has not learned it.
constexpr uint32_t kSwordSkill = 43, kWandSkill = 228, kUnarmed = 162, kDefense = 95;

// The three weapons share everything but name and subclass, so within these tests the subclass is
// what separates sword, dagger and wand.
items::ItemInfo weapon(std::string name, uint32_t sub) {
    items::ItemInfo i;
    i.name = std::move(name);
    i.quality = 1;
    i.class_ = 2;
    i.subclass = sub;
    i.inventory_type = 13;
    return i;
}

// The defaulted comparison covers name and arguments, so whole event lists can be checked with one
// EXPECT_EQ.
struct Event {
    std::string name;
    std::vector<ScriptValue> args;
    bool operator==(const Event&) const = default;
};
using Events = std::vector<Event>;
const std::vector<ScriptValue> kPlayer = {ScriptValue(std::string_view("player"))};

// A skill slot's three words: the line, value | maximum << 16, temporary | permanent bonus << 16.
void skill(Fields& f, uint32_t index, uint32_t line, uint32_t value, int16_t temp, int16_t perm) {
    // Three words per slot starting at 718, so slot 1 occupies 721 to 723. Slots must not share an
    // index, or the later call overwrites the earlier line.
    f.set(uint16_t(718 + 3 * index), line);
    // The maximum is fixed at 300. A value of 60 gives 60 + 300 * 65536 = 19660860; a value above
    // 65535 would spill into the maximum.
    f.set(uint16_t(719 + 3 * index), value | (300u << 16));
    // Each bonus passes through uint16_t first. -2 becomes 0xFFFE there, and with a permanent 3
    // the word is 0x0003FFFE. Widened straight to 32 bits, -2 would be 0xFFFFFFFE and would
    // overwrite the permanent half.
    f.set(uint16_t(720 + 3 * index), uint32_t(uint16_t(temp)) | (uint32_t(uint16_t(perm)) << 16));
}

// A player with items, templates and skills in front of the feed. The player member is only a
// draft of the fields: an edit reaches the world when update_player() is called, and the feed sees
// it on the next frame().
struct CharWorld {
    engine::World w;
    engine::Entity me;
    engine::SystemId feed;
    Fields player;

    CharWorld() {
        init_feed_resources(w, {});
        w.init_resource<CharFeedState>();
        w.init_resource<portrait::PaperDollBooth>();
        w.insert_resource(qnet::SelfGuid{kMe});
        auto& templates = *w.res_mut<items::Items>();
        // kBagEntry gets no template here although the bag object is added below.
        // BankBagsAndMovesAnnounceTheirChanges relies on that gap and fills it halfway through.
        templates.insert_template(kSwordEntry, weapon("Runed Blade", 7));
        templates.insert_template(kDaggerEntry, weapon("Dirk", 15));
        templates.insert_template(kWandEntry, weapon("Gnarled Wand", 19));
        // Class 4 where the weapons have class 2: an item for the off-hand slot that must not
        // count as a weapon.
        items::ItemInfo shield;
        shield.name = "Large Round Shield";
        shield.class_ = 4;
        shield.subclass = 6;
        shield.inventory_type = 14;
        templates.insert_template(kShieldEntry, shield);
        add_item(w, kSword, item_fields(kSwordEntry));
        add_item(w, kDagger, item_fields(kDaggerEntry));
        add_item(w, kWand, item_fields(kWandEntry));
        add_item(w, kShield, item_fields(kShieldEntry));
        add_item(w, kBag, item_fields(kBagEntry).set(2, 0x7).set(48, 6), true);
        // A level-20 warrior with 23 strength, Swords 60 (+3 permanent, -2 temporary), Defence 90
        // and an unarmed line of value 0 with a permanent bonus of 5, wielding the sword.
        player = Fields{}.guid(0, kMe).set(2, 0x19).set(34, 20).set(36, 0x0102).set(150, 23).guid(inv_field(15), kSword);
        // With the permanent bonus added, this line reads as rank 63, and the temporary -2 is
        // reported apart from it as the modifier.
        skill(player, 0, kSwordSkill, 60, -2, 3);
        skill(player, 1, kDefense, 90, 0, 0);
        skill(player, 2, kUnarmed, 0, 0, 5);
        skill(player, 3, kWandSkill, 30, 1, 0);
        me = w.spawn(qnet::Guid{kMe}, qnet::SelfPlayer{}, qnet::ObjectStore{player.build()}, engine::GlobalTransform{});
        w.res_mut<qnet::GuidIndex>()->map[kMe] = me;
        feed = w.register_system("feed_char", &feed_char);
        // Called from the constructor but kept as a separate void method, because ASSERT_TRUE
        // returns from the function it stands in. A test can also call it again to swap in a new
        // interpreter.
        install();
    }
    void install() {
        auto vm = quarnel_ui::script::UiScript::create();
        ASSERT_TRUE(vm.has_value());
        vm->set_event_tap(true);
        ui_script::install_vm(w, std::move(*vm));
    }
    // Looked up on every call, so after a second install() the helpers below work on the new
    // interpreter.
    quarnel_ui::script::UiScript& vm() { return *ui_script::installed_vm(w); }
    // A script error comes back as text, so a failing comparison prints the message instead of
    // ending the test.
    std::string eval(std::string_view expression) {
        auto text = vm().eval_string(expression);
        return text ? *text : "error: " + text.error().message;
    }
    // Replaces the stored fields with a complete new build of the draft, so indexes set earlier
    // stay set unless a test overwrites them.
    void update_player() { w.get_mut<qnet::ObjectStore>(me)->fields = player.build(); }
    Events frame() {
        EXPECT_TRUE(w.run_system(feed));
        Events out;
        // UPDATE_INVENTORY_ALERTS is left out, so the exact lists and the empty-frame checks below
        // say nothing about it.
        for (auto& [name, args] : vm().take_tapped_events())
            if (name != "UPDATE_INVENTORY_ALERTS") out.push_back({name, std::move(args)});
        return out;
    }
    static std::vector<std::string> names(const Events& events) {
        std::vector<std::string> out;
        for (const Event& e : events) out.push_back(e.name);
        return out;
    }
};

TEST(CharFeed, TheFirstPassTellsEverythingAndAnUnchangedFrameNothing) {
    CharWorld t;
    // The bag is in its slot before the first frame, so the first pass has a bank event to tell as
    // well.
    t.player.guid(bank_bag_field(2), kBag);
    t.update_player();
    const Events first = t.frame();
    EXPECT_EQ(CharWorld::names(first),
              (std::vector<std::string>{"UNIT_STATS", "UNIT_RESISTANCES", "UNIT_DAMAGE", "UNIT_ATTACK_SPEED",
                                        "UNIT_ATTACK_POWER", "UNIT_RANGED_ATTACK_POWER", "UNIT_RANGEDDAMAGE",
                                        "UNIT_ATTACK", "UNIT_INVENTORY_CHANGED", "PLAYERBANKSLOTS_CHANGED"}));
    EXPECT_EQ(first.back().args, std::vector<ScriptValue>{}) << "a bag new to its slot has no unit";
    // Index 8 follows the eight statistics groups, 0 to 7, and is UNIT_INVENTORY_CHANGED.
    EXPECT_EQ(first[8].args, kPlayer);
    // The extra parentheses cut the call down to its first result in Lua. Script index 1 is the
    // first element of the stats, field 150.
    EXPECT_EQ(t.eval("return (UnitStat('player', 1))"), "23");
    // The script counts inventory slots from 1 and inv_field() from 0, so slot 16 is the sword
    // that was set through inv_field(15).
    EXPECT_EQ(t.eval("return GetInventoryItemLink('player', 16)"), "|cffffffff|Hitem:25:0:0:0|h[Runed Blade]|h|r");

    EXPECT_TRUE(t.frame().empty()) << "nothing watched changed";

    // A new interpreter is told everything again.
    t.install();
    // Eight statistics groups, the inventory and the bank bag. The player's fields are unchanged,
    // so what was told must be tied to the interpreter and not only to the values.
    EXPECT_EQ(t.frame().size(), 10u);
}

TEST(CharFeed, TheWeaponsGiveTheSkillsAndTheTwoFlags) {
    CharWorld t;
    (void)t.frame();
    // Returns a copy, so s has to be fetched again after each frame. It also needs one finished
    // frame, since last_stats is dereferenced.
    const auto stats = [&] { return *t.w.res<CharFeedState>()->last_stats; };
    UnitCombatStats s = stats();
    // 60 plus the permanent 3 is 63; the temporary -2 stays in the modifier.
    EXPECT_EQ(std::pair(s.main_hand_skill, s.main_hand_skill_mod), std::pair(63, -2));
    EXPECT_EQ(std::pair(s.off_hand_skill, s.off_hand_skill_mod), std::pair(0, 0))
        << "no off-hand weapon: the unarmed line, whose value 0 is rank 0 whatever its bonus";
    EXPECT_EQ(std::pair(s.ranged_skill, s.ranged_skill_mod), std::pair(0, 0)) << "no ranged weapon";
    EXPECT_EQ(s.defense, 90);
    EXPECT_FALSE(s.off_hand_is_weapon);
    EXPECT_FALSE(s.has_wand);

    // A dagger in the off hand (a line not learned) and a wand.
    t.player.guid(inv_field(16), kDagger).guid(inv_field(17), kWand);
    t.update_player();
    const Events events = t.frame();
    s = stats();
    // The dagger's skill line is in none of the player's four slots, and a line that is not found
    // reads as 0 with no modifier.
    EXPECT_EQ(std::pair(s.off_hand_skill, s.off_hand_skill_mod), std::pair(0, 0));
    EXPECT_TRUE(s.off_hand_is_weapon);
    // Field 127 was never set, so the new weapon shows the default time. The speed event below
    // therefore comes from the weapon flag alone.
    EXPECT_EQ(s.off_hand_speed_ms, kDefaultAttackTimeMs);
    EXPECT_TRUE(s.has_wand);
    EXPECT_EQ(std::pair(s.ranged_skill, s.ranged_skill_mod), std::pair(30, 1));
    // Each statistics event has one cause: the off-hand weapon flag, the wand flag, and the ranged
    // skill going from 0 to 30. The off-hand skill could not have caused UNIT_ATTACK, as it
    // belongs to no group.
    EXPECT_EQ(CharWorld::names(events), (std::vector<std::string>{"UNIT_ATTACK_SPEED", "UNIT_RANGED_ATTACK_POWER",
                                                                  "UNIT_ATTACK", "UNIT_INVENTORY_CHANGED"}));
    EXPECT_EQ(t.eval("return HasWandEquipped() and 'wand' or 'none'"), "wand");

    // The chances are the player's own fields.
    t.player.set(1106, std::bit_cast<uint32_t>(5.5f)).set(1107, std::bit_cast<uint32_t>(6.0f));
    t.update_player();
    EXPECT_TRUE(t.frame().empty()) << "the chances belong to no group";
    // The record is stored even when no event fires. If it were kept only on an event, the script
    // would go on answering with the old chances.
    EXPECT_EQ(std::pair(stats().block_chance, stats().dodge_chance), std::pair(5.5f, 6.0f));
    EXPECT_EQ(t.eval("return GetDodgeChance()"), "6");
}

TEST(CharFeed, TheOffHandAttackTimeIsWatchedUnderAShieldButShownOnlyWithAWeapon) {
    CharWorld t;
    t.player.guid(inv_field(16), kShield);
    t.update_player();
    (void)t.frame();
    const auto speeds = [&] {
        // The second result can be nil, and joining nil to a string is an error in Lua, hence the
        // tostring.
        return t.eval("local main, off = UnitAttackSpeed('player') return main .. ',' .. tostring(off)");
    };

    // Only the time changes while the shield stays in place. The event still fires, although the
    // script is shown no off-hand speed.
    t.player.set(127, 1800);
    t.update_player();
    EXPECT_EQ(CharWorld::names(t.frame()), std::vector<std::string>{"UNIT_ATTACK_SPEED"});
    EXPECT_TRUE(t.frame().empty()) << "fired once";
    // A reference into the feed's state, used only before the next frame changes that state.
    const UnitCombatStats& s = *t.w.res<CharFeedState>()->last_stats;
    EXPECT_EQ(std::pair(s.off_hand_speed_ms, s.off_hand_is_weapon), std::pair(1800u, false));
    // The main-hand time is unset, so its default of 2000 ms is shown as 2 seconds.
    EXPECT_EQ(speeds(), "2,nil") << "a shield shows no off-hand speed";

    // The time stays at 1800 ms. The weapon flag turns true, which is enough for the speed event
    // and makes the script answer 1.8.
    t.player.guid(inv_field(16), kDagger);
    t.update_player();
    EXPECT_EQ(CharWorld::names(t.frame()), (std::vector<std::string>{"UNIT_ATTACK_SPEED", "UNIT_INVENTORY_CHANGED"}));
    EXPECT_EQ(speeds(), "2,1.8");
}

TEST(CharFeed, BankBagsAndMovesAnnounceTheirChanges) {
    CharWorld t;
    (void)t.frame();

    // A bag whose template is not cached yet goes into an empty bank-bag slot.
    t.player.guid(bank_bag_field(0), kBag);
    t.update_player();
    // The slot was empty before, so the bank event has no argument. In the next step the same bag
    // is already in place and the event carries the player.
    EXPECT_EQ(t.frame(), (Events{{"UNIT_INVENTORY_CHANGED", kPlayer}, {"PLAYERBANKSLOTS_CHANGED", {}}}));
    // Its template answer changes the view under the same bag.
    items::ItemInfo bag;
    bag.name = "Linen Bag";
    bag.class_ = 1;
    bag.inventory_type = 18;
    // Nothing in the player's fields changes here. The feed has to notice the template's arrival
    // too, or the bag would keep its unfinished view.
    t.w.res_mut<items::Items>()->insert_template(kBagEntry, bag);
    EXPECT_EQ(t.frame(), (Events{{"UNIT_INVENTORY_CHANGED", kPlayer}, {"PLAYERBANKSLOTS_CHANGED", kPlayer}}));

    // The sword moves from the main hand into the off hand: one inventory event.
    t.player.guid(inv_field(15), 0).guid(inv_field(16), kSword);
    t.update_player();
    const Events moved = t.frame();
    // Counted instead of compared as a list, because moving the weapon also changes skills and
    // flags and so may fire statistics events. Two changed slots still give one inventory event.
    EXPECT_EQ(std::ranges::count(CharWorld::names(moved), std::string("UNIT_INVENTORY_CHANGED")), 1);
    EXPECT_EQ(std::ranges::count(CharWorld::names(moved), std::string("PLAYERBANKSLOTS_CHANGED")), 0);
}

TEST(CharFeed, WeaponEnchantmentsAndTheFacingFollowEveryFrame) {
    CharWorld t;
    auto& vm = t.vm();
    ASSERT_TRUE(vm.run("CharacterModelFrame = CreateFrame('PlayerModel', 'CharacterModelFrame') "
                       "CharacterModelFrame:SetFacing(0.75)")
                    .has_value());
    // The sword's temporary enchantment (slot 1) with 42.5 s and 12 charges left.
    const auto now = t.w.res<ui_script::UiClock>()->at;
    // Adds the sword again under the same guid, now with the enchantment and its charges in the
    // item's fields. The end time is not a field; it goes into the Countdowns component below.
    add_item(t.w, kSword, item_fields(kSwordEntry).set(25, 99).set(27, 12));
    t.w.get_mut<items::Countdowns>(*t.w.res<qnet::GuidIndex>()->find(kSword))->enchants[1] = now + 42500ms;
    (void)t.frame();
    EXPECT_FLOAT_EQ(t.w.res<portrait::PaperDollBooth>()->facing, 0.75f);
    // The first three results belong to the main hand: present, milliseconds left, charges. The
    // off hand is empty, so the fourth is nil.
    EXPECT_EQ(t.eval("local a, b, c, d = GetWeaponEnchantInfo() return tostring(a) .. ',' .. b .. ',' .. c .. ',' .. tostring(d)"),
              "1,42500,12,nil");

    // With the gate closed the facing is still copied.
    ASSERT_TRUE(vm.run("CharacterModelFrame:SetFacing(1.5)").has_value());
    // No event fires, yet the facing below has moved from 0.75 to 1.5. The copy must therefore run
    // before or outside the check that skips an unchanged frame.
    EXPECT_TRUE(t.frame().empty());
    EXPECT_FLOAT_EQ(t.w.res<portrait::PaperDollBooth>()->facing, 1.5f);
}

}  // namespace
}  // namespace quarnel_app::ui_char
