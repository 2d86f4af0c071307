// The sheet feeds: an item query answer as the interface's template, and the standings as the
// reputation rows.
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
using quarnel_protocol::messages::items::ItemInfo;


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

}  // namespace
}  // namespace quarnel_app::ui_sheet::feeds_test
