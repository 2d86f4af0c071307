// The layer's options window over the fixture core: its rows' stores, the staged sliders and the
// Apply button, the read-outs, the drop-downs' shown values, the search and the dependencies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quarnel_app/ui_script/addons/addon.hpp"
#include "quarnel_ui/framexml.hpp"
#include "quarnel_ui/loader.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/source.hpp"
#include "quarnel_ui/status.hpp"
#include "quarnel_ui/toc.hpp"
#include "tests/fixtures/installation/global_strings_files.hpp"
#include "tests/fixtures/installation/interface_files.hpp"

namespace {

using quarnel_ui::script::UiScript;
namespace inst = quarnel_fixtures::installation;
namespace addons = quarnel_app::ui_script::addons;

// Gives a path one form for lookups: "Interface/FrameXML/A.xml" becomes
// "interface\framexml\a.xml". The lambda takes an unsigned char because tolower is undefined for
// negative values other than EOF.
std::string options_test_lower(std::string_view text) {
    std::string out(text);
    std::ranges::transform(out, out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    std::ranges::replace(out, '/', '\\');
    return out;
}

// The fixture core's files by lower-cased archive path.
std::map<std::string, std::string> options_test_core_files() {
    std::map<std::string, std::string> files;
    for (auto& [path, bytes] : inst::global_string_files()) files[options_test_lower(path)] = {bytes.begin(), bytes.end()};
    // Runs second, so a path present in both sets keeps the FrameXML bytes.
    for (auto& [path, bytes] : inst::framexml_files()) files[options_test_lower(path)] = {bytes.begin(), bytes.end()};
    return files;
}

// Every problem of the files loaded, in load order.
struct OptionsLoad {
    std::vector<std::string> problems;
};

// Loads one file as Lua or as XML and adds what went wrong to the list instead of stopping, so one
// run reports the problems of every file.
void options_test_load_file(UiScript& host, const std::string& path, const std::optional<std::string>& bytes,
                            const quarnel_ui::loader::Provider& provider, OptionsLoad& out) {
    if (!bytes) {
        out.problems.push_back(path + ": not found");
        return;
    }
    if (quarnel_ui::status::runs_as_lua(path)) {
        const std::string_view code = quarnel_ui::source::chunk(*bytes);
        // Lua takes a chunk name starting with "@" as a file name, so error messages show the
        // path. The code is handed over as a view and a span, so the bytes must stay alive during
        // the call.
        const auto ran = host.run_chunk_named(
            std::span(reinterpret_cast<const uint8_t*>(code.data()), code.size()), "@" + path);
        if (!ran) out.problems.push_back(path + ": " + ran.error().message);
        return;
    }
    auto parsed = quarnel_ui::framexml::parse(quarnel_ui::source::decode(std::string_view(*bytes)));
    if (!parsed) {
        out.problems.push_back(path + ": " + parsed.error().message());
        return;
    }
    // Files the XML refers to are fetched through the provider. Script errors and files not found
    // come back in separate lists, and both count as problems.
    auto report = quarnel_ui::loader::load_in(host, *parsed, path, provider);
    for (auto& e : report.errors) out.problems.push_back(path + ": " + e);
    for (auto& e : report.missing) out.problems.push_back(path + ": missing " + e);
}

// A host with the fixture core, the cvars the rows use, and the layer's first three files.
struct OptionsWindow : ::testing::Test {
    // GoogleTest builds a new fixture object for each test, so no script state carries over from
    // one to the next.
    UiScript host{std::move(*UiScript::create())};
    OptionsLoad load;

    void SetUp() override {
        const auto core = options_test_core_files();
        // Tries the path as given, then under Interface\FrameXML, so a bare file name is found
        // too. It holds the local map by reference and must not be used after SetUp returns.
        const quarnel_ui::loader::Provider provider = [&core](std::string_view path) -> std::optional<std::string> {
            auto it = core.find(options_test_lower(path));
            if (it == core.end()) it = core.find(options_test_lower("Interface\\FrameXML\\" + std::string(path)));
            if (it == core.end()) return std::nullopt;
            return it->second;
        };
        // The cvars come first, so that scripts running while the files load can already read
        // them.
        ASSERT_TRUE(host.run(kCvars));
        const auto toc = quarnel_ui::toc::Toc::parse(*provider(inst::kFrameXmlToc));
        // The table of contents sets the load order, since later files may build on what earlier
        // ones define.
        for (const std::string& file : toc.files()) {
            const std::string path = "Interface\\FrameXML\\" + file;
            options_test_load_file(host, path, provider(path), provider, load);
        }
        // The layer's files follow the core, with the templates ahead of the pages. One that
        // cannot be read stays empty and is listed as not found.
        for (const char* file : {"ScrollTemplates.xml", "KeyBindingsPage.xml", "OptionsFrame.xml"}) {
            const auto bytes = addons::read_layer_file(addons::layer_files(), file);
            std::optional<std::string> text;
            if (bytes) text = std::string(bytes->begin(), bytes->end());
            options_test_load_file(host, file, text, provider, load);
        }
        // Empties the host's own error list after loading; the problems gathered above are kept
        // apart from it.
        host.take_errors();
    }

    // Joins several results with a bar, so 1 and 0 read as "1|0". A failure comes back as text
    // starting with "error: ", which makes a comparison fail with the message in view.
    std::string eval(std::string_view expression) {
        auto results = host.eval(expression);
        if (!results) return "error: " + results.error().message;
        std::string joined;
        for (size_t i = 0; i < results->size(); ++i) joined += (i ? "|" : "") + (*results)[i];
        return joined;
    }
    // A failed ASSERT leaves only this helper; the calling test goes on.
    void run(std::string_view code) {
        const auto ran = host.run(code);
        ASSERT_TRUE(ran) << ran.error().message;
    }

    static constexpr std::string_view kCvars = R"lua(
        for name, value in pairs({ deselectOnClick = "1", cameraYawMoveSpeed = "180", cameraPitchMoveSpeed = "90",
                cameraDistanceMaxFactor = "1", cameraSmoothStyle = "1", uiScale = "0.9", CombatDamage = "1",
                PetMeleeDamage = "1", PetSpellDamage = "1", MasterSoundEffects = "1", UnitNamePlayer = "1" }) do
            RegisterCVar(name, value);
        end
    )lua";
};

// Comparing with an empty list, not just testing for emptiness, prints each problem on failure. A
// missing frame would give an error text instead of "0".
TEST_F(OptionsWindow, LoadsCleanAndHidden) {
    EXPECT_EQ(load.problems, std::vector<std::string>{});
    EXPECT_EQ(eval("QuarnelOptionsFrame:IsShown() and 1 or 0"), "0");
}

}  // namespace
