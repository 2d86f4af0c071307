// The character sheet's items: an item query answer as the interface's template.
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
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_formats/factions.hpp"
#include "quarnel_formats/skill_lines.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/interface/ui_items/item_views.hpp"
#include "quarnel_app/interface/ui_items/template_view.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_protocol/messages/fields.hpp"
#include "quarnel_ui/script.hpp"
#include "tests/fixtures/installation/skill_tables.hpp"
#include "tests/fixtures/installation/spell_tables.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace quarnel_app::ui_char::item_template_test {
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

TEST(CharItemTemplate, AnItemAnswerBecomesTheInterfaceTemplate) {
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

}  // namespace
}  // namespace quarnel_app::ui_char::item_template_test
