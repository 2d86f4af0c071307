// A GlobalStrings key filled with its arguments, and the chat module's use of the same fill.
#include "quarnel_app/interface/ui_tooltip/keyed.hpp"

#include <array>
#include <map>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_tooltip {
namespace {

TEST(Keyed, FillsTheKeysTextAndDropsMissingOrEmptyResults) {
    const std::map<std::string, std::string, std::less<>> strings = {
        {"LOCKED_WITH_ITEM", "Requires %s"}, {"BLANK_FILL", "%s"}, {"LOCKED", "Locked"}};
    const Lookup lookup = [&](std::string_view key) -> std::optional<std::string> {
        const auto it = strings.find(key);
        if (it == strings.end()) return std::nullopt;
        return it->second;
    };
    const std::array item{Arg("Cell Key")};
    const std::array empty{Arg("")};
    struct Case {
        const char* key;
        std::span<const Arg> args;
        std::optional<std::string> want;
    } cases[] = {
        {"LOCKED_WITH_ITEM", item, "Requires Cell Key"},
        {"LOCKED", {}, "Locked"},
        {"NO_SUCH_KEY", item, std::nullopt},
        {"BLANK_FILL", empty, std::nullopt},  // a text that fills to nothing is no line
    };
    for (const Case& c : cases) EXPECT_EQ(keyed(lookup, c.key, c.args), c.want) << c.key;
    EXPECT_EQ(keyed(Lookup{}, "LOCKED"), std::nullopt);
}

TEST(Keyed, ReadsTheInterfacesGlobalsAsTheChatDoes) {
    auto vm = quarnel_ui::script::UiScript::create();
    ASSERT_TRUE(vm.has_value());
    ASSERT_TRUE(vm->eval("CORPSE_TOOLTIP = 'Corpse of %s' EMPTY_ONE = ''").has_value());
    const std::array name{Arg("Tharn")};
    EXPECT_EQ(keyed(global_strings(*vm), "CORPSE_TOOLTIP", name), "Corpse of Tharn");
    EXPECT_EQ(ui_chat::feed::keyed(*vm, "CORPSE_TOOLTIP", name), "Corpse of Tharn");
    EXPECT_EQ(keyed(global_strings(*vm), "EMPTY_ONE"), std::nullopt);
    // Read when asked, never cached: a changed global gives the new text.
    ASSERT_TRUE(vm->eval("CORPSE_TOOLTIP = 'Remains of %s'").has_value());
    EXPECT_EQ(keyed(global_strings(*vm), "CORPSE_TOOLTIP", name), "Remains of Tharn");
}

}  // namespace
}  // namespace quarnel_app::ui_tooltip
