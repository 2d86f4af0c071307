// The installed seam hands the spell-targeting feed to the interpreter: a waiting spell is seen by
// the interface's targeting functions and ends the vendor's repair mode.
#include "quarnel_app/session/ui_script/installed_host.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "quarnel_app/session/ui_script_host.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/cursor/neighbours.hpp"
#include "quarnel_ui/script/model.hpp"

namespace session_ui_script_spell_seam_test_file {

namespace {

std::string spell_seam_text(quarnel_ui::script::UiScript& vm, const std::string& expression) {
    auto out = vm.eval_string("tostring(" + expression + ")");
    return out ? *out : "error: " + out.error().message;
}

TEST(SpellSeam, TheTargetingFeedReachesTheInterface) {
    auto vm = quarnel_ui::script::UiScript::create();
    ASSERT_TRUE(vm);
    quarnel_app::ui_script::InstalledHost seam(std::move(*vm));
    quarnel_app::UiScript& ui = seam.seam();
    EXPECT_EQ(spell_seam_text(seam.vm(), "SpellIsTargeting()"), "nil");
    seam.vm().set_repair_cursor(true);
    ui.set_spell_targeting(true);
    EXPECT_EQ(spell_seam_text(seam.vm(), "SpellIsTargeting()"), "true");
    EXPECT_EQ(spell_seam_text(seam.vm(), "SpellStopTargeting()"), "1");
    EXPECT_FALSE(seam.vm().model_mut()->cursor_world->repair_cursor);
    ui.set_spell_targeting(false);
    EXPECT_EQ(spell_seam_text(seam.vm(), "SpellIsTargeting()"), "nil");
}

}  // namespace
}  // namespace session_ui_script_spell_seam_test_file
