// Whether the player may use an item: the requirement tests in their order, and the answers while
// the template or the player's data is unknown.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/item_stats/item_stats.hpp"
#include "quarnel_ui/script/item_stats/state.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/spellbook/state.hpp"

#include "item_stats_fixture.hpp"

namespace quarnel_ui::script::testing {
namespace {

using item_stats::ItemTemplateView;
using item_stats::PlayerReqState;

// A level-60 warrior (class 1) of race 2 who may use one-handed axes (subclass 0 of class 2) only,
// with 150 in skill 164 and friendly (4) with faction 72.
PlayerReqState warrior() {
    PlayerReqState player;
    // A level above 0 is what makes the player known. With level 0 the requirements are not
    // applied, as the last test shows.
    player.level = 60;
    player.klass = 1;
    player.race = 2;
    player.honor_rank = 5;
    // Maps an item class to a mask of subclasses; bit 0 allows subclass 0 only.
    player.proficiencies = {{2, 0b1}};
    player.skills = {{164, 150}};
    player.reputations = {{72, 4}};
    return player;
}

// An axe every class and race may use, without requirements.
ItemTemplateView axe() {
    ItemTemplateView view = item_template("Axe");
    view.klass = 2;
    view.subclass = 0;
    // All bits are set, so the class and race tests pass for the warrior until a case narrows a
    // mask.
    view.allowable_class = 0xFFFFFFFF;
    view.allowable_race = 0xFFFFFFFF;
    return view;
}

TEST(ItemUsable, EachRequirementDecides) {
    // Class and race n use bit n - 1, so class 1 needs 0b1 and race 2 needs 0b10. An item class
    // without a proficiency entry is not restricted at all. An unknown skill refuses even at rank
    // 0, whereas an unknown faction with rank 0 passes. A required city rank refuses whatever the
    // player's state.
    struct Case {
        const char* what;
        // Edits a fresh axe that has no requirements, so the outcome rests on the fields named in
        // the case.
        std::function<void(ItemTemplateView&)> change;
        bool usable;
    } cases[] = {
        {"no requirement", [](ItemTemplateView&) {}, true},
        {"level 60", [](ItemTemplateView& v) { v.required_level = 60; }, true},
        {"level 61", [](ItemTemplateView& v) { v.required_level = 61; }, false},
        {"other class only", [](ItemTemplateView& v) { v.allowable_class = 0b10; }, false},
        {"own class only", [](ItemTemplateView& v) { v.allowable_class = 0b1; }, true},
        {"other race only", [](ItemTemplateView& v) { v.allowable_race = 0b1; }, false},
        {"own race only", [](ItemTemplateView& v) { v.allowable_race = 0b10; }, true},
        {"subclass without proficiency", [](ItemTemplateView& v) { v.subclass = 1; }, false},
        {"subclass 32 wraps to 0", [](ItemTemplateView& v) { v.subclass = 32; }, true},
        {"class without a proficiency entry", [](ItemTemplateView& v) { v.klass = 4; v.subclass = 7; }, true},
        {"skill reached", [](ItemTemplateView& v) { v.required_skill = 164; v.required_skill_rank = 150; }, true},
        {"skill too low", [](ItemTemplateView& v) { v.required_skill = 164; v.required_skill_rank = 151; }, false},
        {"skill unknown", [](ItemTemplateView& v) { v.required_skill = 165; }, false},
        {"spell in the book", [](ItemTemplateView& v) { v.required_spell = 2575; }, true},
        {"spell not in the book", [](ItemTemplateView& v) { v.required_spell = 2576; }, false},
        {"honour rank reached", [](ItemTemplateView& v) { v.required_honor_rank = 5; }, true},
        {"honour rank too high", [](ItemTemplateView& v) { v.required_honor_rank = 6; }, false},
        {"any city rank", [](ItemTemplateView& v) { v.required_city_rank = 1; }, false},
        {"standing reached", [](ItemTemplateView& v) { v.required_rep_faction = 72; v.required_rep_rank = 4; }, true},
        {"standing too low", [](ItemTemplateView& v) { v.required_rep_faction = 72; v.required_rep_rank = 5; }, false},
        {"unknown faction", [](ItemTemplateView& v) { v.required_rep_faction = 73; v.required_rep_rank = 1; }, false},
        {"unknown faction, rank 0", [](ItemTemplateView& v) { v.required_rep_faction = 73; }, true},
    };
    ItemHost fixture;
    fixture.host.set_player_req_state(warrior());
    // This one entry decides the two spell cases: 2575 is known and 2576 is not.
    fixture.host.model_mut()->spellbook->slots = {{"Mining", 2575}};
    for (const Case& c : cases) {
        ItemTemplateView view = axe();
        c.change(view);
        // The same id is stored again in each round, and the whole template is replaced, so no
        // requirement carries over.
        fixture.host.set_item_template(10, view);
        // The model handle is a temporary that lives until the end of this expression, so the raw
        // pointer is used only inside the call.
        EXPECT_EQ(item_stats::item_usable_by_id(fixture.host.model_mut().get(), 10), c.usable) << c.what;
    }
}

TEST(ItemUsable, ClassAndRaceBitsWrapAndZeroIsNever) {
    ItemHost fixture;
    ItemTemplateView view = axe();
    // The bit is (class - 1) modulo 32: class 33 gives 32 and wraps to 0, class 257 gives 256 and
    // wraps to 0 as well, and class 2 gives bit 1, which is not set.
    view.allowable_class = 0b1;  // bit 0: class 1, and class 33 (32 wraps to 0)
    fixture.host.set_item_template(10, view);
    for (const auto& [klass, usable] : std::vector<std::pair<uint32_t, bool>>{{1, true}, {33, true}, {2, false},
                                                                              {257, true}, {0, false}}) {
        PlayerReqState player = warrior();
        player.klass = klass;
        fixture.host.set_player_req_state(player);
        EXPECT_EQ(item_stats::item_usable_by_id(fixture.host.model_mut().get(), 10), usable) << klass;
    }
    PlayerReqState raceless = warrior();
    // The axe allows every race bit and the class is still 1, so only race 0 itself can cause the
    // refusal. It is turned down outright and not wrapped to bit 31.
    raceless.race = 0;
    fixture.host.set_player_req_state(raceless);
    EXPECT_FALSE(item_stats::item_usable_by_id(fixture.host.model_mut().get(), 10));
}

TEST(ItemUsable, UnknownTemplatesAndAnUnknownPlayerAreUsable) {
    ItemHost fixture;
    ItemTemplateView view = axe();
    view.required_city_rank = 1;  // never usable once the player is known
    fixture.host.set_item_template(10, view);
    // No player state has been set on this host, so even a requirement that nobody can meet does
    // not refuse.
    EXPECT_TRUE(item_stats::item_usable_by_id(fixture.host.model_mut().get(), 10));  // level 0
    fixture.host.set_player_req_state(warrior());
    // The template is the same as before; only the player became known, and that alone turns the
    // answer.
    EXPECT_FALSE(item_stats::item_usable_by_id(fixture.host.model_mut().get(), 10));
    // With the player known, an id without a template and the id 0 still count as usable.
    EXPECT_TRUE(item_stats::item_usable_by_id(fixture.host.model_mut().get(), 11));
    EXPECT_TRUE(item_stats::item_usable_by_id(fixture.host.model_mut().get(), 0));
    // Looking up 11 found no template, yet it leaves no ask, unlike GetItemInfo, which queues the
    // id it misses.
    EXPECT_TRUE(fixture.host.take_item_stat_asks().empty());  // the test asks for nothing
}

}  // namespace
}  // namespace quarnel_ui::script::testing
