// The pet panel's and the stable window's plug-ins in the schedule: the panel before the pet bar,
// the stable's walk-away check before its feed, its drain and booth after the interface input; and
// the panel plug-ins that only add their systems, leaving the pet bar and the booths to their owners.
#include "quarnel_app/interface/ui_pet_stats/plugin.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "quarnel_app/game/portrait/booths.hpp"
#include "quarnel_app/game/ui_pet/bar.hpp"
#include "quarnel_app/interface/ui_inspect/plugin.hpp"
#include "quarnel_app/interface/ui_pet/plugin.hpp"
#include "quarnel_app/interface/ui_pet_book/plugin.hpp"
#include "quarnel_app/interface/ui_pet_doll/plugin.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_app/interface/ui_stable/plugin.hpp"
#include "quarnel_app/interface/ui_stable/state.hpp"

namespace quarnel_app::ui_pet_stats {
namespace {

void order_probe() {}

TEST(PetPanelPlugins, ThePanelRunsBeforeThePetBarAndTheStableAroundTheInput) {
    engine::App app;
    app.configure_sets(engine::Update, engine::sets({UiFeed, UiInput}).chain());
    // The pet plug-in comes first, as in the game group: its bar waits for the panel's set.
    app.add_plugin(ui_pet::UiPetPlugin{});
    app.add_plugin(UiPetStatsPlugin{});
    app.add_plugin(ui_stable::UiStablePlugin{});
    app.add_systems(engine::Update, engine::system<&order_probe>("probe input").in_set(UiInput));

    EXPECT_NE(app.world().res<ui_stable::StableOpen>(), nullptr);
    EXPECT_NE(app.world().res<portrait::StableBooth>(), nullptr);
    const std::vector<std::string> order = app.world().schedules().entry(engine::Update).order(app.world());
    auto at = [&order](std::string_view part) {
        const auto it = std::find_if(order.begin(), order.end(),
                                     [part](const std::string& name) { return name.find(part) != std::string::npos; });
        EXPECT_NE(it, order.end()) << part;
        return it - order.begin();
    };
    EXPECT_LT(at("ui_pet_stats::feed_pet_stats"), at("ui_pet::bar::feed_pet_bar"));
    EXPECT_LT(at("close_npc_session_out_of_range<StableOpen>"), at("ui_stable::feed_stable"));
    EXPECT_LT(at("ui_stable::feed_stable"), at("probe input"));
    EXPECT_LT(at("probe input"), at("ui_stable::drain_stable"));
    EXPECT_LT(at("probe input"), at("ui_stable::feed_stable_booth"));
}

TEST(PetPanelPlugins, ThePanelsAddTheirSystemsAndInsertNoneOfTheSharedResources) {
    const auto check = [](const char* name, auto plugin) {
        engine::App app;
        app.add_plugin(std::move(plugin));
        const engine::World& w = app.world();
        EXPECT_FALSE(w.has_resource<ui_pet::PetBar>()) << name << ": the pet plug-in's";
        EXPECT_FALSE(w.has_resource<portrait::PetDollBooth>()) << name << ": the portraits'";
        EXPECT_FALSE(w.has_resource<portrait::InspectBooth>()) << name << ": the portraits'";
    };
    check("pet panel", UiPetStatsPlugin{});
    check("pet doll", ui_pet_doll::UiPetDollPlugin{});
    check("pet book", ui_pet_book::UiPetBookPlugin{});
    check("inspect", ui_inspect::InspectUiPlugin{});
}

}  // namespace
}  // namespace quarnel_app::ui_pet_stats
