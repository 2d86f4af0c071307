// The installed seam hands the area feed's zone texts to the interpreter's zone text readers.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/session/ui_script_host.hpp"
#include "quarnel_ui/script.hpp"

namespace session_ui_script_zone_text_seam_test_file {

namespace {

// Checks that a ZoneTexts set through the seam can be read back by scripts run on the same
// interpreter. The helper runs a script and flattens its returned values into one comma-separated
// string, so a single comparison covers both values and order. A failed script gives text starting
// with "error: ", which makes the mismatch show the message.
std::string zone_seam_joined(quarnel_ui::script::UiScript& vm, const std::string& source) {
    auto out = vm.eval(source);
    if (!out) return "error: " + out.error().message;
    std::string joined;
    for (size_t i = 0; i < out->size(); ++i) joined += (i ? "," : "") + (*out)[i];
    return joined;
}

TEST(ZoneTextSeam, TheAreaFeedsTextsReachTheReaders) {
    auto vm = quarnel_ui::script::UiScript::create();
    ASSERT_TRUE(vm);
    quarnel_app::ui_script::InstalledHost seam(std::move(*vm));
    quarnel_app::ZoneTexts texts;
    texts.zone = "Dusk Vale";
    texts.real_zone = "Dusk Vale";
    texts.subzone = "Amber Shore";
    texts.minimap_zone = "Amber Shore";
    texts.pvp_type = "contested";
    seam.seam().set_zone_texts(texts);
    // The tostring call turns the last result into exactly one string, so the joined text has five
    // parts.
    EXPECT_EQ(zone_seam_joined(seam.vm(), "return GetZoneText(), GetRealZoneText(), GetSubZoneText(), "
                                          "GetMinimapZoneText(), tostring(GetZonePVPInfo())"),
              "Dusk Vale,Dusk Vale,Amber Shore,Amber Shore,contested");
}

}  // namespace
}  // namespace session_ui_script_zone_text_seam_test_file
