// The embedded interface layer as shipped: its table of contents names the eight layout files in
// their fixed load order, every one is compiled in as UTF-8 text, and the whole layer loads into an
// interpreter that has no core without announcing itself as an addon. Without the core only the
// adapters of the core's menu and spellbook frames can fail; every other file loads.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quarnel_app/interface/ui_script/addons/addon.hpp"
#include "quarnel_ui/script.hpp"

namespace interface_ui_script_manifest_layer_test_file {

namespace {

namespace ad = quarnel_app::ui_script::addons;

TEST(ShippedLayer, ListsItsEightFilesInLoadOrderAndShipsEachOfThem) {
    const ad::Addon layer = ad::Addon::layer();
    EXPECT_EQ(layer.name, "quarnel");
    EXPECT_EQ(layer.toc.interface_version(), 11200u);
    const std::vector<std::string> order = {"ScrollTemplates.xml",    "KeyBindingsPage.xml",        "OptionsFrame.xml",
                                            "GameMenuAdapters.xml",   "ContainerFrameAdapters.xml", "SpellBookAdapters.xml",
                                            "ScriptLogFrame.xml",     "FrameXMLFixes.xml"};
    EXPECT_EQ(layer.toc.files(), order);
    for (const std::string& file : order) EXPECT_TRUE(layer.read(file).has_value()) << file;
    EXPECT_EQ(ad::layer_files().size(), order.size() + 1) << "the table of contents and the eight files";
}

TEST(ShippedLayer, LoadsWithoutACoreAndFiresNoAddonLoaded) {
    auto created = quarnel_ui::script::UiScript::create();
    ASSERT_TRUE(created);
    quarnel_ui::script::UiScript vm = std::move(*created);
    ASSERT_TRUE(vm.run("addonsLoaded = 0 local f = CreateFrame('Frame') f:RegisterEvent('ADDON_LOADED') "
                       "f:SetScript('OnEvent', function() addonsLoaded = addonsLoaded + 1 end)"));
    const ad::Addon layer = ad::Addon::layer();
    const std::vector<std::string> problems = layer.load_files(vm, layer.toc.files());
    for (const std::string& problem : problems)
        EXPECT_TRUE(problem.starts_with("quarnel/GameMenuAdapters.xml: ") ||
                    problem.starts_with("quarnel/SpellBookAdapters.xml: "))
            << problem;
    EXPECT_EQ(vm.errors(), std::vector<std::string>{});
    auto fired = vm.eval("addonsLoaded");
    ASSERT_TRUE(fired);
    EXPECT_EQ(*fired, std::vector<std::string>{"0"});
}

}  // namespace
}  // namespace interface_ui_script_manifest_layer_test_file
