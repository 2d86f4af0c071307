// Addons end to end, over the generated fixture installation (its stock interface in interface.MPQ,
// its loose and user addons in the AddOns folder) with a temporary per-user folder, in two
// processes as two sessions of one character.
//
// The first session boots the headless app, loads the stock interface and runs the addon pass:
// the addons load in list order with their dependencies first, each followed by its saved variables
// and "ADDON_LOADED" (which the widget addon's recorder logs), then "VARIABLES_LOADED" as the entry
// finish fires it; the model frame's facts come from
// the model loader through the tile driver's facts exchange, then scripted input types into the edit box, drags the slider and clicks the
// button that loads the on-demand addon. The window is compared with its golden picture and the
// saved variables are written. The second session reads them back through the same road, shows
// them on the widgets and is pictured too.
//
// Each session runs in a forked child (a GL context is made there, never in this process); the
// child's failures print as it goes and come back as its exit status, with a line in a report
// file for the parent to show.
//
// To take new goldens, run with QUARNEL_UPDATE_GOLDEN=1 (never under CI), look at
// libs/quarnel_app/tests/ui_addons/golden/* and commit them.
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/core/env.hpp"
#include "quarnel_app/tests/game/golden_picture.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"
#include "quarnel_app/tests/interface/ui_scene_support.hpp"
#include "quarnel_app/interface/ui_models/driver.hpp"
#include "quarnel_app/game/ui_models/tiles.hpp"
#include "quarnel_app/interface/ui_saved/addon_files.hpp"
#include "quarnel_app/interface/ui_script/addons/discovery.hpp"
#include "quarnel_app/interface/ui_script/addons/walk.hpp"
#include "quarnel_app/render2d/ui_text/engine/gpu.hpp"
#include "quarnel_app/render2d/ui_text/measurer.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/addon/list.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/measure.hpp"
#include "quarnel_ui/script/types.hpp"
#include "tests/fixtures/installation/interface_files.hpp"
#include "tests/fixtures/installation/user_addons.hpp"

namespace quarnel_app::ui_addons::end_to_end_test {
namespace {

namespace fs = std::filesystem;
namespace inst = quarnel_fixtures::installation;
namespace ui_scene = quarnel_app::testing::ui_scene;
using quarnel_app::testing::golden::match_golden;
using quarnel_app::testing::golden::Picture;
using quarnel_ui::script::UiScript;

constexpr uint32_t kW = 640, kH = 360;
// The interface's screen is 768 units high; text is measured at this many window pixels per unit.
constexpr float kUnitsToPixels = float(kH) / 768.0f;
constexpr float kTickSeconds = 0.05f;
constexpr int kTextureFrames = 4;
constexpr std::string_view kRealm = "Fixture Realm";
constexpr std::string_view kCharacter = "Hero";
constexpr std::string_view kModelFile = "Creature\\TestWolf\\TestWolf.mdx";

// The addons the pass loads, in load order, and what the widget addon's recorder sees of them (it
// loads third, so the first two come before it).
const std::vector<std::string> kRoadOrder = {"FixtureBase", "FixtureAddon", "FixtureWidgets", "FixtureModel",
                                             "FixtureSaved"};
constexpr std::string_view kRecordedLoad =
    "ADDON_LOADED:FixtureWidgets\nADDON_LOADED:FixtureModel\nADDON_LOADED:FixtureSaved\nVARIABLES_LOADED";

// Points of the layout files, in interface units (y upward from the bottom of the screen).
using ui_scene::Point;
constexpr Point kLoadButton{110, 292};  // FixtureWidgetsLoadButton: 40..180 x 280..304
constexpr Point kEdit{45, 250};         // FixtureWidgetsEdit: 40..240 x 240..260
constexpr Point kThumb{86, 208};        // FixtureWidgetsSlider: 40..240 x 200..216; at 20 its thumb is 76..96
constexpr Point kThumbAt70{176, 208};   // the thumb's middle at 70

struct AddonsRun : ui_scene::DrawListRun {
    explicit AddonsRun(const fs::path& data) : DrawListRun(data, ui_scene::sized_scene_env(data, kW, kH)) {}
};

// The host's input entry points as the game side drives them.
using Input = ui_scene::ScriptedInput;

// The per-user places of the character, read as a session start reads them.
// The addon pass's folders for the character, with the installation's AddOns folder as the one
// LoadAddOn reads.
struct SessionPlaces {
    ui_script::addons::PassFolders folders;
};

SessionPlaces places_under(const fs::path& home, const fs::path& addons) {
    engine::env::ScopedEnv env({{"QUARNEL_HOME", home.string()}});
    SessionPlaces places{ui_script::addons::PassFolders::of(CharacterIdentity{std::string(kRealm), std::string(kCharacter)})};
    places.folders.user_addons = addons;
    return places;
}

// The model files the interface asked about, answered by the tile driver's facts exchange over
// the app's asset server (the model loaded, its facts measured); the keys answered. Frames are
// stepped until every wanted key is answered or failed, at most `frames` of them.
std::vector<std::string> answer_model_facts(AddonsRun& run, int frames = 50) {
    ui_models::TileState state;
    std::vector<std::string> answered;
    for (int frame = 0; frame < frames; ++frame) {
        engine::World& world = run.app.world();
        ui_models::exchange_facts(state, run.host().model_facts_wanted(), world.res_mut<engine::AssetServer>(),
                                  world.res<engine::Assets<quarnel_assets::m2::M2Model>>(), false,
                                  [&](const std::string& key, const quarnel_ui::widget::kinds::ModelFileFacts& facts) {
                                      run.host().set_model_facts(key, facts);
                                      answered.push_back(key);
                                  });
        if (state.loading.empty()) break;
        run.app.update();
    }
    return answered;
}

// Whether each named addon is marked loaded in the host's list.
std::vector<bool> loaded_marks(UiScript& host, const std::vector<std::string>& names) {
    std::vector<bool> marks;
    auto model = host.model_mut();
    for (const std::string& name : names) {
        const auto row = quarnel_ui::script::addon::by_name(*model, name);
        marks.push_back(row && model->addon_list.addons[*row].loaded);
    }
    return marks;
}

std::string take_log(AddonsRun& run) {
    const auto log = run.eval("FixtureWidgets_TakeLog()");
    return log.empty() ? std::string() : log.front();
}

// One session up to the entering of the world: the stock interface, the road, the model facts.
// Nothing when the run has no host or GPU (a failure is recorded).
bool enter_session(AddonsRun& run, const SessionPlaces& places, std::shared_ptr<ui_text::measurer::AtlasMeasurer>& measurer) {
    if (!run.has_host()) return false;
    run.app.update();
    if (!run.has_gpu()) {
        ADD_FAILURE() << "no GPU: the render plug-in made none";
        return false;
    }
    const auto* atlas = run.app.world().res<ui_text::engine::gpu::UiFontAtlas>();
    if (!atlas) {
        ADD_FAILURE() << "no text engine: the installation's fonts did not load";
        return false;
    }
    measurer = std::make_shared<ui_text::measurer::AtlasMeasurer>(atlas->engine, kUnitsToPixels);
    UiScript& host = run.host();
    host.set_text_measurer(measurer);

    ui_scene::TocReport stock;
    stock = ui_scene::load_core(host, run.source.reader());
    EXPECT_EQ(stock.errors, std::vector<std::string>{});
    // The server's addon-info reply (none offline) lets scripts see the list.
    host.note_addon_info_reply({});
    const auto reader = run.source.reader();
    const auto problems = ui_script::addons::load_discovered(
        host, ui_script::addons::discover_in(places.folders.user_addons, reader),
        CharacterIdentity{std::string(kRealm), std::string(kCharacter)}, {std::string(kCharacter)}, true, reader,
        places.folders);
    host.fire_event("VARIABLES_LOADED", {});
    host.fire_event("PLAYER_ENTERING_WORLD", {});
    EXPECT_EQ(problems, std::vector<std::string>{});
    EXPECT_EQ(loaded_marks(host, kRoadOrder), std::vector<bool>(kRoadOrder.size(), true));
    EXPECT_EQ(loaded_marks(host, {"FixtureOnDemand"}), std::vector<bool>{false});
    EXPECT_EQ(take_log(run), kRecordedLoad);

    // The model frame asked for its file's facts; the tile driver answers them from the loaded model.
    EXPECT_EQ(answer_model_facts(run), std::vector<std::string>{"creature/testwolf/testwolf"});
    EXPECT_TRUE(host.has_model_facts(kModelFile));
    for (int frame = 0; frame < 2; ++frame) {
        host.tick(kTickSeconds);
        host.resolve_and_measure();
    }
    EXPECT_EQ(host.take_errors(), std::vector<std::string>{});
    return true;
}

std::optional<Picture> shoot(AddonsRun& run) {
    for (int frame = 0; frame < kTextureFrames; ++frame) run.app.update();
    return quarnel_app::testing::golden::shoot_primary(run.app, kW, kH);
}

// The first session: road, input, picture, save.
bool first_session(const fs::path& data, const fs::path& home, bool update) {
    const SessionPlaces places = places_under(home, data.parent_path() / "AddOns");
    EXPECT_TRUE(places.folders.saved_account && places.folders.saved_character) << "no per-user folder";
    if (!places.folders.saved_account || !places.folders.saved_character) return false;
    AddonsRun run(data);
    std::shared_ptr<ui_text::measurer::AtlasMeasurer> measurer;
    if (!enter_session(run, places, measurer)) return false;
    UiScript& host = run.host();
    EXPECT_EQ(run.eval("FixtureSavedAccount.runs, FixtureSavedAccount.volume, tostring(FixtureSavedCharacter.note)"),
              (std::vector<std::string>{"1", "20", "nil"}));
    // No size in its layout file: the implicit size, the 16:9 screen's diagonal (768 x sqrt((16/9)^2 + 1)
    // units) times the wolf's one-yard bounding box on each side.
    EXPECT_EQ(run.eval("FixtureModelView:GetWidth(), FixtureModelView:GetHeight()"),
              (std::vector<std::string>{"1566.51171875", "1566.51171875"}));

    Input in{run, measurer, kTickSeconds};
    in.click(kEdit);
    in.type("hello");
    in.key("ENTER");
    in.move(kThumb);
    in.button(kThumb, true);
    in.move(kThumbAt70);
    in.button(kThumbAt70, false);
    in.click(kLoadButton);
    in.tick();
    EXPECT_EQ(take_log(run), "OnEnterPressed hello\nOnClick FixtureWidgetsLoadButton\nADDON_LOADED:FixtureOnDemand\n"
                             "LoadAddOn FixtureOnDemand 1 nil");
    EXPECT_EQ(run.eval("IsAddOnLoaded('FixtureOnDemand'), FixtureSavedAccount.volume, FixtureSavedCharacter.note, "
                       "FixtureWidgetsBar:GetValue(), FixtureSavedPanelNote:GetText()"),
              (std::vector<std::string>{"1", "70", "hello", "70", "Note: hello"}));
    EXPECT_EQ(host.take_errors(), std::vector<std::string>{});

    EXPECT_TRUE(run.settle()) << "the world around the camera did not finish loading";
    if (auto picture = shoot(run))
        match_golden(*picture, "addons_first_640x360.png", update, ui_scene::golden_dir("ui_addons"));

    const ui_saved::AddonSaveReport saved =
        ui_saved::save_addon_variables(host, {places.folders.saved_account, places.folders.saved_character});
    EXPECT_EQ(saved.written, (std::vector<fs::path>{*places.folders.saved_account / "FixtureAddon.lua",
                                                    *places.folders.saved_account / "FixtureSaved.lua",
                                                    *places.folders.saved_character / "FixtureSaved.lua"}));
    EXPECT_EQ(saved.held, std::vector<fs::path>{});
    EXPECT_EQ(saved.failures, std::vector<std::string>{});
    EXPECT_EQ(ui_scene::read_text(*places.folders.saved_character / "FixtureSaved.lua"),
              std::string(quarnel_app::ui_saved::ADDON_FILE_HEADER) + "FixtureSavedCharacter = {\n\t[\"note\"] = \"hello\",\n}\n");
    return !::testing::Test::HasFailure();
}

// The second session: the same road reads the values back and shows them.
bool second_session(const fs::path& data, const fs::path& home, bool update) {
    const SessionPlaces places = places_under(home, data.parent_path() / "AddOns");
    AddonsRun run(data);
    std::shared_ptr<ui_text::measurer::AtlasMeasurer> measurer;
    if (!enter_session(run, places, measurer)) return false;
    EXPECT_EQ(run.eval("FixtureSavedAccount.runs, FixtureSavedAccount.volume, FixtureSavedCharacter.note, "
                       "FixtureWidgetsEdit:GetText(), FixtureWidgetsSlider:GetValue(), tostring(IsAddOnLoaded('FixtureOnDemand')), "
                       "FixtureAddonDB.loads"),
              (std::vector<std::string>{"2", "70", "hello", "hello", "70", "nil", "2"}));
    EXPECT_EQ(run.host().take_errors(), std::vector<std::string>{});
    EXPECT_TRUE(run.settle()) << "the world around the camera did not finish loading";
    if (auto picture = shoot(run))
        match_golden(*picture, "addons_second_640x360.png", update, ui_scene::golden_dir("ui_addons"));
    return !::testing::Test::HasFailure();
}

// Runs `body` in a forked child; true when it exited with 0. A child that fails or dies leaves a
// line in `report` for the parent.
template <class F>
bool in_child(F body, const fs::path& report) {
    const pid_t pid = fork();
    if (pid == 0) {
        const bool ok = body();
        if (!ok) std::ofstream(report, std::ios::app) << "the session's checks failed (printed above)\n";
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) std::ofstream(report, std::ios::app) << "the session died of signal " << WTERMSIG(status) << "\n";
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class AddonsEndToEndScene : public quarnel_app::testing::golden::InstalledScene<AddonsEndToEndScene> {
public:
    static constexpr const char* kFolder = "quarnel-ui-addons";
};

TEST_F(AddonsEndToEndScene, TwoSessionsLoadTheAddonsTakeInputAndKeepTheirSavedVariables) {
    const fs::path addons = data_->parent_path() / "AddOns";
    ASSERT_TRUE(inst::write_loose_addons(addons));
    ASSERT_TRUE(inst::write_user_addons(addons));
    quarnel_app_test::TempDir home;
    const fs::path report = home.path() / "session-report.txt";
    ASSERT_TRUE(in_child([&] { return first_session(*data_, home.path(), update_); }, report))
        << "first session: " << ui_scene::read_text(report);
    EXPECT_TRUE(in_child([&] { return second_session(*data_, home.path(), update_); }, report))
        << "second session: " << ui_scene::read_text(report);
}

}  // namespace
}  // namespace quarnel_app::ui_addons::end_to_end_test
