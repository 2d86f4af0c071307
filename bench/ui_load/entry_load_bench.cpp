// The in-game interface build of a world entry, stage by stage, over a generated installation: a
// core of 40 files (a quarter Lua, the rest layout documents of templates and frames) in the game's
// archives and 20 addons in the per-user AddOns folder, half of them depending on the one before.
// Each iteration builds a fresh interpreter and runs the staged load's own stage functions back to back:
// preparation, the core files one by one, the core's close, the embedded layer, the positions, the
// addons and the finish with the close. In the same iteration, outside the timed stages, every one
// of those files is read and parsed with nothing else done (the layout documents by the layout
// reader, the Lua chunks compiled and dropped by a bare interpreter), which is the baseline.
//
// Counters: "<stage>_ms" per stage; "ratio" the whole build over the bare read and parse;
// "<stage>_of_budget" and "core_file_max_of_budget" each over the staged load's 8 ms per-frame
// budget (the core is checked between files, so its worst file is what one frame must hold); and
// "frames_at_budget", the build's whole time over 8 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <lua.hpp>

#include "engine/app/app.hpp"
#include "quarnel_app/interface/ui_script/addons/addon.hpp"
#include "quarnel_app/interface/ui_script/lifecycle/entry_load.hpp"
#include "quarnel_app/interface/ui_script/lifecycle/entry_prepare.hpp"
#include "quarnel_app/interface/ui_script/reference_ui/reference_ui.hpp"
#include "quarnel_ui/framexml.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/source.hpp"
#include "quarnel_ui/status.hpp"
#include "quarnel_ui/toc.hpp"
#include "tests/fixtures/mpq_writer.hpp"

namespace {

namespace fs = std::filesystem;
namespace addons = quarnel_app::ui_script::addons;
namespace lifecycle = quarnel_app::ui_script::lifecycle;
namespace reference_ui = quarnel_app::ui_script::reference_ui;
using quarnel_ui::script::UiScript;

constexpr int kCoreFiles = 40;
constexpr int kAddons = 20;
constexpr double kFrameBudgetMs = 8.0;

std::vector<uint8_t> entry_bench_bytes(std::string_view text) { return {text.begin(), text.end()}; }

// Core file `i`: every fourth a Lua file of helpers, the others a template and eight frames
// inheriting it, each with a texture, a font string and an OnLoad script.
std::string core_file_text(int i, bool lua) {
    if (lua) {
        std::string text = fmt::format("-- core helpers {}\nBenchCore{} = {{ loaded = 0 }}\n", i, i);
        for (int f = 0; f < 12; ++f)
            text += fmt::format("function BenchCore{}_Helper{}(a, b)\n  local t = {{}}\n  for k = 1, 4 do t[k] = "
                                "(a or 0) + k * (b or 1) end\n  return t\nend\n",
                                i, f);
        return text;
    }
    std::string text = fmt::format(R"(<Ui>
  <Frame name="BenchCore{0}Template" virtual="true">
    <Size><AbsDimension x="120" y="24"/></Size>
    <Layers>
      <Layer level="BACKGROUND">
        <Texture name="$parentBack" setAllPoints="true"><Color r="0.1" g="0.1" b="0.2" a="0.8"/></Texture>
      </Layer>
      <Layer level="ARTWORK"><FontString name="$parentLabel" text="BENCH"/></Layer>
    </Layers>
  </Frame>
)",
                                   i);
    for (int f = 0; f < 8; ++f)
        text += fmt::format(R"(  <Frame name="BenchCore{0}Frame{1}" inherits="BenchCore{0}Template" parent="UIParent" hidden="true">
    <Anchors><Anchor point="TOPLEFT"><Offset><AbsDimension x="{2}" y="{3}"/></Offset></Anchor></Anchors>
    <Scripts><OnLoad>this.bench = {1};</OnLoad></Scripts>
  </Frame>
)",
                            i, f, f * 10, -i * 4);
    text += "</Ui>\n";
    return text;
}

// The core's archive files, its table of contents first; file 0 makes the screen's parent frame.
std::vector<std::pair<std::string, std::string>> core_files() {
    std::vector<std::pair<std::string, std::string>> files;
    std::string toc = "## Interface: 11200\n";
    files.emplace_back("Interface\\FrameXML\\BenchScreen.xml", "<Ui>\n  <Frame name=\"UIParent\" setAllPoints=\"true\"/>\n</Ui>\n");
    toc += "BenchScreen.xml\n";
    for (int i = 1; i < kCoreFiles; ++i) {
        const bool lua = i % 4 == 0;
        const std::string name = fmt::format("BenchCore{}.{}", i, lua ? "lua" : "xml");
        files.emplace_back("Interface\\FrameXML\\" + name, core_file_text(i, lua));
        toc += name + "\n";
    }
    files.emplace(files.begin(), std::string(reference_ui::kCoreManifestPath), toc);
    files.emplace_back("Interface\\FrameXML\\Bindings.xml",
                       "<Bindings>\n  <Binding name=\"BENCH_TOGGLE\">BenchCore1Frame0:Show();</Binding>\n</Bindings>\n");
    files.emplace_back("WTF\\DefaultBindings.wtf", "bind B BENCH_TOGGLE\r\n");
    return files;
}

// Addon `i` (1-based): a Lua file with a saved variable and an event handler, and a layout file of
// four frames; every even one depends on the one before.
std::vector<std::pair<std::string, std::string>> addon_files(int i) {
    const std::string name = fmt::format("BenchAddon{:02}", i);
    std::string toc = fmt::format("## Interface: 11200\n## Title: Bench addon {}\n## SavedVariables: {}DB\n", i, name);
    if (i % 2 == 0) toc += fmt::format("## Dependencies: BenchAddon{:02}\n", i - 1);
    toc += name + ".lua\n" + name + ".xml\n";
    std::string lua = fmt::format("{0} = {{ seen = 0 }}\nfunction {0}_OnEvent()\n  if event == \"ADDON_LOADED\" "
                                  "then\n    {0}DB = {0}DB or {{ loads = 0 }}\n    {0}DB.loads = {0}DB.loads + 1\n  end\n"
                                  "  {0}.seen = {0}.seen + 1\nend\n",
                                  name);
    std::string xml = "<Ui>\n";
    for (int f = 0; f < 4; ++f)
        xml += fmt::format(R"(  <Frame name="{0}Frame{1}" parent="UIParent" hidden="true">
    <Size><AbsDimension x="64" y="32"/></Size>
    <Layers><Layer level="ARTWORK"><FontString name="$parentText" text="{0}"/></Layer></Layers>
    <Scripts>
      <OnLoad>this:RegisterEvent("ADDON_LOADED");</OnLoad>
      <OnEvent>{0}_OnEvent();</OnEvent>
    </Scripts>
  </Frame>
)",
                           name, f);
    xml += "</Ui>\n";
    return {{name + "\\" + name + ".toc", toc}, {name + "\\" + name + ".lua", lua}, {name + "\\" + name + ".xml", xml}};
}

quarnel_fixtures::MpqFile archive_file(std::string name, std::string_view text) {
    quarnel_fixtures::MpqFile file;
    file.name = std::move(name);
    file.data = entry_bench_bytes(text);
    return file;
}

bool write_text_file(const fs::path& path, std::string_view text) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), std::streamsize(text.size()));
    return bool(out);
}

// The generated installation and per-user folder under one temporary folder, with the process
// environment pointing at them (before the first read of the game's archives).
struct BenchInstall {
    fs::path root = fs::temp_directory_path() / fmt::format("quarnel-entry-load-bench-{}", ::getpid());
    std::vector<std::string> core_paths;     // archive paths of the core files, manifest order
    std::vector<fs::path> addon_paths;       // every addon file on disk
    std::vector<std::string> layer_names;    // the embedded layer's files

    BenchInstall() {
        fs::remove_all(root);
        std::vector<quarnel_fixtures::MpqFile> archive;
        std::string listfile;
        for (auto& [path, text] : core_files()) {
            if (path.starts_with("Interface\\FrameXML\\Bench")) core_paths.push_back(path);
            listfile += path + "\r\n";
            archive.push_back(archive_file(path, text));
        }
        archive.push_back(archive_file("(listfile)", listfile));
        fs::create_directories(root / "Data");
        quarnel_fixtures::write_mpq_file(root / "Data" / "interface.MPQ", archive);
        for (int i = 1; i <= kAddons; ++i)
            for (auto& [relative, text] : addon_files(i)) {
                std::string path = relative;
                for (char& c : path)
                    if (c == '\\') c = '/';
                const fs::path on_disk = root / "home" / "AddOns" / path;
                if (!write_text_file(on_disk, text)) {
                    std::fprintf(stderr, "writing %s failed\n", on_disk.c_str());
                    std::abort();
                }
                addon_paths.push_back(on_disk);
            }
        for (const auto& file : addons::layer_files()) layer_names.emplace_back(file.name);
        ::setenv("QUARNEL_DATA", (root / "Data").c_str(), 1);
        ::setenv("QUARNEL_HOME", (root / "home").c_str(), 1);
    }
    ~BenchInstall() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

BenchInstall& bench_install() {
    static BenchInstall install;
    return install;
}

double entry_bench_ms_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Reads and parses one file as the loader would take it, building nothing: a layout document by
// the layout reader, a Lua chunk compiled by `L` and dropped, a table of contents by its parser.
size_t bare_parse(lua_State* L, std::string_view name, const std::string& bytes) {
    const std::string text = quarnel_ui::source::decode(std::string_view(bytes));
    if (name.ends_with(".lua")) {
        const int status = luaL_loadbuffer(L, text.data(), text.size(), "bench");
        lua_pop(L, 1);
        return size_t(status == 0);
    }
    if (name.ends_with(".toc")) return quarnel_ui::toc::Toc::parse(text).files().size();
    const auto doc = quarnel_ui::framexml::parse(text);
    return doc ? 1 : 0;
}

std::string read_disk_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The baseline: every file of the build read and parsed once.
size_t bare_read_and_parse(const BenchInstall& install, lua_State* L) {
    size_t seen = 0;
    for (const auto& path : install.core_paths) {
        const auto bytes = reference_ui::read(path);
        if (bytes) seen += bare_parse(L, path, std::string(bytes->begin(), bytes->end()));
    }
    for (const auto& name : install.layer_names) {
        const auto bytes = addons::read_layer_file(addons::layer_files(), name);
        if (bytes) seen += bare_parse(L, name, std::string(bytes->begin(), bytes->end()));
    }
    for (const auto& path : install.addon_paths) seen += bare_parse(L, path.filename().string(), read_disk_file(path));
    return seen;
}

struct StageTimes {
    double prepare = 0, core = 0, core_file_max = 0, close_core = 0, layer = 0, positions = 0, third_party = 0,
           finish = 0;
    double total() const { return prepare + core + close_core + layer + positions + third_party + finish; }
};

// One whole build into a fresh interpreter of a fresh world through the staged load's own stage
// functions, each stage timed.
void run_entry_build(const lifecycle::EntrySteps& steps, StageTimes& times) {
    engine::App app;
    engine::World& world = app.world();
    std::optional<UiScript> made = steps.new_vm(world);
    if (!made) {
        std::fprintf(stderr, "no interpreter\n");
        std::abort();
    }
    UiScript vm = std::move(*made);

    auto start = std::chrono::steady_clock::now();
    const lifecycle::EntryInputs inputs = steps.prepare(world, vm);
    vm.set_instruction_budget(lifecycle::kBuildInstructionBudget);
    vm.push_sound_suppression();
    const std::optional<addons::Addon> core = steps.resolve_core();
    times.prepare += entry_bench_ms_since(start);

    if (core) {
        quarnel_ui::status::Status core_status;
        for (size_t file = 0; file < core->toc.files().size(); ++file) {
            const auto file_start = std::chrono::steady_clock::now();
            steps.load_core_file(*core, vm, file, core_status);
            const double ms = entry_bench_ms_since(file_start);
            times.core += ms;
            if (ms > times.core_file_max) times.core_file_max = ms;
        }
        start = std::chrono::steady_clock::now();
        steps.close_core(vm, std::move(core_status));
        times.close_core += entry_bench_ms_since(start);
    } else {
        std::fprintf(stderr, "no core manifest in the generated archive\n");
        std::abort();
    }

    start = std::chrono::steady_clock::now();
    steps.load_layer(vm);
    times.layer += entry_bench_ms_since(start);

    start = std::chrono::steady_clock::now();
    steps.bootstrap_positions(vm);
    times.positions += entry_bench_ms_since(start);

    start = std::chrono::steady_clock::now();
    steps.load_third_party(vm, inputs);
    times.third_party += entry_bench_ms_since(start);

    start = std::chrono::steady_clock::now();
    steps.finish(world, vm, inputs);
    vm.pop_sound_suppression();
    steps.close(world, std::move(vm), inputs.identity);
    times.finish += entry_bench_ms_since(start);
}

void BM_EntryLoadCoreOf40With20Addons(benchmark::State& state) {
    const BenchInstall& install = bench_install();
    const lifecycle::EntrySteps steps = lifecycle::ordinary_entry_steps();
    lua_State* bare = luaL_newstate();
    StageTimes times;
    double baseline_ms = 0.0;
    int64_t runs = 0;
    for (auto _ : state) {
        run_entry_build(steps, times);
        ++runs;
        state.PauseTiming();
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(bare_read_and_parse(install, bare));
        baseline_ms += entry_bench_ms_since(start);
        state.ResumeTiming();
    }
    lua_close(bare);
    if (runs == 0) return;
    const double n = double(runs);
    const std::pair<const char*, double> stages[] = {
        {"prepare", times.prepare},     {"core", times.core},           {"close_core", times.close_core},
        {"layer", times.layer},         {"positions", times.positions}, {"third_party", times.third_party},
        {"finish", times.finish},
    };
    for (const auto& [name, ms] : stages) {
        state.counters[fmt::format("{}_ms", name)] = ms / n;
        state.counters[fmt::format("{}_of_budget", name)] = ms / n / kFrameBudgetMs;
    }
    state.counters["core_file_max_of_budget"] = times.core_file_max / kFrameBudgetMs;
    state.counters["bare_read_parse_ms"] = baseline_ms / n;
    state.counters["ratio"] = baseline_ms > 0 ? times.total() / baseline_ms : 0.0;
    state.counters["frames_at_budget"] = times.total() / n / kFrameBudgetMs;
}
BENCHMARK(BM_EntryLoadCoreOf40With20Addons)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
