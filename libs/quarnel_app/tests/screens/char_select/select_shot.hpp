// The character-select screen on the headless driver over the fixture installation, for the golden
// pictures: the node interface, the player-UI camera, the text engine, the glue plug-in, the
// screen's build and refresh systems and the delete confirmation, with two listed characters on a
// realm, the second selected.
#pragma once

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/render/gpu/testing/gpu_required.hpp"
#include "engine/render/plugin.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/ui/plugin.hpp"
#include "quarnel_app/game/area/area_table.hpp"
#include "quarnel_app/screens/char_select/addons.hpp"
#include "quarnel_app/screens/char_select/delete_dialog.hpp"
#include "quarnel_app/screens/char_select/refresh.hpp"
#include "quarnel_app/session/char_select/roster.hpp"
#include "quarnel_app/screens/char_select/screen.hpp"
#include "quarnel_app/screens/glue.hpp"
#include "quarnel_app/screens/glue/art.hpp"
#include "quarnel_app/session/net/state.hpp"
#include "quarnel_app/game/portrait/glue_booth.hpp"
#include "quarnel_app/game/portrait/images.hpp"
#include "quarnel_app/render2d/shaders/plugin.hpp"
#include "quarnel_app/tests/game/golden_picture.hpp"
#include "quarnel_app/render2d/ui_pass/plugin.hpp"
#include "quarnel_app/render2d/ui_text/engine/gpu.hpp"
#include "quarnel_assets/mpq_source.hpp"
#include "quarnel_assets/tests/mount_data_folder.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/boot.hpp"
#include "tests/fixtures/offscreen_window.hpp"

namespace select_shot {

namespace cs = quarnel_app::char_select;
namespace golden = quarnel_app::testing::golden;

inline constexpr uint32_t kShotW = 640, kShotH = 480;


inline cs::Roster two_characters() {
    cs::Roster r;
    r.characters.resize(2);
    r.characters[0].name = "Aldra";
    r.characters[0].guid = 7;
    r.characters[0].level = 12;
    r.characters[0].class_ = 1;
    r.characters[1].name = "Brim";
    r.characters[1].guid = 9;
    r.characters[1].level = 60;
    r.characters[1].class_ = 8;
    r.realm = quarnel_protocol::RealmInfo{};
    r.realm->name = "Stormcrag";
    r.assign_selection(1);
    return r;
}

// Whether any add-on is installed is scanned once per process (the AddOns button shows for it); the
// picture takes it from this run's installation, not from an earlier test's home, and leaves none behind.
struct AddonsAnswerReset {
    AddonsAnswerReset() { cs::addons::reset_any_installed_for_tests(); }
    ~AddonsAnswerReset() { cs::addons::reset_any_installed_for_tests(); }
};

class SelectRun {
public:
    explicit SelectRun(const std::filesystem::path& data) : env_(golden::gpu_passthrough()) {
        mounted = bool(quarnel_assets_test::mount_data_folder(app, data));
        app.add_plugins(quarnel_world::boot::tuned_default_plugins(quarnel_fixtures::offscreen_window(kShotW, kShotH)));
        quarnel_app::shaders::plugin(app);
        app.add_plugin(quarnel_app::ui_pass::PlayerUiPlugin{});
        app.add_plugin(std::make_unique<quarnel_app::ui_text::engine::gpu::UiTextPlugin>());
        app.add_plugin(quarnel_app::glue::GluePlugin{});
        app.insert_resource(two_characters());
        app.init_resource<quarnel_app::portrait::glue_booth::GluePreview>();
        app.init_resource<cs::delete_dialog::DeleteDialog>();
        app.add_message<engine::platform::KeyboardInput>();
        app.add_systems(engine::Update,
                        engine::group(engine::system<&cs::screen::materialize_screen>("select_shot::materialize_screen"),
                                      engine::system<&cs::delete_dialog::drive_delete_dialog>("select_shot::drive_delete_dialog"),
                                      engine::system<&cs::refresh::refresh_list>("select_shot::refresh_list"),
                                      engine::system<&cs::refresh::refresh_banner_and_buttons>(
                                          "select_shot::refresh_banner_and_buttons"))
                            .chain()
                            .before(quarnel_app::glue::GlueVisuals));
    }
    bool has_gpu() { return app.world().res<engine::render::RenderCaps>() != nullptr; }

    std::optional<engine::Image> screenshot() { return golden::capture_primary(app); }

    engine::env::ScopedEnv env_;
    AddonsAnswerReset addons_answer_;
    engine::App app;
    bool mounted = false;
};

// Builds the screen (and the dialog when `dialog_word` is given, typed into its field), then takes
// the picture and compares it with `golden_name`.
inline void match_select_picture(const std::filesystem::path& data, std::optional<std::string> dialog_word,
                                 const std::string& golden_name, bool update) {
    SelectRun run(data);
    ASSERT_TRUE(run.mounted) << "the fixture installation did not mount";
    run.app.update();
    if (!run.has_gpu()) {
        [&] { QUARNEL_NO_GPU("the render plug-in made none"); }();
        return;
    }
    engine::World& w = run.app.world();
    if (dialog_word) {
        auto& d = *w.res_mut<cs::delete_dialog::DeleteDialog>();
        ASSERT_TRUE(d.open_for_selected(*w.res<cs::Roster>()));
        d.edit.set_text(*dialog_word);
    }
    for (int i = 0; i < 4; ++i) run.app.update();
    ASSERT_TRUE(w.res<quarnel_app::glue::art::GlueArt>()->button_up) << "the fixture holds the panel art";
    size_t roots = 0;
    for (auto [ui] : w.query<const cs::screen::CharSelectUi&>()) {
        ++roots;
        EXPECT_TRUE(ui.art_ready);
    }
    ASSERT_EQ(roots, 1u);
    auto shot = run.screenshot();
    ASSERT_TRUE(shot) << "no capture";
    ASSERT_EQ(std::pair(shot->desc.w, shot->desc.h), std::pair(kShotW, kShotH));
    golden::match_golden(golden::rgb_of(*shot), golden_name, update);
}

}  // namespace select_shot
