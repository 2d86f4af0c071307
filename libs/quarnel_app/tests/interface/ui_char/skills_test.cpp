// The skill panel's systems over a real script host: which skill slots become rows and what they
// carry, the chat lines of skill-ups and skills gained with their silenced rules, and abandoning.
#include "quarnel_app/interface/ui_char/skills.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/core/channel.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/tests/interface/ui_items/feed_world.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/game/ui_spellbook/skill_lines.hpp"
#include "quarnel_formats/skill_lines.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/types.hpp"
#include "tests/fixtures/dbc_writer.hpp"
#include "tests/fixtures/installation/spell_tables.hpp"
#include "tests/fixtures/memory_chain.hpp"
#include "tests/fixtures/table_rows.hpp"

namespace quarnel_app::ui_char {
namespace skills_test {
namespace {

namespace qnet = ::quarnel_app::net;
using ui_items::feed_world::Fields;
using quarnel_fixtures::DbcWriter;
using quarnel_fixtures::loc;
using quarnel_fixtures::sparse_row;

// No entity is ever spawned for kAlt; it serves only to switch SelfGuid to another character.
constexpr uint64_t kMe = 0x10, kAlt = 0x11;
// The lines and their rule flags (every race and class): Swords plain; Axes abandonable by orcs;
// Cooking listed at value 0 from level 10; Riding listed at value 0 at any level; a hidden line; a
// single-rank line (silenced); a line without category; a line without a rule.
constexpr uint32_t kSwords = 43, kAxes = 44, kCooking = 185, kRiding = 762, kHidden = 500, kMono = 501,
                   kNoCategory = 502, kNoRule = 503;
// Category 77, used by the line "Lost", is deliberately neither of these, so it finds no row in
// the category table.
constexpr uint32_t kWeapons = 6, kSecondary = 9;

// Writes the skill tables in memory and runs them through the real loader, so the tests also
// depend on the column positions used here. A failed load is reported and yields an empty catalog,
// which lets the caller go on to fail on its own expectations.
quarnel_formats::skill_lines::SkillLineCatalog catalog() {
    // The width counts columns, not arguments: loc() fills nine of them, so a row is 1 + 1 + 1 + 9
    // + 9 + 1 = 22. The category rows add up the same way, 1 + 9 + 1 = 11.
    DbcWriter lines(22);
    const auto line = [&](uint32_t id, uint32_t category, const char* name) {
        lines.row({id, category, 0u, loc(name), loc(fmt::format("About {}.", name)), 0u});
    };
    line(kSwords, kWeapons, "Swords");
    line(kAxes, kWeapons, "Axes");
    line(kCooking, kSecondary, "Cooking");
    line(kRiding, kSecondary, "Riding");
    line(kHidden, kSecondary, "Hidden");
    line(kMono, kSecondary, "Mono");
    line(kNoCategory, 77, "Lost");
    line(kNoRule, kSecondary, "Ruleless");
    // Stays without rows; the table is still put in the chain beside the others for the loader.
    DbcWriter abilities(15);
    DbcWriter categories(11);
    // The last column is the category's order, which a row later carries as category_order (2 for
    // weapons).
    categories.row({kWeapons, loc("Weapon Skills"), 2u});
    categories.row({kSecondary, loc("Secondary Skills"), 5u});
    DbcWriter rules(8);
    uint32_t row = 0;
    // Columns left out of a sparse row are not set here, among them column 3. A race mask of 0
    // means every race, and the running row number keeps the ids in column 0 unique.
    const auto rule = [&](uint32_t id, uint32_t flags, uint32_t level, uint32_t races = 0, uint32_t cost = 0) {
        rules.row(sparse_row(8, {{0, ++row}, {1, id}, {2, races}, {4, flags}, {5, level}, {7, cost}}));
    };
    rule(kSwords, 0, 1);
    // The race mask has bit (race - 1), so 1 << 1 is race 2. That race also matches the open rule
    // below, yet the tests expect level 10 and cost 2 from this one, so the narrower rule has to
    // win.
    rule(kAxes, 0x20, 10, 1u << 1, 2);
    rule(kAxes, 0, 1);
    rule(kCooking, 0x4, 10);
    // Level 20 lies above both levels tested in SkillRows, which shows that this flag lists the
    // line at value 0 without looking at the level.
    rule(kRiding, 0x1, 20);
    rule(kHidden, 0x3, 1);
    rule(kMono, 0x400, 1);
    rule(kNoCategory, 0, 1);
    // The spell tables the catalog reads beside its own.
    std::vector<quarnel_fixtures::NamedBytes> files;
    // The loop keeps the returned temporary alive until it ends, so its elements can be moved out.
    for (auto& f : quarnel_fixtures::installation::spell_tables()) files.emplace_back(std::move(f));
    files.emplace_back("DBFilesClient\\SkillLine.dbc", lines.bytes());
    files.emplace_back("DBFilesClient\\SkillLineAbility.dbc", abilities.bytes());
    files.emplace_back("DBFilesClient\\SkillLineCategory.dbc", categories.bytes());
    files.emplace_back("DBFilesClient\\SkillRaceClassInfo.dbc", rules.bytes());
    quarnel_fixtures::MemoryChain chain(std::move(files));
    auto loaded = quarnel_formats::skill_lines::load_skill_line_catalog(chain.chain());
    // An ASSERT cannot be used in a function that returns a value, hence the expectation here and
    // the fallback below.
    EXPECT_TRUE(loaded.has_value()) << (loaded ? "" : loaded.error().to_string());
    return loaded ? std::move(*loaded) : quarnel_formats::skill_lines::SkillLineCatalog{};
}

// One skill slot: its line with the step in the high half, value | maximum << 16, temporary |
// permanent bonus << 16.
struct Slot {
    uint32_t line;
    uint16_t value;
    uint16_t max = 300;
    int16_t temp = 0;
    int16_t perm = 0;
    uint16_t step = 0;
};

// Builds the player's fields: race in the low byte of field 36 with class 1 in the next byte, and
// three fields per skill slot from 718 on. The second slot, for example, takes 721, 722 and 723.
Fields player(uint32_t race, uint32_t level, const std::vector<Slot>& slots) {
    Fields f = Fields{}.guid(0, kMe).set(2, 0x19).set(34, level).set(36, race | (1u << 8));
    for (size_t i = 0; i < slots.size(); ++i) {
        const Slot& s = slots[i];
        f.set(uint16_t(718 + 3 * i), s.line | (uint32_t(s.step) << 16));
        f.set(uint16_t(719 + 3 * i), s.value | (uint32_t(s.max) << 16));
        // The bonuses go through uint16_t first because a negative one would otherwise be
        // sign-extended over the other half. With -5 and 3 the field is 0x0003FFFB; without the
        // inner cast the 3 would be lost in 0xFFFFFFFB.
        f.set(uint16_t(720 + 3 * i), uint32_t(uint16_t(s.temp)) | (uint32_t(uint16_t(s.perm)) << 16));
    }
    return f;
}

// Keeps the order of the rows, so comparing the ids checks the order as well as the choice.
std::vector<uint32_t> row_ids(const SkillsState& state) {
    std::vector<uint32_t> ids;
    for (const auto& r : state.skills) ids.push_back(r.skill_line_id);
    return ids;
}

TEST(SkillRows, TheRulesPickTheSlotsThatAreListed) {
    const auto lines = catalog();
    const std::vector<Slot> slots = {{kSwords, 40}, {kCooking, 0}, {kRiding, 0},      {kHidden, 75},
                                     {kMono, 1},    {kNoCategory, 5}, {kNoRule, 5}, {0, 9}};
    struct Case {
        const char* what;
        uint32_t level;
        std::vector<uint32_t> listed;
    };
    const std::vector<Case> cases = {
        {"a level-9 player does not see Cooking at 0", 9, {kSwords, kRiding, kMono}},
        {"from level 10 it is listed", 10, {kSwords, kCooking, kRiding, kMono}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(row_ids(skill_rows(player(1, c.level, slots).build(), lines)), c.listed) << c.what;
}

TEST(SkillRows, ARowCarriesTheSlotTheLineAndTheRule) {
    const auto lines = catalog();
    // The temporary bonus -5 must arrive as modifier and the permanent 3 as rank_bonus. The
    // trailing 1 is the step, without which the Axes could not be abandoned.
    const std::vector<Slot> slots = {{kAxes, 10, 300, -5, 3, 1}, {kMono, 1, 1}};
    const SkillsState orc = skill_rows(player(2, 12, slots).build(), lines);
    ASSERT_EQ(orc.skills.size(), 2u);
    const auto& axes = orc.skills[0];
    EXPECT_EQ(axes.name, "Axes");
    EXPECT_EQ(axes.category_name, "Weapon Skills");
    EXPECT_EQ(axes.description, "About Axes.");
    EXPECT_EQ(std::tuple(axes.rank, axes.max_rank, axes.modifier, axes.rank_bonus), std::tuple(10u, 300u, -5, 3));
    EXPECT_EQ(std::tuple(axes.min_level, axes.cost_type, axes.category_id, axes.category_order),
              std::tuple(10u, 2u, kWeapons, 2u));
    EXPECT_TRUE(axes.abandonable);
    EXPECT_FALSE(axes.single_rank);
    EXPECT_TRUE(orc.skills[1].single_rank);
    EXPECT_FALSE(orc.skills[1].abandonable);
    // A human has the plain rule; an orc whose slot has no step cannot abandon either.
    EXPECT_FALSE(skill_rows(player(1, 12, slots).build(), lines).skills[0].abandonable);
    // The same race and rule as above, but the slot's step keeps its default of 0.
    EXPECT_FALSE(skill_rows(player(2, 12, {{kAxes, 10}}).build(), lines).skills[0].abandonable);
}

// A world with one player and a script host. The three systems are registered but run only when a
// test asks, so each test decides their order.
struct SkillWorld {
    engine::World w;
    engine::Entity me;
    engine::SystemId feed, watch, drain;
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();

    SkillWorld() {
        w.insert_resource(ui_spellbook::SkillLines{catalog()});
        w.insert_resource(qnet::SelfGuid{kMe});
        w.insert_resource(qnet::NetCommands{channel.first});
        w.init_resource<ui_chat::feed::ChatLog>();
        // The player starts with no skill slots at all, which the first watch pass in SkillUps
        // relies on.
        me = w.spawn(qnet::Guid{kMe}, qnet::SelfPlayer{}, qnet::ObjectStore{player(1, 20, {}).build()},
                     engine::GlobalTransform{});
        feed = w.register_system("feed_skills", &feed_skills);
        watch = w.register_system("watch_skill_ups", &watch_skill_ups);
        drain = w.register_system("drain_skill_abandons", &drain_skill_abandons);
        install();
    }
    // Also called by tests to imitate a reload: the new host replaces the old one and starts with
    // nothing but these two strings. It is a function of its own because ASSERT cannot be used in
    // a constructor.
    void install() {
        auto vm = quarnel_ui::script::UiScript::create();
        ASSERT_TRUE(vm.has_value());
        // ups() reads the fired events from this tap, so each new host needs it switched on.
        vm->set_event_tap(true);
        ASSERT_TRUE(vm->run("ERR_SKILL_UP_SI = 'Your skill in %s has increased to %d.' "
                            "ERR_SKILL_GAINED_S = 'You have gained the %s skill.'")
                        .has_value());
        ui_script::install_vm(w, std::move(*vm));
    }
    // Looked up on every call, since install() replaces the host; do not keep the reference across
    // it.
    quarnel_ui::script::UiScript& vm() { return *ui_script::installed_vm(w); }
    // Replaces all the fields, so a skill left out of the list is a skill the player no longer
    // has.
    void set(const std::vector<Slot>& slots) { w.get_mut<qnet::ObjectStore>(me)->fields = player(1, 20, slots).build(); }
    // A script error comes back as text, so it shows up in the failed comparison.
    std::string eval(std::string_view expression) {
        auto text = vm().eval_string(expression);
        return text ? *text : "error: " + text.error().message;
    }
    // One watch pass: the chat lines it queued and the number of "SKILL_LINES_CHANGED" it fired.
    std::pair<std::vector<std::string>, int> ups() {
        EXPECT_TRUE(w.run_system(watch));
        std::vector<std::string> lines;
        // Taking the queue and leaving an empty one limits each pass to its own lines.
        for (const auto& p : std::exchange(w.res_mut<ui_chat::feed::ChatLog>()->pending, {}))
            if (const auto* e = std::get_if<ui_chat::feed::pending::Event>(&p)) {
                EXPECT_EQ(e->event.kind, ui_chat::event::ChatEventKind::Skill);
                lines.push_back(e->event.text);
            }
        int fired = 0;
        for (const auto& [name, args] : vm().take_tapped_events()) fired += name == "SKILL_LINES_CHANGED";
        return {lines, fired};
    }
};

using Lines = std::vector<std::string>;

TEST(SkillUps, RaisesAndGainsAreAnnouncedUnlessTheRuleSilencesThem) {
    SkillWorld t;
    EXPECT_EQ(t.ups(), std::pair(Lines{}, 0)) << "no skills yet: nothing stored";
    t.set({{kSwords, 74}, {kMono, 1}});
    EXPECT_EQ(t.ups(), std::pair(Lines{}, 1)) << "the first values are no skill-ups";

    struct Step {
        const char* what;
        std::vector<Slot> slots;
        Lines lines;
        int fired;
    };
    const std::vector<Step> steps = {
        {"Swords 74 to 75", {{kSwords, 75}, {kMono, 1}}, {"Your skill in Swords has increased to 75."}, 1},
        {"the single-rank line is silenced", {{kSwords, 75}, {kMono, 2}}, {}, 1},
        {"a maximum alone changes nothing", {{kSwords, 75, 350}, {kMono, 2}}, {}, 0},
        {"learning Cooking", {{kSwords, 75}, {kMono, 2}, {kCooking, 1}}, {"You have gained the Cooking skill."}, 1},
        {"a skill going down or away", {{kSwords, 70}}, {}, 1},
        {"a line the catalog lacks", {{kSwords, 70}, {999, 5}}, {}, 1},
    };
    for (const Step& s : steps) {
        t.set(s.slots);
        EXPECT_EQ(t.ups(), std::pair(s.lines, s.fired)) << s.what;
    }

    // A missing global string drops the line but not the event.
    ASSERT_TRUE(t.vm().run("ERR_SKILL_UP_SI = nil").has_value());
    // Swords going from 70 to 71 would be announced if the string were still there.
    t.set({{kSwords, 71}, {999, 5}});
    EXPECT_EQ(t.ups(), std::pair(Lines{}, 1));

    // A reload and another character: the event without lines.
    t.install();
    // The new host has the string again, yet 71 to 72 gives no line: after a reload the first
    // values are a starting point, not skill-ups.
    t.set({{kSwords, 72}, {999, 5}});
    EXPECT_EQ(t.ups(), std::pair(Lines{}, 1));
    // Only the resource changes, the entity keeps its own guid; that is enough for 72 to 300 to
    // count as first values.
    t.w.insert_resource(qnet::SelfGuid{kAlt});
    t.set({{kSwords, 300}});
    EXPECT_EQ(t.ups(), std::pair(Lines{}, 1));
}

TEST(SkillPanel, RowsArePushedWhenTheyChangeAndAbandonsLeaveInOrder) {
    SkillWorld t;
    t.set({{kSwords, 40, 60, -5, 3}, {kCooking, 1, 75}, {kNoRule, 1}});
    ASSERT_TRUE(t.w.run_system(t.feed));
    // Headers count as lines: Weapon Skills, Swords, Secondary Skills, Cooking. The line without a
    // rule adds nothing.
    EXPECT_EQ(t.eval("return GetNumSkillLines()"), "4");
    EXPECT_EQ(t.eval("local n, h, e, r = GetSkillLineInfo(4) return n .. ',' .. r"), "Cooking,1");
    // Unchanged rows are not pushed again: a push would expand the collapsed header.
    ASSERT_TRUE(t.vm().run("CollapseSkillHeader(1)").has_value());
    ASSERT_TRUE(t.w.run_system(t.feed));
    EXPECT_EQ(t.eval("return GetNumSkillLines()"), "3");
    // A change of the player's fields that leaves the rows as they were pushes nothing either.
    t.set({{kSwords, 40, 60, -5, 3}, {kCooking, 1, 75}, {kNoRule, 2}});
    ASSERT_TRUE(t.w.run_system(t.feed));
    EXPECT_EQ(t.eval("return GetNumSkillLines()"), "3");
    // A maximum change does.
    t.set({{kSwords, 40, 65, -5, 3}, {kCooking, 1, 75}});
    ASSERT_TRUE(t.w.run_system(t.feed));
    EXPECT_EQ(t.eval("return GetNumSkillLines()"), "4");

    // The indices refer to the expanded list, where 4 is Cooking and 2 is Swords, so this has to
    // follow the push that expanded it again.
    ASSERT_TRUE(t.vm().run("AbandonSkill(4) AbandonSkill(2)").has_value());
    ASSERT_TRUE(t.w.run_system(t.drain));
    std::vector<uint32_t> unlearned;
    // Empties the channel, keeping the line id of each unlearn command in the order sent.
    while (auto c = t.channel.second.try_recv())
        if (const auto* args = c->get<qnet::ClientCommandKind::UnlearnSkill>()) unlearned.push_back(std::get<0>(*args));
    EXPECT_EQ(unlearned, (std::vector<uint32_t>{kCooking, kSwords}));
}

}  // namespace
}  // namespace skills_test
}  // namespace quarnel_app::ui_char
