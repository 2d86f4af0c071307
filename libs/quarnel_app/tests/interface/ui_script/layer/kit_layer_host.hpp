// A headless script host with the fixture installation's own small core loaded file by file and the
// embedded interface layer loaded over it as an interface build loads it, for the tests of the
// layer's scroll kit, adapters and script log.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/interface/ui_script/addons/addon.hpp"
#include "quarnel_ui/framexml.hpp"
#include "quarnel_ui/loader.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/cvars/state.hpp"
#include "quarnel_ui/script/measure.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_ui/source.hpp"
#include "quarnel_ui/toc.hpp"
#include "tests/fixtures/installation/global_strings_files.hpp"
#include "tests/fixtures/installation/interface_files.hpp"

namespace quarnel_app::ui_script::kit_test {

// Interface files by path, looked up with "\" and "/" alike and in any letter case.
class KitFileSet {
public:
    void add(std::string_view path, std::string bytes) { files_[key(path)] = std::move(bytes); }
    std::optional<std::string> read(std::string_view path) const {
        const auto found = files_.find(key(path));
        if (found == files_.end()) return std::nullopt;
        return found->second;
    }

private:
    static std::string key(std::string_view path) {
        std::string out(path);
        for (char& c : out) c = c == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return out;
    }
    std::map<std::string, std::string> files_;
};

inline KitFileSet kit_fixture_core() {
    KitFileSet set;
    for (auto& [path, bytes] : quarnel_fixtures::installation::framexml_files())
        set.add(path, std::string(bytes.begin(), bytes.end()));
    for (auto& [path, bytes] : quarnel_fixtures::installation::global_string_files())
        set.add(path, std::string(bytes.begin(), bytes.end()));
    return set;
}

// One listed file run as Lua or loaded as layout XML; its problems appended to `problems`.
inline void kit_load_file(quarnel_ui::script::UiScript& host, const KitFileSet& set, const std::string& path,
                          std::vector<std::string>& problems) {
    const auto bytes = set.read(path);
    if (!bytes) {
        problems.push_back(path + ": not found");
        return;
    }
    if (addons::is_lua(path)) {
        const std::string_view code = quarnel_ui::source::chunk(*bytes);
        const auto ran =
            host.run_chunk_named(std::span(reinterpret_cast<const uint8_t*>(code.data()), code.size()), "@" + path);
        if (!ran) problems.push_back(path + ": " + ran.error().message);
        return;
    }
    const auto parsed = quarnel_ui::framexml::parse(quarnel_ui::source::decode(std::string_view(*bytes)));
    if (!parsed) {
        problems.push_back(path + ": " + parsed.error().message());
        return;
    }
    auto report = quarnel_ui::loader::load_in(host, *parsed, path,
                                              [&set](std::string_view included) { return set.read(included); });
    for (auto& text : report.errors) problems.push_back(path + ": " + text);
    for (auto& text : report.missing) problems.push_back(path + ": missing " + text);
    for (auto& text : report.warnings) problems.push_back(path + ": warning " + text);
}

// The fixture core in its table of contents' order.
inline std::vector<std::string> kit_load_core(quarnel_ui::script::UiScript& host) {
    const KitFileSet core = kit_fixture_core();
    std::vector<std::string> problems;
    const auto toc_text = core.read("Interface\\FrameXML\\FrameXML.toc");
    if (!toc_text) return {"no fixture table of contents"};
    const auto toc = quarnel_ui::toc::Toc::parse(quarnel_ui::source::decode(std::string_view(*toc_text)));
    for (const std::string& entry : toc.files())
        kit_load_file(host, core, quarnel_ui::loader::join_ref("Interface/FrameXML", entry), problems);
    return problems;
}

// The embedded layer in its table of contents' order, loaded as an interface build loads it; its
// problems, then its warnings (each prefixed "warning ").
inline std::vector<std::string> kit_load_layer(quarnel_ui::script::UiScript& host) {
    (void)host.take_warnings();
    const addons::Addon unit = addons::Addon::layer();
    std::vector<std::string> problems = unit.load_files(host, unit.toc.files());
    for (const std::string& warning : host.take_warnings()) problems.push_back("warning " + warning);
    return problems;
}

inline std::string kit_joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& line : lines) out += line + "\n";
    return out;
}

// Text measured at 6 units a byte and 12 a line, each line feed starting a line, wrapped lines
// broken by width alone: enough for the layer's windows to size what they show.
class KitLineMeasure final : public quarnel_ui::script::measure::TextMeasure {
public:
    quarnel_ui::script::measure::TextSize measure(const quarnel_ui::script::types::MeasureRequest& request) override {
        float widest = 0;
        float rows = 0;
        size_t start = 0;
        while (start <= request.text.size()) {
            const size_t end = std::min(request.text.find('\n', start), request.text.size());
            const float width = kAdvance * float(end - start);
            const bool wrapping = request.wraps && request.wrap_width > 0;
            rows += wrapping ? std::max(1.0f, std::ceil(width / request.wrap_width)) : 1.0f;
            widest = std::max(widest, wrapping ? std::min(width, request.wrap_width) : width);
            start = end + 1;
        }
        return {widest, kLine * rows, kAdvance * float(request.text.size())};
    }
    quarnel_ui::script::measure::EditBoxAdvances editbox_advances(
        const quarnel_ui::script::types::EditBoxAdvanceRequest& request) override {
        quarnel_ui::script::measure::EditBoxAdvances out;
        for (size_t i = 0; i <= request.text.size(); ++i) out.advances.push_back(kAdvance * float(i));
        out.row_starts.push_back(0);
        return out;
    }

private:
    static constexpr float kAdvance = 6.0f;
    static constexpr float kLine = 12.0f;
};

// One interface frame as the game side runs it: the host's tick, then layout with the texts measured.
inline void kit_frame(quarnel_ui::script::UiScript& host, float elapsed = 0.0f) {
    host.tick(elapsed);
    host.resolve_and_measure();
}

// A fresh 1024 × 768 host with nothing loaded.
inline quarnel_ui::script::UiScript kit_bare_host() {
    auto made = quarnel_ui::script::UiScript::create();
    if (!made) ADD_FAILURE() << made.error().message;
    quarnel_ui::script::UiScript host = std::move(made.value());
    host.set_screen_size(1024.0f, 768.0f);
    host.set_text_measurer(std::make_shared<KitLineMeasure>());
    // The program's settings, as the game side seeds every new interpreter.
    std::vector<quarnel_ui::script::cvars::SeededCvar> seeded;
    for (const auto& [name, value] : cvars::registered_pairs()) seeded.push_back({name, value, value});
    host.seed_cvars(seeded);
    return host;
}

// A 1024 × 768 host with the core and the layer loaded cleanly and laid out once; `before_layer` runs
// between the two.
inline quarnel_ui::script::UiScript kit_layer_host(std::string_view before_layer = {}) {
    quarnel_ui::script::UiScript host = kit_bare_host();
    const auto core = kit_load_core(host);
    EXPECT_TRUE(core.empty()) << kit_joined(core);
    if (!before_layer.empty()) {
        const auto ran = host.run(before_layer);
        EXPECT_TRUE(ran) << (ran ? std::string() : ran.error().message);
    }
    const auto layer = kit_load_layer(host);
    EXPECT_TRUE(layer.empty()) << kit_joined(layer);
    kit_frame(host);
    // Handlers that raised while loading or in the first frame.
    const auto raised = host.take_errors();
    EXPECT_TRUE(raised.empty()) << kit_joined(raised);
    return host;
}

// The results of an expression as texts, or the error's text as the one result.
inline std::vector<std::string> kit_eval(quarnel_ui::script::UiScript& host, std::string_view expression) {
    auto results = host.eval(expression);
    return results ? *results : std::vector<std::string>{"error: " + results.error().message};
}

inline std::string kit_eval1(quarnel_ui::script::UiScript& host, std::string_view expression) {
    auto results = kit_eval(host, expression);
    return results.empty() ? std::string("<none>") : results.front();
}

inline void kit_run(quarnel_ui::script::UiScript& host, std::string_view chunk) {
    const auto ran = host.run(chunk);
    EXPECT_TRUE(ran) << (ran ? std::string() : ran.error().message) << "\nin: " << chunk;
}

}  // namespace quarnel_app::ui_script::kit_test
