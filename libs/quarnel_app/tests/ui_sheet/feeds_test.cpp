// The sheet feeds: an item query answer as the interface's template, an item object as a worn and a
// bag slot, the steps of the mouse-over tooltip, and that an unchanged world stores nothing again.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/core/channel.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/items/items.hpp"
#include "quarnel_formats/factions.hpp"
#include "quarnel_formats/skill_lines.hpp"
#include "quarnel_app/names/names.hpp"
#include "quarnel_app/net/io/command.hpp"
#include "quarnel_app/net/io/writer.hpp"
#include "quarnel_app/net/types.hpp"
#include "quarnel_app/target/state.hpp"
#include "quarnel_app/ui_items/item_views.hpp"
#include "quarnel_app/ui_items/template_view.hpp"
#include "quarnel_app/ui_script/installed_host.hpp"
#include "quarnel_app/ui_sheet/feeds.hpp"
#include "quarnel_app/ui_sheet/plugin.hpp"
#include "quarnel_protocol/messages/fields.hpp"
#include "quarnel_ui/script.hpp"
#include "tests/fixtures/installation/skill_tables.hpp"
#include "tests/fixtures/installation/spell_tables.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace quarnel_app::ui_sheet::feeds_test {
namespace {

namespace qnet = quarnel_app::net;
using Pairs = std::vector<std::pair<uint16_t, uint32_t>>;

constexpr uint64_t kMe = 0x10;
constexpr uint64_t kSword = 0x4000000000000021ull;

ItemInfo sword_answer() {
    ItemInfo info;
    info.name = "Worn Shortsword";
    info.class_ = 2;
    info.subclass = 7;
    info.quality = 1;
    info.inventory_type = 13;
    info.allowable_class = -1;
    info.allowable_race = -1;
    info.delay_ms = 1900;
    info.damages = {{10.0f, 20.0f, 0}};
    info.stats = {{4, 3}};
    info.spells = {{0, 18, 1, -2, 0, 0, 0}};
    info.spell_charges_0 = -2;
    info.max_durability = 30;
    info.resistances = {0, 5, 0, 0, 0, 0};
    info.required_level = 2;
    info.sell_price = 7;
    return info;
}

TEST(UiSheetFeeds, AnItemAnswerBecomesTheInterfaceTemplate) {
    // The items module's view, without the tables that name its parts.
    const ui_items::feed::ItemTemplateView v = ui_items::feed::template_view(sword_answer(), {}, {});
    EXPECT_EQ(v.name, "Worn Shortsword");
    EXPECT_EQ(v.klass, 2u);
    EXPECT_EQ(v.subclass, 7u);
    EXPECT_EQ(v.quality, 1u);
    EXPECT_EQ(v.inventory_type, 13u);
    EXPECT_EQ(v.delay_ms, 1900u);
    ASSERT_EQ(v.damages.size(), 1u);
    EXPECT_EQ(v.damages[0], (quarnel_ui::script::item_stats::ItemDamage{10.0f, 20.0f, 0}));
    ASSERT_EQ(v.stats.size(), 1u);
    EXPECT_EQ(v.stats[0], (quarnel_ui::script::item_stats::ItemStat{4, 3}));
    // Without the spell table the spell has no text to show and is left out.
    EXPECT_TRUE(v.spells.empty());
    // Charges used up when spent count by their size; "every class" keeps every bit.
    EXPECT_EQ(v.charges, 2u);
    EXPECT_EQ(v.allowable_class, 0xFFFFFFFFu);
    EXPECT_EQ(v.max_durability, 30u);
    EXPECT_EQ(v.resistances[1], 5);
    EXPECT_EQ(v.required_level, 2u);
    EXPECT_EQ(v.sell_price, 7u);
}

TEST(UiSheetFeeds, AnItemObjectBecomesAWornAndABagSlot) {
    const ItemInfo info = sword_answer();
    struct Case {
        const char* what;
        Pairs fields;
        const ItemInfo* info;
        bool durable;
    };
    const std::vector<Case> cases = {
        {"worn, with durability", {{3, 25}, {14, 1}, {21, 1}, {46, 12}, {47, 30}}, &info, true},
        {"no maximum: no durability", {{3, 25}, {46, 12}, {47, 0}}, &info, false},
        {"template not answered yet", {{3, 25}, {46, 12}, {47, 30}}, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto fields = qnet::ObjectFields::from_pairs(c.fields);
        const InvSlotView worn = worn_slot_view(fields, c.info);
        const ContainerSlot bag = bag_slot_view(fields, c.info);
        EXPECT_EQ(worn.item_id, 25u);
        EXPECT_EQ(bag.item_id, 25u);
        EXPECT_EQ(worn.count, 1u);
        EXPECT_EQ(bag.count, 1u);
        EXPECT_EQ(worn.has_durability, c.durable);
        if (c.durable) {
            EXPECT_EQ(worn.durability, 12u);
            EXPECT_EQ(worn.max_durability, 30u);
            EXPECT_EQ(bag.durability, (std::pair<uint32_t, uint32_t>{12, 30}));
        } else {
            EXPECT_FALSE(bag.durability);
        }
        if (c.info) {
            EXPECT_EQ(worn.link, "|cffffffff|Hitem:25:0:0:0|h[Worn Shortsword]|h|r");
            EXPECT_EQ(bag.link, worn.link);
            EXPECT_EQ(worn.quality, 1u);
        } else {
            EXPECT_FALSE(worn.link);
            EXPECT_FALSE(bag.link);
        }
    }
    EXPECT_TRUE(worn_slot_view(qnet::ObjectFields::from_pairs({{3, 25}, {21, 1}}), &info).soulbound);
}

struct SheetWorld {
    engine::World w;
    SheetWorld() {
        w.init_resource<qnet::GuidIndex>();
        w.insert_resource(qnet::SelfGuid{kMe});
        auto vm = quarnel_ui::script::UiScript::create();
        EXPECT_TRUE(vm.has_value());
        if (vm) ui_script::install_vm(w, std::move(*vm));
        run(R"(
            Alerts = 0
            local f = CreateFrame("Frame")
            f:RegisterEvent("UPDATE_INVENTORY_ALERTS")
            f:SetScript("OnEvent", function() Alerts = Alerts + 1 end)
        )");
    }
    quarnel_ui::script::UiScript& vm() { return *ui_script::installed_vm(w); }
    void run(std::string_view code) {
        auto r = vm().eval(code);
        EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().message);
    }
    std::string eval(std::string_view expression) {
        auto text = vm().eval_string(expression);
        return text ? *text : "error: " + text.error().message;
    }
    void put(uint64_t guid, Pairs pairs) {
        auto& index = *w.res_mut<qnet::GuidIndex>();
        if (const auto e = index.find(guid)) {
            w.get_mut<qnet::ObjectStore>(*e)->fields = qnet::ObjectFields::from_pairs(pairs);
            return;
        }
        index.map[guid] = w.spawn(qnet::Guid{guid}, qnet::ObjectStore{qnet::ObjectFields::from_pairs(pairs)},
                                  engine::GlobalTransform{});
    }
};

// The player (type mask 0x19): a level-12 orc (race 2) warrior (class 1) with 23 strength and the
// given weapon skill value, wearing the sword in the main hand (equipment slot 15).
Pairs player_pairs(uint32_t sword_skill) {
    return {{0, uint32_t(kMe)},
            {2, 0x19},
            {34, 12},
            {36, 0x0102},
            {150, 23},
            {486 + 2 * 15, uint32_t(kSword)},
            {486 + 2 * 15 + 1, uint32_t(kSword >> 32)},
            {718, 43},  // skill line 43 (swords) in the first skill slot
            {719, sword_skill | (60u << 16)}};
}

TEST(UiSheetFeeds, StoreWhatChangedAndEverythingForANewInterpreter) {
    SheetWorld t;
    t.w.init_resource<items::Items>();
    t.w.res_mut<items::Items>()->insert_template(25, sword_answer());
    t.put(kMe, player_pairs(40));
    t.put(kSword, {{3, 25}, {46, 12}, {47, 30}});
    // The item templates the interface asks for come from the items module's feed.
    const auto templates = t.w.register_system("feed_item_stats", &ui_items::feed::feed_item_stats);
    const auto feed = [&] {
        EXPECT_TRUE(t.w.run_system(templates));
        feed_char(t.w);
    };

    feed();
    EXPECT_EQ(t.eval("return Alerts"), "1");
    EXPECT_EQ(t.eval("return GetInventoryItemLink('player', 16)"), "|cffffffff|Hitem:25:0:0:0|h[Worn Shortsword]|h|r");
    EXPECT_EQ(t.eval("return (UnitStat('player', 1))"), "23");

    // An unchanged world: the slots are not stored again (storing them fires the alerts event).
    feed();
    EXPECT_EQ(t.eval("return Alerts"), "1");

    // The sword wears down: the slots are stored again.
    t.put(kSword, {{3, 25}, {46, 11}, {47, 30}});
    feed();
    EXPECT_EQ(t.eval("return Alerts"), "2");

    // A template the interface asks for is answered from the cache.
    t.vm().ask_item_templates(std::vector<uint32_t>{25});
    feed();
    EXPECT_EQ(t.eval("return (GetItemInfo(25))"), "Worn Shortsword");
    // One the cache lacks is stored when the server's answer arrives, and only then.
    t.vm().ask_item_templates(std::vector<uint32_t>{26});
    feed();
    EXPECT_EQ(t.eval("return GetItemInfo(26) == nil and 'none' or 'some'"), "none");
    ItemInfo axe = sword_answer();
    axe.name = "Rusty Hatchet";
    t.w.res_mut<items::Items>()->insert_template(26, axe);
    feed();
    EXPECT_EQ(t.eval("return (GetItemInfo(26))"), "Rusty Hatchet");

    // A new interpreter is told everything again.
    auto vm = quarnel_ui::script::UiScript::create();
    ASSERT_TRUE(vm.has_value());
    ui_script::install_vm(t.w, std::move(*vm));
    feed();
    EXPECT_EQ(t.eval("return GetInventoryItemLink('player', 16)"), "|cffffffff|Hitem:25:0:0:0|h[Worn Shortsword]|h|r");
    EXPECT_EQ(t.eval("return (UnitStat('player', 1))"), "23");
}

TEST(UiSheetFeeds, TheStandingsBecomeReputationRowsInListOrder) {
    quarnel_formats::factions::FactionCatalog catalog;
    const auto faction = [&](uint32_t id, int32_t list_id, int32_t base, std::string name) {
        quarnel_formats::factions::FactionInfo info;
        info.reputation_index = list_id;
        info.race_masks[0] = 1u << 1;  // orcs
        info.base[0] = base;
        catalog.factions[id] = info;
        catalog.faction_names[id] = std::move(name);
    };
    faction(76, 0, 3100, "Orgrimmar");
    faction(72, 1, -42000, "Stormwind");
    faction(369, 3, 0, "Gadgetzan");

    qnet::Reputations reps;
    // Orgrimmar: friendly plus 6000 earned is honoured; Stormwind hated and at war; list id 2 is no
    // faction of the table; Gadgetzan hidden and inactive, with as much as exalted can hold.
    reps.entries = {{0x01, 6000}, {0x01 | 0x02, 0}, {0x01, 0}, {0x04 | 0x20 | 0x10, 999999}};
    const ReputationState rows = reputation_rows(reps, &catalog, 2, 1, 1);
    ASSERT_EQ(rows.factions.size(), 3u);
    EXPECT_EQ(rows.watched, 1);

    struct Expect {
        const char* name;
        int32_t list_id;
        int32_t value, min, max;
        uint8_t standing;
        bool visible, at_war, can_toggle, inactive;
    };
    const std::vector<Expect> expected = {
        {"Orgrimmar", 0, 9100, 9000, 21000, 6, true, false, true, false},
        {"Stormwind", 1, -42000, -42000, -6000, 1, true, true, true, false},
        {"Gadgetzan", 3, 42999, 42000, 43000, 8, false, false, false, true},
    };
    for (size_t i = 0; i < expected.size(); ++i) {
        const auto& row = rows.factions[i];
        const Expect& e = expected[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(row.name, e.name);
        EXPECT_EQ(row.rep_list_id, e.list_id);
        EXPECT_EQ(row.bar_value, e.value);
        EXPECT_EQ(row.bar_min, e.min);
        EXPECT_EQ(row.bar_max, e.max);
        EXPECT_EQ(row.standing_id, e.standing);
        EXPECT_EQ(row.visible, e.visible);
        EXPECT_EQ(row.at_war, e.at_war);
        EXPECT_EQ(row.can_toggle_at_war, e.can_toggle);
        EXPECT_EQ(row.inactive, e.inactive);
    }
    // Without the faction table there is nothing to name the rows by.
    EXPECT_TRUE(reputation_rows(reps, nullptr, 2, 1, std::nullopt).factions.empty());
}

// The fixture installation's skill tables: Swords and Axes under "Weapon Skills".
std::optional<quarnel_formats::skill_lines::SkillLineCatalog> fixture_skill_tables() {
    std::vector<quarnel_fixtures::NamedBytes> files;
    for (auto& f : quarnel_fixtures::installation::spell_tables()) files.emplace_back(std::move(f));
    for (auto& f : quarnel_fixtures::installation::skill_tables()) files.emplace_back(std::move(f));
    quarnel_fixtures::MemoryChain chain(std::move(files));
    auto catalog = quarnel_formats::skill_lines::load_skill_line_catalog(chain.chain());
    EXPECT_TRUE(catalog.has_value()) << (catalog ? "" : catalog.error().to_string());
    if (!catalog) return std::nullopt;
    return std::move(*catalog);
}

TEST(UiSheetFeeds, TheSkillSlotsBecomeTheSkillPanelWithTheirBonusesAndRules) {
    namespace inst = quarnel_fixtures::installation;
    SheetWorld t;
    auto channel = engine::unbounded<qnet::ClientCommand>();
    t.w.insert_resource(qnet::NetCommands{channel.first});
    t.w.init_resource<SkillTables>().catalog = fixture_skill_tables();
    ASSERT_TRUE(t.w.res<SkillTables>()->catalog);
    // The orc warrior's slots (three words each from 718: line, value | max << 16, temporary bonus |
    // permanent bonus << 16): Swords 40 of 60 with a 5-point debuff and 3 permanent points, Axes 10
    // of 300, and a line the tables do not name.
    Pairs me = player_pairs(40);
    std::erase_if(me, [](const auto& p) { return p.first >= 718; });
    const auto slot = [&](uint32_t index, uint32_t line, uint32_t value, uint32_t max, int16_t temp, uint16_t perm) {
        me.push_back({uint16_t(718 + 3 * index), line});
        me.push_back({uint16_t(719 + 3 * index), value | (max << 16)});
        me.push_back({uint16_t(720 + 3 * index), uint32_t(uint16_t(temp)) | (uint32_t(perm) << 16)});
    };
    slot(0, inst::kSwordSkill, 40, 60, -5, 3);
    slot(1, 999, 1, 1, 0, 0);
    slot(5, inst::kAxeSkill, 10, 300, 0, 0);
    t.put(kMe, me);
    feed_skills(t.w);

    EXPECT_EQ(t.eval("return GetNumSkillLines()"), "3");
    // The header, then the members by name: both have a rank.
    const auto info = [&](int row) {
        return t.eval(fmt::format("local t = {{GetSkillLineInfo({})}}; local s = '' "
                                  "for i = 1, 13 do s = s .. tostring(t[i]) .. (i < 13 and ',' or '') end; return s",
                                  row));
    };
    EXPECT_EQ(info(1), "Weapon Skills,1,1,0,0,0,0,nil,nil,nil,0,0,nil");
    EXPECT_EQ(info(2), "Axes,nil,nil,10,0,0,300,1,nil,nil,10,3,Fighting with axes.");
    EXPECT_EQ(info(3), "Swords,nil,nil,43,0,-5,63,nil,nil,nil,1,1,Fighting with blades.");

    // Unchanged slots store nothing again: a store would expand the collapsed header.
    t.run("CollapseSkillHeader(1)");
    feed_skills(t.w);
    EXPECT_EQ(t.eval("return GetNumSkillLines()"), "1");
    t.run("ExpandSkillHeader(1)");

    // Abandoning the Axes row sends the unlearn command for its line.
    t.run("AbandonSkill(2)");
    feed_skills(t.w);
    std::vector<uint32_t> unlearned;
    while (auto c = channel.second.try_recv())
        if (const auto* args = c->get<qnet::ClientCommandKind::UnlearnSkill>()) unlearned.push_back(std::get<0>(*args));
    EXPECT_EQ(unlearned, std::vector<uint32_t>{inst::kAxeSkill});

    // A human has the plain rule for axes: no abandoning, level 1.
    std::erase_if(me, [](const auto& p) { return p.first == 36; });
    me.push_back({36, 0x0101});
    t.put(kMe, me);
    feed_skills(t.w);
    EXPECT_EQ(info(2), "Axes,nil,nil,10,0,0,300,nil,nil,nil,1,1,Fighting with axes.");
    // Without the tables there is nothing to name the rows by.
    EXPECT_TRUE(skill_rows(qnet::ObjectFields::from_pairs(me), nullptr).skills.empty());
}

}  // namespace
}  // namespace quarnel_app::ui_sheet::feeds_test
