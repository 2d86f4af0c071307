// The pet bar feed over a real script host: what each slot shows (reactions, commands, the attack
// of a possessed unit, toggles on the pet, spells, anything else), when the views are pushed and
// "PET_BAR_UPDATE" fired, the expiry, and the cooldown events.
#include "quarnel_app/interface/ui_pet/feed.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "quarnel_app/tests/interface/ui_pet/pet_world.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/model.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace quarnel_app::ui_pet {
namespace feed_test {
namespace {

using namespace testing;
using namespace std::chrono_literals;
using quarnel_ui::script::pet::PetActionView;
using Events = std::vector<std::string>;

const Events kCooldownEvents{"ACTIONBAR_UPDATE_COOLDOWN", "SPELL_UPDATE_COOLDOWN", "PET_BAR_UPDATE_COOLDOWN"};

// Both systems stay registered for the life of the fixture, because the feed compares each frame
// with the one before. A new registration per frame would push everything every time.
struct Feed : PetWorld {
    Registered feed{w, &bar::feed_pet_bar};
    Registered cooldowns{w, &bar::fire_pet_cooldown_events};

    // One frame of both systems; the events they fired.
    Events frame() {
        // The views are pushed before the cooldown events fire, so a script that answers an event
        // already finds the new cooldowns in the model.
        feed.run();
        cooldowns.run();
        return fired();
    }
    const quarnel_ui::script::pet::PetBarState& shown() { return host().model_mut()->pet_bar; }
    // Slots count from 1. at() throws when the list is empty or shorter, where plain indexing
    // would read past its end.
    const PetActionView& slot(size_t n) { return shown().actions.at(n - 1).view; }
    std::vector<bool> active() {
        std::vector<bool> out;
        for (const auto& a : shown().actions) out.push_back(a.view.is_active);
        return out;
    }
    // A new interpreter in place of the old one.
    void reload() {
        auto fresh = quarnel_ui::script::UiScript::create();
        ASSERT_TRUE(fresh.has_value());
        // The event tap is set on the interpreter itself, so the new one needs its own before its
        // events can be seen.
        fresh->set_event_tap(true);
        w.insert_non_send_resource(std::move(*fresh));
    }
};

TEST(PetBarFeed, AnnouncesWhatChangedAndStaysQuietOtherwise) {
    Feed f;
    EXPECT_EQ(f.frame(), Events{"PET_BAR_UPDATE"}) << "the first frame pushes everything";
    EXPECT_TRUE(f.shown().has_action_bar);
    EXPECT_TRUE(f.shown().actions_usable);
    EXPECT_TRUE(f.shown().can_rearrange);
    EXPECT_EQ(f.shown().actions.size(), kBarSlots);
    // Emptying the shown list leaves a mark: a push would fill it again, so an empty list after
    // the next frame proves that none took place. The cooldown test below uses the same trick the
    // other way round.
    f.host().model_mut()->pet_bar->actions.clear();
    EXPECT_EQ(f.frame(), Events{}) << "nothing changed";
    EXPECT_TRUE(f.shown().actions.empty()) << "and nothing was pushed";

    // Raising the generation is enough for an event, even if no slot differs. The mode change
    // after it is noticed with the generation left alone.
    ++f.bar().generation;  // an identical list
    EXPECT_EQ(f.frame(), Events{"PET_BAR_UPDATE"});
    f.bar().mode = 0x08000000;  // the actions disabled
    EXPECT_EQ(f.frame(), Events{"PET_BAR_UPDATE"});
    EXPECT_FALSE(f.shown().actions_usable);

    f.reload();
    // The cooldown revision changes along with the interpreter. The first count a new interpreter
    // sees is taken as its starting point, so just the bar event fires and no cooldown events.
    f.bar().pet_cooldowns.revision = 5;
    EXPECT_EQ(f.frame(), Events{"PET_BAR_UPDATE"}) << "a new interpreter: a full push, its first count silent";

    f.bar().clear();
    quarnel_fixtures::DebugLines lines;
    EXPECT_EQ(f.frame(), Events{"PET_BAR_UPDATE"}) << "the pet is gone";
    EXPECT_FALSE(f.shown().has_action_bar);
    EXPECT_TRUE(f.shown().actions.empty());
    EXPECT_EQ(quarnel_fixtures::log_lines_with("ui_pet: bar hidden (0 occupied slot(s), disabled, possessed)"), 1u);
}

// Low byte 2, 1 or 0 lights slot 8, 9 or 10. Command byte 1 lights follow in slot 2, and 2 lights
// attack in slot 1. So 0x201 lights slots 1 and 9. The disabled bit shows passive whatever the low
// byte says, and a set flag byte keeps follow dark.
TEST(PetBarFeed, ReactionAndCommandSlotsFollowTheModeWord) {
    struct Case {
        uint32_t mode;
        std::vector<bool> active;  // slots 1 to 10: attack, follow, wait-less spells..., aggressive, defensive, passive
    };
    const Case cases[] = {
        {0x00000002, {false, false, false, false, false, false, false, true, false, false}},
        {0x08000002, {false, false, false, false, false, false, false, false, false, true}},  // disabled: passive
        {0x00000100, {false, true, false, false, false, false, false, false, false, true}},
        {0x00010100, {false, false, false, false, false, false, false, false, false, true}},  // a flag byte set
        {0x00000201, {true, false, false, false, false, false, false, false, true, false}},
    };
    for (const Case& c : cases) {
        Feed f;
        f.bar().mode = c.mode;
        f.frame();
        EXPECT_EQ(f.active(), c.active) << std::hex << c.mode;
    }
}

TEST(PetBarFeed, APossessedUnitsAttackShowsActiveAfterTheOrder) {
    Feed f;
    // For a possessed unit the attack slot follows attack_active, not just the command byte. The
    // flag must stay off the follow slot beside it.
    f.possess();
    f.bar().attack_active = true;
    f.frame();
    EXPECT_FALSE(f.shown().can_rearrange) << "a possessed unit's bar is not edited";
    EXPECT_TRUE(f.slot(1).is_active);
    EXPECT_TRUE(f.slot(1).attack_active);
    EXPECT_FALSE(f.slot(2).attack_active);
    // Asks through the script function as well, which proves that the index it is given counts
    // from 1. An evaluation error gives "?" and fails the comparison.
    EXPECT_EQ(f.host().eval_string("return tostring(IsPetAttackActive(1))").value_or("?"), "true");
    EXPECT_EQ(f.host().eval_string("return tostring(IsPetAttackActive(2))").value_or("?"), "false");
}

TEST(PetBarFeed, AToggleOnThePetShowsItsActiveIconOnlyWithItsFirstFlagBit) {
    struct Case {
        uint8_t flags;
        const char* texture;
    };
    // Two conditions have to hold. 0x8 is on the pet but lacks bit 0, and 0x1 has bit 0 but does
    // not count as an aura, so both keep the ordinary icon.
    const Case cases[] = {{0x9, "Interface\\Icons\\Prowl_On"},
                          {0x8, "Interface\\Icons\\Pet_24450"},
                          {0x1, "Interface\\Icons\\Pet_24450"}};  // not reported as an aura at all
    for (const Case& c : cases) {
        Feed f;
        f.pet_aura(kProwl, c.flags);
        f.frame();
        EXPECT_EQ(f.slot(4).texture, std::optional<std::string>(c.texture)) << int(c.flags);
        // A toggle that is on changes its icon and nothing else. The active mark stays off in all
        // three cases.
        EXPECT_FALSE(f.slot(4).is_active);
    }
}

TEST(PetBarFeed, SlotViewsByKind) {
    PetBar bar;
    const auto spells = pet_spells();
    const auto* bite = spells.get(kBite);
    const auto* avoid = spells.get(kAvoid);
    const quarnel_ui::script::action::Cooldown cd{1000, 1500, true};

    // slot_view is called directly, without a world: the spell record and the cooldown are handed
    // in. The two top bits of 0xC1 give autocast allowed and enabled, and the rest of that byte,
    // 0x01, marks a spell.
    const PetActionView spell = bar::slot_view(0xC1000000u | kBite, bar, bite, cd, false, false);
    EXPECT_EQ(spell.name, std::optional<std::string>("Bite"));
    EXPECT_EQ(spell.subtext, std::optional<std::string>("Rank 1"));
    EXPECT_EQ(spell.spell, std::optional<uint32_t>(kBite));
    EXPECT_EQ(spell.cooldown, cd);
    EXPECT_TRUE(spell.autocast_allowed && spell.autocast_enabled);
    EXPECT_FALSE(spell.is_token || spell.passive);
    EXPECT_TRUE(bar::slot_view(0x01000000u | kAvoid, bar, avoid, std::nullopt, false, false).passive);

    const PetActionView follow = bar::slot_view(kOrderFollow, bar, nullptr, cd, false, false);
    // An order's name and texture are names the interface looks up, which is_token marks. A spell
    // gives its text as it is.
    EXPECT_EQ(follow.name, std::optional<std::string>("PET_ACTION_FOLLOW"));
    EXPECT_EQ(follow.texture, std::optional<std::string>("PET_FOLLOW_TEXTURE"));
    EXPECT_TRUE(follow.is_token);
    EXPECT_FALSE(follow.cooldown) << "orders have no cooldown";

    // Empty views keep only the word.
    for (const uint32_t word : {0u, 0x07000005u, 0x06000003u, 0x01000000u | 999u, 0x01000000u | kBite}) {
        // No word, an unknown order, an unknown reaction, or a spell without its record: none of
        // them may let the cooldown or the two true flags through. The whole view is compared, so
        // any extra field would show.
        PetActionView empty;
        empty.action = word;
        EXPECT_EQ(bar::slot_view(word, bar, nullptr, cd, true, true), empty) << std::hex << word;
    }
}

TEST(PetBarFeed, ACooldownStartPushesTheViewsWithoutTheBarEventAndFiresTheCooldownEvents) {
    Feed f;
    EXPECT_EQ(f.frame(), Events{"PET_BAR_UPDATE"});
    f.host().model_mut()->pet_bar->actions.clear();
    // The cooldown is started on the bar directly, with mode and generation untouched. The views
    // have to be pushed again to carry it, yet the bar itself has not changed, so "PET_BAR_UPDATE"
    // stays out.
    f.bar().pet_cooldowns.start_gcd(kBite, *pet_spells().get(kBite), std::chrono::steady_clock::now(), nullptr);
    EXPECT_EQ(f.frame(), kCooldownEvents);
    ASSERT_EQ(f.shown().actions.size(), kBarSlots) << "the views were pushed again";
    ASSERT_TRUE(f.slot(3).cooldown);
    EXPECT_EQ(f.slot(3).cooldown->duration_ms, 1500u);
    EXPECT_TRUE(f.slot(3).cooldown->enabled);
    EXPECT_EQ(f.frame(), Events{});
}

TEST(PetBarFeed, ATemporaryPetsEndStandsOnTheInterfaceClock) {
    Feed f;
    const auto at = f.w.res<ui_script::UiClock>()->at;
    f.bar().expires_at = at + 30s;
    f.frame();
    ASSERT_TRUE(f.shown().expiry);
    // The interface clock stands at 100 seconds in this world, so an end 30 seconds later reads
    // 130.
    EXPECT_NEAR(*f.shown().expiry, 130.0, 1e-6);
    // Taking the end away must clear the shown expiry in the next frame, or the interface would go
    // on counting down.
    f.bar().expires_at.reset();
    f.frame();
    EXPECT_FALSE(f.shown().expiry);
}

}  // namespace
}  // namespace feed_test
}  // namespace quarnel_app::ui_pet
