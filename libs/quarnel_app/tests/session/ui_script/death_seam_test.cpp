// The installed seam hands the death feed's state to the interpreter and its death requests back.
#include "quarnel_app/session/ui_script/installed_host.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_app/session/ui_script_host.hpp"
#include "quarnel_ui/script.hpp"

namespace session_ui_script_death_seam_test_file {

namespace {

// Runs the source and joins its results with commas. A script error comes back as text too, so the
// comparison that fails shows its message.
std::string death_seam_joined(quarnel_ui::script::UiScript& vm, const std::string& source) {
    auto out = vm.eval(source);
    if (!out) return "error: " + out.error().message;
    std::string joined;
    for (size_t i = 0; i < out->size(); ++i) joined += (i ? "," : "") + (*out)[i];
    return joined;
}

TEST(DeathSeam, StateReachesTheReadersAndRequestsComeBackAsBytes) {
    auto vm = quarnel_ui::script::UiScript::create();
    ASSERT_TRUE(vm);
    quarnel_app::ui_script::InstalledHost seam(std::move(*vm));
    quarnel_app::UiScript& ui = seam.seam();
    const std::string readers =
        "return tostring(GetReleaseTimeRemaining()), tostring(GetCorpseRecoveryDelay()), "
        "tostring(ResurrectHasSickness()), tostring(ResurrectHasTimer()), tostring(CheckSpiritHealerDist()), "
        "tostring(GetResSicknessDuration()), tostring(HasSoulstone())";

    quarnel_app::UiDeathState state;
    state.release_valid = false;
    state.release_remaining = 40.0f;  // not running: no release timer
    state.corpse_delay = 1.5f;
    state.res_timer = true;
    state.sickness_duration = "10 Min";
    ui.set_death(state);
    // The 40 seconds are hidden behind -1 while release_valid is false, the delay of 1.5 reads as
    // the whole number 2, and the unset self_res_name reads as nil.
    EXPECT_EQ(death_seam_joined(seam.vm(), readers), "-1,2,false,true,false,10 Min,nil");

    // Each of the four flags is now the opposite of the first round, so a reader tied to the wrong
    // field or stuck at one value shows up.
    state.release_valid = true;
    state.res_sickness = true;
    state.res_timer = false;
    state.healer_in_range = true;
    state.self_res_name = "Soulstone Resurrection";
    ui.set_death(state);
    EXPECT_EQ(death_seam_joined(seam.vm(), readers), "40,2,true,false,true,10 Min,Soulstone Resurrection");

    ASSERT_TRUE(seam.vm().run("RepopMe() UseSoulstone() AcceptXPLoss() RetrieveCorpse() DeclineResurrect() AcceptResurrect()"));
    // The bytes name the requests and keep the order of the calls: release 0, soulstone 5,
    // experience loss 4, corpse 1, decline 3, accept 2.
    EXPECT_EQ(ui.take_death_actions(), (std::vector<uint8_t>{0, 5, 4, 1, 3, 2}));
    // Taking empties the queue, so no request is acted on twice.
    EXPECT_TRUE(ui.take_death_actions().empty());
}

}  // namespace
}  // namespace session_ui_script_death_seam_test_file
