// The spell tooltip feed's answers: which ids get a view in a frame (asks, new subjects, known
// spells, the trainer's lists, talent ranks), that a held view is not sent again, and that a new
// interpreter is fed everything again.
#include "quarnel_app/interface/ui_tooltip/spell_feed.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "quarnel_app/tests/interface/ui_tooltip/spell_world.hpp"
#include "quarnel_app/game/ui_action/player_actions.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/interface/ui_spellbook/talents.hpp"
#include "quarnel_app/game/ui_trainer/trainer.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/tooltip_spell/spell.hpp"
#include "tests/fixtures/record_builder.hpp"

namespace quarnel_app::ui_tooltip {
namespace {

using namespace spell_world;
using namespace spell_feed;
using quarnel_fixtures::RecordBuilder;
using Ids = std::vector<uint32_t>;

// Adds one spell per id, named after it ("Spell 3" for id 3), so an id outside the list, such as
// 424242, has no record at all. The player is spawned only after the spells are in.
struct FeedWorld : SpellWorld {
    explicit FeedWorld(std::initializer_list<uint32_t> ids = {1, 2, 3, 4, 5, 101, 201}) {
        for (const uint32_t id : ids) {
            SpellDisplay s;
            s.id = id;
            s.name = fmt::format("Spell {}", id);
            // The field is unsigned, so -1 is stored as 0xFFFFFFFF, the value of a spell that asks
            // for no equipped item. Left at another value, the spell could gain a requirement.
            s.equipped_item_class = uint32_t(-1);
            add_spell(std::move(s));
        }
        show_player();
    }
};

TEST(SpellTooltipFeed, HeldViewsAreNotSentAgainButAskedOnesAre) {
    FeedWorld f;
    f.port.subject_ids[0] = {3, 1, 2};
    // Id 2 is also among the subjects, so it reaches the feed from two sources in the same frame
    // and must still be built once.
    f.port.asks[0] = {2};
    f.feed();
    // take_sent clears the record as it reads it, so the expectations further down see just the
    // ids sent after this point.
    EXPECT_EQ(f.port.take_sent(false), (Ids{1, 2, 3})) << "sorted, an id asked and listed built once";
    for (int frame = 0; frame < 3; ++frame) f.feed();
    EXPECT_TRUE(f.port.take_sent(false).empty()) << "listed subjects with a view are left alone";
    f.port.asks[0] = {3, 424242};
    f.feed();
    EXPECT_EQ(f.port.take_sent(false), Ids{3}) << "an ask is answered even with a view held; an unknown id never";
    // Taking the asks swaps the whole queue for an empty one, so 424242 goes with it and is not
    // tried again on the next frame.
    EXPECT_TRUE(f.port.asks[0].empty());
    f.port.subject_ids[0].push_back(4);
    f.feed();
    EXPECT_EQ(f.port.take_sent(false), Ids{4}) << "a new subject";
}

TEST(SpellTooltipFeed, KnownSpellsTrainerListsAndTalentRanksAreSubjects) {
    FeedWorld f;
    ui_action::PlayerActions actions;
    actions.known_spells = {5, 1};
    f.w.insert_resource(std::move(actions));
    // The first list belongs to the player's book and the second to the pet's; 201 must therefore
    // show up under the pet flag.
    f.w.insert_resource(ui_trainer::TrainerTooltipSubjects{{2}, {201}});
    // A mage tab (class 8, race 1) with one talent of one rank, and a warrior tab left out.
    RecordBuilder tabs(15), talents(21);
    // Column 0 is the tab's id, 11 its race mask and 12 its class mask. Masks count from bit 0, so
    // class 8 is bit 7 and race 1 is bit 0.
    tabs.row({{0, RecordBuilder::u(61)}, {11, RecordBuilder::u(0x1)}, {12, RecordBuilder::u(1u << 7)}});
    tabs.row({{0, RecordBuilder::u(161)}, {11, RecordBuilder::u(0x1)}, {12, RecordBuilder::u(0x1)}});
    // Column 1 names the tab the talent sits in and column 4 the spell of its first rank, here
    // 101.
    talents.row({{0, RecordBuilder::u(1)}, {1, RecordBuilder::u(61)}, {4, RecordBuilder::u(101)}});
    // Spell 3 does exist in this world, so its absence from the result shows that the tab was
    // filtered out, not that the spell was unknown.
    talents.row({{0, RecordBuilder::u(2)}, {1, RecordBuilder::u(161)}, {4, RecordBuilder::u(3)}});
    f.w.insert_resource(
        ui_spellbook::Talents{quarnel_formats::talents::TalentCatalog::from_tables(tabs.build(), talents.build())});
    // The race is in the lowest byte of the field and the class in the next one: 1 | 8 << 8 is
    // 0x0801.
    f.set_player(36, 1 | (8u << 8));  // race 1, class 8
    f.feed();
    EXPECT_EQ(f.port.take_sent(false), (Ids{1, 2, 5, 101}));
    EXPECT_EQ(f.port.take_sent(true), Ids{201}) << "the trainer's second list is the pet's";
}

TEST(SpellTooltipFeed, ANewInterpreterIsFedEverySubjectAgain) {
    FeedWorld f;
    f.port.subject_ids[0] = {1, 2};
    f.port.subject_ids[1] = {3};
    f.feed();
    f.port.take_sent(false), f.port.take_sent(true);
    // The session is unchanged, so this run sends nothing; it sets the baseline for the changed
    // session number below.
    f.feed();
    EXPECT_TRUE(f.port.take_sent(false).empty());
    // The feed's own state lives on in the system's local storage between runs. The new number
    // alone has to make it forget which views the interpreter holds, in both books.
    f.port.session_number = 2;
    f.feed();
    EXPECT_EQ(f.port.take_sent(false), (Ids{1, 2}));
    EXPECT_EQ(f.port.take_sent(true), Ids{3});
}

TEST(SpellTooltipFeed, WithoutTheSpellTableNothingIsTakenOrSent) {
    FeedWorld f;
    f.w.remove_resource<ui_action::Spells>();
    f.port.asks[0] = {1};
    f.port.subject_ids[0] = {2};
    f.feed();
    EXPECT_TRUE(f.port.take_sent(false).empty());
    // The port empties its queue whenever the asks are taken, so a queue that is still full proves
    // the feed stopped before taking them. They can then be answered once the table is there.
    EXPECT_EQ(f.port.asks[0], Ids{1}) << "the asks stay queued";
}

TEST(SpellTooltipFeed, PetBookWithoutAPetIsStillBuilt) {
    FeedWorld f;
    f.port.subject_ids[1] = {1};
    f.feed();
    EXPECT_EQ(f.port.take_sent(true), Ids{1});
    EXPECT_EQ(f.port.held[1].at(1).name, "Spell 1");
}

// Runs the registered system against a real script host instead of the recording port, so the view
// is read back from the Lua state.
TEST(SpellTooltipFeed, TheSystemAnswersTheInstalledScriptHost) {
    FeedWorld f;
    auto host = quarnel_ui::script::UiScript::create();
    ASSERT_TRUE(host.has_value());
    // The range format is the one string this test defines, and the range is the one formatted
    // line it checks.
    ASSERT_TRUE(host->run("SPELL_RANGE = \"%s yd range\"").has_value());
    ui_script::install_vm(f.w, std::move(*host));
    // Starts from a copy of the spell already added, so the name stays "Spell 1" when the changed
    // record is added again under the same id.
    auto s = f.displays.get(1) ? *f.displays.get(1) : SpellDisplay{};
    f.spells().ranges.insert(2, {0, 30, 0});
    s.range_id = 2;
    f.add_spell(s);
    ui_action::PlayerActions actions;
    actions.known_spells = {1};
    f.w.insert_resource(std::move(actions));
    const engine::SystemId system = f.w.register_system("feed_spell_tooltips", &spell_feed::feed_spell_tooltips);
    ASSERT_TRUE(f.w.run_system(system));
    auto* vm = ui_script::installed_vm(f.w);
    ASSERT_NE(vm, nullptr);
    const auto view = quarnel_ui::script::tooltip_spell::spell_view_of(vm->lua(), 1, false);
    ASSERT_TRUE(view.has_value());
    EXPECT_EQ(view->name, "Spell 1");
    EXPECT_EQ(view->range, "30 yd range");
    EXPECT_TRUE(vm->take_spell_tooltip_asks().empty());
}

}  // namespace
}  // namespace quarnel_app::ui_tooltip
