// SetInventoryItem: the worn slot's view, the brief form's colour, the one-shot "currently equipped"
// header a compare tooltip leaves, and the results (the repair cost only for the player).
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "quarnel_ui/script/char_stats/records.hpp"
#include "quarnel_ui/script/merchant/state.hpp"
#include "quarnel_ui/script/tooltip/tooltip.hpp"

#include "methods_fixture.hpp"
#include "quarnel_ui/script/char_stats/state.hpp"

namespace quarnel_ui::script::testing {
namespace {

using tooltip_item::render::kGrey;
using tooltip_item::render::kWhite;
using tooltip_item::render::quality_rgb;

struct InventoryHost : MethodsHost {
    void wear(uint32_t slot, uint32_t item_id, std::optional<uint64_t> lifetime = std::nullopt) {
        char_stats::InvSlotView view;
        view.item_id = item_id;
        view.name = "Worn " + std::to_string(item_id);
        view.quality = 3;
        view.lifetime_ms = lifetime;
        model()->char_stats->equipment[slot] = view;
    }
    void arm_header() {
        const widget::FrameHandle handle = frame();
        auto m = model();
        auto tip = tooltip::tip_mut(*m, handle);
        ASSERT_TRUE(tip.has_value());
        (*tip)->equipped_header = true;
    }
    bool header_armed() {
        const widget::FrameHandle handle = frame();
        auto m = model();
        auto tip = tooltip::tip_mut(*m, handle);
        return tip && (*tip)->equipped_header;
    }
};

TEST(MethodsInventory, MissingTemplateDrawsTheNameBriefInWhite) {
    struct Case {
        const char* brief;
        bool white;
    } cases[] = {{"1", true}, {"'1'", true}, {"2.5", true}, {"0", false}, {"'0'", false},
                 {"nil", false}, {"-1", false}, {"'x'", false}};
    for (const Case& c : cases) {
        InventoryHost t;
        t.wear(16, 900);
        EXPECT_EQ(t.eval(std::string("RenderTip:SetInventoryItem('player', 16, ") + c.brief + ")"), "1,nil,0")
            << c.brief;
        EXPECT_EQ(t.lines(), (std::vector<RenderLine>{{"Worn 900", c.white ? kWhite : quality_rgb(3)}})) << c.brief;
        EXPECT_EQ(t.asks(), std::vector<uint32_t>{900}) << c.brief;
    }
}

TEST(MethodsInventory, EquippedHeaderIsSpentByEveryCall) {
    InventoryHost t;
    t.wear(16, 900);
    // Armed, then spent on an empty slot: the tooltip stays as it was and no header follows.
    t.arm_header();
    t.seed_line();
    EXPECT_EQ(t.eval("RenderTip:SetInventoryItem('player', 17)"), "nil,nil,0");
    EXPECT_EQ(t.handlers(), "");
    EXPECT_EQ(t.texts(), std::vector<std::string>{"Before"});
    EXPECT_FALSE(t.header_armed());
    EXPECT_EQ(t.eval("RenderTip:SetInventoryItem('player', 16)"), "1,nil,0");
    EXPECT_EQ(t.texts(), std::vector<std::string>{"Worn 900"});

    // Armed before a drawn slot: the grey header comes first, and only once.
    t.arm_header();
    EXPECT_EQ(t.eval("RenderTip:SetInventoryItem('player', 16)"), "1,nil,0");
    EXPECT_EQ(t.handlers(), "cleared,cleared");
    EXPECT_EQ(t.lines(), (std::vector<RenderLine>{{"Currently Equipped", kGrey}, {"Worn 900", quality_rgb(3)}}));
    EXPECT_EQ(t.eval("RenderTip:SetInventoryItem('player', 16)"), "1,nil,0");
    EXPECT_EQ(t.texts(), std::vector<std::string>{"Worn 900"});

    // With the template the renderer draws the header.
    t.add_template(900, item_template("Blade"));
    t.arm_header();
    EXPECT_EQ(t.eval("RenderTip:SetInventoryItem('player', 16)"), "1,nil,0");
    const std::vector<std::string> texts = t.texts();
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[0], "Currently Equipped");
    EXPECT_EQ(texts[1], "Worn 900");
}

TEST(MethodsInventory, ResultsCarryLifetimeAndThePlayersRepairCost) {
    InventoryHost t;
    t.wear(16, 900);
    t.wear(1, 901, 5000);
    t.host.set_repair_costs(merchant::RepairCosts{.equipped = {{16, 340}}});
    EXPECT_EQ(t.eval("RenderTip:SetInventoryItem('player', 16)"), "1,nil,340");
    EXPECT_EQ(t.eval("RenderTip:SetInventoryItem('PLAYER', 16)"), "1,nil,340");
    EXPECT_EQ(t.eval("RenderTip:SetInventoryItem('player', 1)"), "1,true,0");
    // Another unit's slot never costs anything here (and no one is inspected: no item).
    EXPECT_EQ(t.eval("RenderTip:SetInventoryItem('target', 16)"), "nil,nil,0");
    EXPECT_NE(t.eval("pcall(RenderTip.SetInventoryItem, RenderTip, {}, 16)").find("bad argument #2"),
              std::string::npos);
}

}  // namespace
}  // namespace quarnel_ui::script::testing
