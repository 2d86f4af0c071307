// The interface scene tests' headless run, over golden_picture.hpp: the folders kept beside a test,
// the environment its app boots with in a window of its size, the app booted with the interface
// quad pass and the text engine, the host painted into that pass, the host's expressions read as
// texts, and an addon kept beside a test installed and loaded after the stock interface.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/env.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/image.hpp"
#include "engine/render/plugin.hpp"
#include "quarnel_app/game/entities/world_units.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/render2d/shaders/plugin.hpp"
#include "quarnel_app/game/target/hover.hpp"
#include "quarnel_app/tests/game/golden_picture.hpp"
#include "quarnel_app/render2d/ui_pass/plugin.hpp"
#include "quarnel_app/render2d/ui_pass/quad.hpp"
#include "quarnel_app/interface/ui_script/addons/discovery.hpp"
#include "quarnel_app/interface/ui_script/extract/paint.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/interface/ui_script/addons/walk.hpp"
#include "quarnel_app/interface/ui_script/manifest/manifest.hpp"
#include "quarnel_app/interface/ui_script/reference_ui/probes.hpp"
#include "quarnel_app/interface/ui_script/reference_ui/reference_ui.hpp"
#include "quarnel_app/game/ui_script/resources.hpp"
#include "quarnel_app/interface/ui_script/tick/tick.hpp"
#include "quarnel_app/render2d/ui_text/engine/gpu.hpp"
#include "quarnel_app/game/vplates/drive.hpp"
#include "quarnel_app/game/world_backdrop/plugin.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_formats/chain.hpp"
#include "quarnel_formats/install.hpp"
#include "quarnel_ui/status.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/measure.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_world/worldview/worldview.hpp"
#include "tests/fixtures/installation/interface_files.hpp"

namespace quarnel_app::testing::ui_scene {

// A folder of the app's tests (beside their golden folder), such as "ui_input".
inline std::filesystem::path tests_dir(std::string_view folder) {
    return std::filesystem::path(QUARNEL_APP_GOLDEN_DIR).parent_path() / folder;
}

// The golden pictures kept beside the test of that folder.
inline std::filesystem::path golden_dir(std::string_view folder) { return tests_dir(folder) / "golden"; }

// The whole of a file; empty when it cannot be read.
inline std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The viewer's deterministic settings of a capture run (golden::viewer_scene_env) in a w × h window.
inline golden::EnvVars sized_scene_env(const std::filesystem::path& data, uint32_t w, uint32_t h) {
    auto vars = golden::viewer_scene_env(data, true);
    for (auto& [name, value] : vars)
        if (name == "QUARNEL_WIN") value = std::to_string(w) + "x" + std::to_string(h);
    return vars;
}

// Boots the viewer's world with the app's shaders, the interface quad pass and the text engine.
inline void boot_ui_app(engine::App& app) {
    quarnel_world::worldview::boot(app, {"0.0.1", "test", "test", "test", "", "test", "", false});
    quarnel_app::shaders::plugin(app);
    app.add_plugin(ui_pass::PlayerUiPlugin{});
    app.add_plugin(std::make_unique<ui_text::engine::gpu::UiTextPlugin>());
}

// The installation's patch chain: the world assets' once the booted world opened them at its
// start-up, before that one opened over the installation the viewer found, as the world opens its
// own; none without an installation.
inline std::shared_ptr<const quarnel_formats::chain::Chain> world_chain(engine::App& app) {
    if (const auto* assets = app.world().res<quarnel_assets::WorldAssets>()) return assets->chain;
    const auto data = quarnel_formats::install::game_data();
    if (!data) return nullptr;
    auto chain = quarnel_formats::chain::Chain::open(*data);
    if (!chain) return nullptr;
    return std::make_shared<const quarnel_formats::chain::Chain>(std::move(*chain));
}

// The results of an expression as texts, or the error's text as the one result.
inline std::vector<std::string> eval_texts(quarnel_ui::script::UiScript& host, std::string_view expression) {
    auto results = host.eval(expression);
    return results ? *results : std::vector<std::string>{"error: " + results.error().message};
}

// A patch chain read as the addon pass reads the archives; nothing without a chain.
inline ui_script::addons::ArchiveReader chain_reader(std::shared_ptr<const quarnel_formats::chain::Chain> chain) {
    return [chain = std::move(chain)](std::string_view path) -> std::optional<std::vector<uint8_t>> {
        if (!chain) return std::nullopt;
        auto bytes = chain->read(path);
        if (!bytes) return std::nullopt;
        return std::move(*bytes);
    };
}

// Where a scene's interface comes from: the installation's archives and its loose AddOns folder.
struct InterfaceFiles {
    std::shared_ptr<const quarnel_formats::chain::Chain> chain;
    std::filesystem::path addons_root;
    ui_script::addons::ArchiveReader reader() const { return chain_reader(chain); }
};

// The interface's tick as the programs run it (tick::tick_host over the installed interpreter: the
// screen fitted to the primary window at interface scale 1, the text measurer seated, the text
// measured and the layout resolved), with no time passing: the tests move the host's clock
// themselves. The screen-size hook is left out, so no frame is re-seated on a resize.
inline void tick_without_time(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> vm,
                              ui_script::tick::PrimaryWindows windows,
                              engine::Option<engine::Res<ui_text::engine::gpu::UiFontAtlas>> atlas,
                              engine::ResMut<ui_script::UiFrameCost> cost, engine::ResMut<ui_script::UiClock> clock,
                              engine::ResMut<ui_script::UiPassState> pass,
                              engine::Local<ui_script::tick::MeasurerSeat> seat) {
    pass.edit().ticked = false;
    const auto window = windows.single();
    if (!vm || !window) return;
    const engine::platform::Window& w = std::get<0>(*window);
    ui_script::tick::TickFrame frame;
    frame.window = {w.physical.x, w.physical.y, w.scale_override, w.scale_factor};
    ui_script::tick::tick_host((*vm).edit(), frame, *seat, atlas ? &(*atlas).get() : nullptr, cost.edit(), clock.edit(),
                               pass.edit(), nullptr, nullptr);
}

// Ticks the world's installed interpreter without time and paints it through the programs' paint
// (extract::paint_script) into the quad pass; lets the interface claim the world's backdrop.
inline void add_script_painting(engine::App& app) {
    app.world().init_resource<ui_script::UiPassState>();
    app.world().init_resource<ui_script::UiFrameCost>();
    app.world().init_resource<ui_script::UiClock>();
    std::vector<engine::SystemConfigs> steps;
    steps.push_back(engine::system<&tick_without_time>("quarnel_app::testing::ui_scene::tick_without_time"));
    steps.push_back(engine::system<&ui_script::extract::paint_script>("quarnel_app::ui_script::extract::paint_script"));
    app.add_systems(engine::Update, engine::SystemConfigs(std::move(steps)).chain().in_set(ui_pass::UiQuadAppend));
    app.add_systems(engine::Update, engine::system<&world_backdrop::claim_backdrop>("quarnel_app::world_backdrop::claim_backdrop"));
}

// A new interpreter with the render probes the programs give it (answering from the archives and
// the loose AddOns folder), installed as the world's script host in place of any before it.
inline bool install_fresh_host(engine::App& app, const InterfaceFiles& source) {
    auto vm = quarnel_ui::script::UiScript::create();
    if (!vm) {
        ADD_FAILURE() << "interface host: " << vm.error().message;
        return false;
    }
    ui_script::reference_ui::install_addon_asset_resolvers(*vm, {source.chain, source.addons_root});
    ui_script::install_vm(app.world(), std::move(*vm));
    return true;
}

// One booted app whose installed interface host is ticked and painted as the programs do, into
// the quad pass; frames are stepped by the test. `env` is set while the app lives.
class DrawListRun {
public:
    DrawListRun(const std::filesystem::path& data, const golden::EnvVars& env) : env_(env) {
        boot_ui_app(app);
        source.chain = world_chain(app);
        source.addons_root = data.parent_path() / "AddOns";
        if (install_fresh_host(app, source)) add_script_painting(app);
    }

    bool has_host() { return ui_script::installed_vm(app.world()) != nullptr; }
    bool has_gpu() { return app.world().res<engine::render::RenderCaps>() != nullptr; }
    quarnel_ui::script::UiScript& host() { return *ui_script::installed_vm(app.world()); }
    bool settle() { return golden::settle_world(app); }
    std::optional<engine::Image> screenshot() { return golden::capture_primary(app); }
    std::vector<std::string> eval(std::string_view expression) { return eval_texts(host(), expression); }

    engine::env::ScopedEnv env_;
    golden::ParkedReset parked_;
    engine::App app;
    InterfaceFiles source;
};

// The host's input entry points as the game side drives them in its input stage, each followed by
// the layout its handlers may have changed and the paint stage's measuring of the focused edit
// box's glyph advances. A tick is `tick_seconds` long.
// A point of the screen in interface units (y upward from its bottom).
struct Point {
    float x, y;
};

struct ScriptedInput {
    DrawListRun& run;
    std::shared_ptr<quarnel_ui::script::measure::TextMeasure> measurer;
    float tick_seconds;
    quarnel_ui::script::UiScript& host() { return run.host(); }
    void settle() {
        host().resolve();
        if (const auto request = host().editbox_advances_request(); request && measurer) {
            auto answer = measurer->editbox_advances(*request);
            host().set_editbox_advances(request->script_id, request->key, std::move(answer.advances),
                                        std::move(answer.row_starts), answer.line_height);
        }
    }
    void move(Point p) {
        host().mouse_move(p.x, p.y);
        settle();
    }
    void button(Point p, bool down) {
        host().mouse_button(p.x, p.y, "LeftButton", down);
        settle();
    }
    void click(Point p) {
        move(p);
        button(p, true);
        button(p, false);
    }
    void wheel(Point p, float delta) {
        host().mouse_wheel(p.x, p.y, delta);
        settle();
    }
    // Characters one at a time, as a keyboard delivers them.
    void type(std::string_view text) {
        for (const char c : text) {
            host().char_input(std::string_view(&c, 1));
            settle();
        }
    }
    void key(std::string_view name) {
        host().key_input(name);
        settle();
    }
    void tick() {
        host().tick(tick_seconds);
        settle();
    }
};

// Copies the addon folder `from` into the installation's AddOns folder as `name`.
inline bool install_addon(const std::filesystem::path& from, const std::filesystem::path& addons, std::string_view name) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path target = addons / name;
    fs::create_directories(target, ec);
    if (ec) return false;
    fs::copy(from, target, fs::copy_options::overwrite_existing | fs::copy_options::recursive, ec);
    return !ec;
}

// Everything the interface loads reported, in load order.
struct TocReport {
    std::vector<std::string> warnings, errors, missing;
    uint64_t frames = 0;
    void take(ui_script::addons::FilesLoad load) {
        std::ranges::move(load.warnings, std::back_inserter(warnings));
        std::ranges::move(load.errors, std::back_inserter(errors));
        std::ranges::move(load.missing, std::back_inserter(missing));
        frames += load.frames_materialized;
    }
};

// The core of the archives as the entry load builds it: every file of the core manifest through
// the addon pass's file loader into the core's status, then the core closed (its load-log lines
// under its banner, its binding commands). A missing manifest takes the entry load's fallback and
// is reported missing.
inline TocReport load_core(quarnel_ui::script::UiScript& host, const ui_script::addons::ArchiveReader& archives) {
    TocReport out;
    const auto core = ui_script::reference_ui::core(archives);
    if (!core) {
        (void)ui_script::manifest::load_core_missing(host, archives);
        out.missing.push_back(std::string(ui_script::reference_ui::kCoreManifestPath) + ": not found");
        return out;
    }
    quarnel_ui::status::Status status;
    out.take(ui_script::addons::load_files_reporting(*core, host, core->prefix(), core->toc.files(), status, archives));
    std::ranges::move(ui_script::manifest::close_core(host, std::move(status), archives), std::back_inserter(out.errors));
    return out;
}

// The stock interface, then the one addon of the loose AddOns folder (its files through the addon
// pass's file loader, as discovery found it; ADDON_LOADED after it), VARIABLES_LOADED and the
// entering of the world.
inline TocReport load_with_addon(quarnel_ui::script::UiScript& host, const InterfaceFiles& source, std::string_view addon) {
    namespace ad = ui_script::addons;
    const ad::ArchiveReader archives = source.reader();
    TocReport out = load_core(host, archives);
    const std::vector<ad::Addon> found = ad::discover_folder_in(source.addons_root);
    const auto it = std::ranges::find(found, addon, &ad::Addon::name);
    if (it == found.end()) {
        out.missing.push_back(std::string(addon) + ": not discovered");
    } else {
        quarnel_ui::status::Status status;
        out.take(ad::load_files_reporting(*it, host, ad::walk_prefix(*it), it->toc.files(), status, archives));
        host.report_load_status(std::move(status));
    }
    host.fire_event("ADDON_LOADED", {quarnel_ui::script::types::ScriptValue(std::string(addon))});
    host.fire_event("VARIABLES_LOADED", {});
    host.fire_event("PLAYER_ENTERING_WORLD", {});
    return out;
}

// The middle of the health plate of the unit with that GUID, in window pixels: the plate's top centre
// stands over the unit's overhead point. None while the unit is gone or the camera does not see it.
inline std::optional<glm::dvec2> plate_middle(engine::World& world, uint64_t guid) {
    const auto view = target::hover::cursor_view(world);
    const auto* index = world.res<net::GuidIndex>();
    const auto unit = index ? index->find(guid) : std::nullopt;
    const auto* at = unit ? world.get<engine::Transform>(*unit) : nullptr;
    if (!view || !at) return std::nullopt;
    const glm::vec3 anchor =
        entities::world_units::overhead_anchor(world, *unit, *at) + glm::vec3(0.0f, vplates::kPlateLift, 0.0f);
    const auto top = view->project(anchor);
    if (!top) return std::nullopt;
    const float plate_h = std::round(0.025f * vplates::plate_basis(view->logical_size.x, view->logical_size.y));
    return glm::dvec2(top->x, top->y + plate_h / 2.0) * double(view->scale);
}

}  // namespace quarnel_app::testing::ui_scene
