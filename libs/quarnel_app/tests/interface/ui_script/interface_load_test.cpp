// The interface file loader end to end on the headless driver: over the generated fixture
// installation (its stock interface in interface.MPQ, two addons in the loose AddOns folder), the
// viewer's world with the interface quad pass and the text engine, and one interface host. The
// stock interface is loaded as the entry load builds the core and the addons through the addon
// pass's walk: the strings, the fonts, templates two deep, the screen's parent and a
// status panel, then FixtureBase and FixtureAddon with its anchors, inheriting button, status bar,
// edit box and scripts. The load log is compared with its golden text; ADDON_LOADED,
// VARIABLES_LOADED, PLAYER_ENTERING_WORLD and four ticks run the addon's handlers, which change
// its texts and fill its bar; the window must match its golden picture. The addon's saved variable
// is then written as a Lua chunk, a fresh host runs it before the addon, and the second picture
// shows the count carried over.
//
// To take new goldens, run with QUARNEL_UPDATE_GOLDEN=1 (never under CI), look at
// libs/quarnel_app/tests/ui_script/golden/* (fixture_interface_*, FrameXML.log) and commit them.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/core/env.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/gpu/testing/gpu_required.hpp"
#include "engine/render/plugin.hpp"
#include "quarnel_app/tests/game/golden_picture.hpp"
#include "quarnel_app/tests/interface/ui_scene_support.hpp"
#include "quarnel_app/interface/ui_script/addons/discovery.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/interface/ui_script/addons/walk.hpp"
#include "quarnel_app/interface/ui_script/load_log/load_log.hpp"
#include "quarnel_app/render2d/ui_text/engine/gpu.hpp"
#include "quarnel_app/render2d/ui_text/measurer.hpp"
#include "quarnel_ui/bindings_xml.hpp"
#include "quarnel_ui/script/font_object.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/region.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_ui/source.hpp"
#include "quarnel_world/model_mat/parked.hpp"
#include "tests/fixtures/golden_png.hpp"
#include "tests/fixtures/installation/interface_files.hpp"

namespace quarnel_app::ui_script::load_test {
namespace {

namespace fs = std::filesystem;
namespace inst = quarnel_fixtures::installation;
namespace ui_scene = quarnel_app::testing::ui_scene;
using engine::Image;
using quarnel_app::testing::golden::match_golden;
using quarnel_app::testing::golden::Picture;
using quarnel_app::testing::golden::rgb_of;
using quarnel_ui::script::UiScript;

constexpr uint32_t kW = 640, kH = 360;
// The interface's screen is 768 units high; text is measured at this many window pixels per unit.
constexpr float kUnitsToPixels = float(kH) / 768.0f;

// One booted app whose installed interface host is ticked and painted as the programs do; frames
// are stepped by the test.
class LoadRun {
public:
    explicit LoadRun(const fs::path& data) : env_(ui_scene::sized_scene_env(data, kW, kH)) {
        ui_scene::boot_ui_app(app);
        source.chain = ui_scene::world_chain(app);
        source.addons_root = data.parent_path() / "AddOns";
        fresh_host();
        ui_scene::add_script_painting(app);
    }

    // A new interface host in place of the running one (as a reload or a restart makes).
    void fresh_host() {
        if (!ui_scene::install_fresh_host(app, source)) return;
        // The text engine measures the interface's text once it has started (after the first frame).
        if (const auto* atlas = app.world().res<ui_text::engine::gpu::UiFontAtlas>())
            host().set_text_measurer(std::make_shared<ui_text::measurer::AtlasMeasurer>(atlas->engine, kUnitsToPixels));
        // FrameXML debug logging on, so that clean files write their banners too (FrameXML_Debug's
        // own effect, until the client functions arrive).
        if (eval("tostring(FrameXML_Debug == nil)") == std::vector<std::string>{"true"}) host().model_mut()->framexml_debug = 1;
        else EXPECT_TRUE(host().run("FrameXML_Debug(1)"));
    }

    bool has_gpu() { return app.world().res<engine::render::RenderCaps>() != nullptr; }
    bool has_host() { return installed_vm(app.world()) != nullptr; }
    UiScript& host() { return *installed_vm(app.world()); }
    bool settle() { return quarnel_app::testing::golden::settle_world(app); }

    std::vector<std::string> eval(std::string_view expression) { return ui_scene::eval_texts(host(), expression); }

    // The text a font string of that global name holds; none when it holds none.
    std::optional<std::string> text_of(std::string_view name) {
        auto model = host().model_mut();
        const auto id = model->region_names.find(std::string(name));
        if (id == model->region_names.end()) return std::nullopt;
        const auto region = model->regions_by_id.get(id->second);
        if (!region) return std::nullopt;
        return model->region_data[*region].text;
    }

    engine::env::ScopedEnv env_;
    quarnel_app::testing::golden::ParkedReset parked_;
    engine::App app;
    ui_scene::InterfaceFiles source;
};

// Everything one interface load reported, in load order.
struct LoadOutcome : ui_scene::TocReport {
    std::vector<std::string> saved;  // the names FixtureAddon saves
    std::string log;                 // the load-log file's text
};

// The load-log file's text without its time stamps ("3/7 09:05:02.045  "), one line feed a line.
std::string unstamped(const std::string& text) {
    std::string out;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto at = line.find("  ");
        out += (at == std::string::npos ? line : line.substr(at + 2)) + "\n";
    }
    return out;
}

// Every frame the interface holds, counted through EnumerateFrames.
constexpr std::string_view kFrameCount =
    "(function() local n, f = 0, EnumerateFrames() while f do n = n + 1 f = EnumerateFrames(f) end return n end)()";

// The whole start of an interface session: the stock interface as the entry load builds the core,
// then the two addons through the addon pass's walk (each followed by ADDON_LOADED),
// VARIABLES_LOADED and the entering of the world; `saved_chunk`, when given, runs before the
// addons as the saved-variables file would. The load log is written into the per-user folder
// `home` as the tick's writer does, at a fixed time.
LoadOutcome load_interface(LoadRun& run, const std::optional<std::string>& saved_chunk, const fs::path& home) {
    LoadOutcome out;
    UiScript& host = run.host();
    static_cast<ui_scene::TocReport&>(out) = ui_scene::load_core(host, run.source.reader());
    if (saved_chunk) {
        const auto ran = host.run_chunk_named(
            std::span(reinterpret_cast<const uint8_t*>(saved_chunk->data()), saved_chunk->size()),
            "@WTF\\SavedVariables\\FixtureAddon.lua");
        EXPECT_TRUE(ran) << ran.error().message;
    }
    const std::vector<addons::Addon> found = addons::discover_folder_in(run.source.addons_root);
    addons::Walk walk;
    walk.archives = run.source.reader();
    for (std::string_view addon : {inst::kFixtureBaseAddon, inst::kFixtureAddon}) {
        EXPECT_FALSE(walk.load(host, found, addon)) << addon << " did not load";
        const auto record = std::ranges::find(found, addon, &addons::Addon::name);
        if (addon == inst::kFixtureAddon && record != found.end()) out.saved = record->toc.list("SavedVariables");
    }
    // The walk's problems are the addons' errors and missing files, in load order.
    std::ranges::move(walk.problems, std::back_inserter(out.errors));
    host.fire_event("VARIABLES_LOADED", {});
    host.fire_event("PLAYER_ENTERING_WORLD", {});
    const auto frames = ui_scene::eval_texts(host, std::string("return ") + std::string(kFrameCount));
    out.frames = frames.size() == 1 ? std::stoull(frames[0]) : 0;
    host.finish_ui_load_log();
    const auto writes = host.take_load_log_writes();
    load_log::write_into(home, writes, [] { return load_log::WallTime{3, 7, 9, 5, 2, 45}; });
    out.log = unstamped(ui_scene::read_text(home / "Logs" / "FrameXML.log"));
    return out;
}

class InterfaceLoadScene : public quarnel_app::testing::golden::InstalledScene<InterfaceLoadScene> {
public:
    static constexpr const char* kFolder = "quarnel-ui-interface-load";

protected:
    std::optional<Picture> shoot(LoadRun& run) {
        return quarnel_app::testing::golden::shoot_primary(run.app, kW, kH);
    }
};

TEST_F(InterfaceLoadScene, FixtureInterfaceLoadsRunsItsHandlersAndKeepsItsSavedCount) {
    ASSERT_TRUE(inst::write_loose_addons(data_->parent_path() / "AddOns"));
    LoadRun run(*data_);
    ASSERT_TRUE(run.has_host());
    run.app.update();
    if (!run.has_gpu()) {
        [&] { QUARNEL_NO_GPU("the render plug-in made none"); }();
        return;
    }
    ASSERT_TRUE(run.source.chain) << "no patch chain over the installation";
    const auto* atlas = run.app.world().res<ui_text::engine::gpu::UiFontAtlas>();
    ASSERT_TRUE(atlas) << "no text engine: the installation's fonts did not load";
    run.host().set_text_measurer(std::make_shared<ui_text::measurer::AtlasMeasurer>(atlas->engine, kUnitsToPixels));

    // The stock key bindings are read from the same archive.
    const auto bindings_bytes = run.source.reader()(inst::kBindingsXml);
    ASSERT_TRUE(bindings_bytes);
    const auto bindings = quarnel_ui::bindings_xml::parse(quarnel_ui::source::decode(
        std::string_view(reinterpret_cast<const char*>(bindings_bytes->data()), bindings_bytes->size())));
    ASSERT_TRUE(bindings) << bindings.error().message();
    ASSERT_EQ(bindings->size(), 3u);
    EXPECT_EQ((*bindings)[0].name, "FIXTURE_TOGGLE");
    EXPECT_EQ((*bindings)[0].header, std::optional<std::string>("FIXTURE"));
    EXPECT_TRUE((*bindings)[1].run_on_up);

    const fs::path home = data_->parent_path();
    const LoadOutcome first = load_interface(run, std::nullopt, home);
    quarnel_app::testing::golden::match_golden_text(first.log, "FrameXML.log", update_, ui_scene::golden_dir("ui_script"));
    EXPECT_EQ(first.warnings, std::vector<std::string>{});
    EXPECT_EQ(first.missing, std::vector<std::string>{});
    EXPECT_EQ(first.errors, std::vector<std::string>{});
    // The world frame, UIParent, the status panel, GameTooltip and its bar, the 39 frames of the menu
    // and option stand-ins, the addon's frame, its bar, edit box and button.
    EXPECT_EQ(first.frames, 48u);
    EXPECT_EQ(first.saved, std::vector<std::string>{std::string(inst::kFixtureAddonSaved)});

    // The templates reached the frames, two deep; the handlers ran.
    EXPECT_EQ(run.text_of("FixtureStatusPanelTitle"), std::optional<std::string>("Fixture status"));
    EXPECT_EQ(run.text_of("FixtureStatusPanelLine"), std::optional<std::string>("Waiting for the world"));
    EXPECT_EQ(run.text_of("FixtureAddonFrameButtonLabel"), std::optional<std::string>("Reset"));
    EXPECT_EQ(run.text_of("FixtureAddonFrameCount"), std::optional<std::string>("Loads: 1"));
    EXPECT_EQ(run.text_of("FixtureAddonFrameStatus"), std::optional<std::string>("In the world"));
    EXPECT_EQ(run.eval("FixtureStatusPanel:GetWidth(), FixtureStatusPanel:GetHeight()"),
              (std::vector<std::string>{"220", "90"}));
    EXPECT_EQ(run.eval("FixtureAddonFrameButton:GetWidth(), FixtureAddonFrameButton:GetHeight()"),
              (std::vector<std::string>{"90", "22"}));
    EXPECT_EQ(run.host().widget_kind("FixtureAddonFrameBar"), std::optional<std::string>("StatusBar"));
    EXPECT_EQ(run.host().widget_kind("FixtureAddonFrameEdit"), std::optional<std::string>("EditBox"));

    // Four updates of a quarter second: the bar is half full.
    for (int i = 0; i < 4; ++i) run.host().tick(0.25f);
    run.host().resolve_and_measure();
    EXPECT_EQ(run.eval("FixtureAddonFrameBarFill:GetWidth()"), std::vector<std::string>{"98"});
    EXPECT_EQ(run.eval("tostring(FixtureAddonFrameCount:GetWidth() > 0)"), std::vector<std::string>{"true"}) << "measured";
    EXPECT_EQ(run.host().take_errors(), std::vector<std::string>{});

    ASSERT_TRUE(run.settle()) << "the world around the camera did not finish loading";
    const auto loaded = shoot(run);
    if (!loaded) return;
    match_golden(*loaded, "fixture_interface_640x360.png", update_, ui_scene::golden_dir("ui_script"));

    // A restart: the saved variable written out, a fresh host, the file run before the addon.
    const std::string saved = run.host().saved_variables_bytes_for(first.saved);
    EXPECT_EQ(saved, "FixtureAddonDB = {\n\t[\"loads\"] = 1,\n}\n");
    run.fresh_host();
    const LoadOutcome second = load_interface(run, saved, home);
    EXPECT_EQ(second.log, first.log);
    EXPECT_EQ(run.text_of("FixtureAddonFrameCount"), std::optional<std::string>("Loads: 2"));
    for (int i = 0; i < 4; ++i) run.host().tick(0.25f);
    run.host().resolve_and_measure();
    EXPECT_EQ(run.host().take_errors(), std::vector<std::string>{});
    const auto restarted = shoot(run);
    if (!restarted) return;
    match_golden(*restarted, "fixture_interface_restarted_640x360.png", update_, ui_scene::golden_dir("ui_script"));
    EXPECT_GT(quarnel_app::testing::golden::distance(*loaded, *restarted, 4).first, 0.0)
        << "the restored count shows in the picture";
}

}  // namespace
}  // namespace quarnel_app::ui_script::load_test
