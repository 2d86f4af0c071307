// A generated layout document of 5,000 elements (a thousand frames, each inheriting a template that
// inherits another) loaded into a fresh interface host, timed in the same iteration as expat reading
// the same bytes with nothing but an element count: the "ratio" counter (load time / expat time)
// reads on its own. Loading is the whole road: the document reader, template expansion, CreateFrame
// and every widget call of the frames' decoration. The host is built outside the timing.
#include <benchmark/benchmark.h>
#include <expat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "quarnel_ui/framexml.hpp"
#include "quarnel_ui/loader.hpp"
#include "quarnel_ui/script.hpp"

namespace {

constexpr int kElements = 5000;

// The templates (Ui, 7 elements for the base, 4 for the one inheriting it) and the root frame make
// 13 elements; every frame is 5 (itself, Anchors, Anchor, Offset, AbsDimension); two bare frames
// make up the rest.
std::string generated_document() {
    std::string doc = R"(<Ui>
<Frame name="BenchBaseTemplate" virtual="true">
  <Size><AbsDimension x="40" y="20"/></Size>
  <Layers><Layer level="BACKGROUND">
    <Texture name="$parentBack" setAllPoints="true"><Color r="0.1" g="0.2" b="0.3" a="1"/></Texture>
  </Layer></Layers>
</Frame>
<Frame name="BenchMidTemplate" inherits="BenchBaseTemplate" virtual="true">
  <Layers><Layer level="ARTWORK"><FontString name="$parentLabel"/></Layer></Layers>
</Frame>
<Frame name="BenchRoot"/>
)";
    constexpr int kFrames = (kElements - 13) / 5;
    for (int i = 0; i < kFrames; ++i)
        doc += fmt::format(R"(<Frame name="BenchFrame{}" inherits="BenchMidTemplate" parent="BenchRoot"><Anchors>)"
                           R"(<Anchor point="TOPLEFT"><Offset><AbsDimension x="{}" y="{}"/></Offset></Anchor>)"
                           "</Anchors></Frame>\n",
                           i, (i % 40) * 4, -(i / 40) * 4);
    for (int i = 0; i < (kElements - 13) % 5; ++i) doc += fmt::format("<Frame name=\"BenchSpare{}\" parent=\"BenchRoot\"/>\n", i);
    doc += "</Ui>\n";
    return doc;
}

void XMLCALL count_element(void* user, const XML_Char*, const XML_Char**) { ++*static_cast<int*>(user); }

// Elements expat read in the bytes; aborts on a parse error (the generator is at fault).
int expat_read(const std::string& bytes) {
    XML_Parser parser = XML_ParserCreateNS(nullptr, ' ');
    int elements = 0;
    XML_SetUserData(parser, &elements);
    XML_SetStartElementHandler(parser, &count_element);
    if (XML_Parse(parser, bytes.data(), int(bytes.size()), 1) != XML_STATUS_OK) {
        std::fprintf(stderr, "generated document: %s\n", XML_ErrorString(XML_GetErrorCode(parser)));
        std::abort();
    }
    XML_ParserFree(parser);
    return elements;
}

template <class F>
double seconds_of(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A fresh interface host, built untimed, and expat's read of the document timed into `expat_total`.
quarnel_ui::script::UiScript host_beside_expat(const std::string& doc, double& expat_total) {
    auto host = quarnel_ui::script::UiScript::create();
    if (!host) {
        std::fprintf(stderr, "host: %s\n", host.error().message.c_str());
        std::abort();
    }
    int counted = 0;
    expat_total += seconds_of([&] { counted = expat_read(doc); });
    benchmark::DoNotOptimize(counted);
    return std::move(*host);
}

void BM_LoadGeneratedDocument(benchmark::State& state) {
    const std::string doc = generated_document();
    if (const int read = expat_read(doc); read != kElements) {
        std::fprintf(stderr, "generated document: %d elements, not %d\n", read, kElements);
        std::abort();
    }
    double load_total = 0.0;
    double expat_total = 0.0;
    double parse_total = 0.0;
    uint64_t frames = 0;
    size_t errors = 0;
    std::string first_error;
    size_t warnings = 0;
    // Manual time: only the load is timed; building and dropping the host, and expat's read, are not.
    for (auto _ : state) {
        auto host = host_beside_expat(doc, expat_total);
        std::optional<quarnel_ui::framexml::ParsedDocument> parsed;
        const double parse_seconds = seconds_of([&] {
            auto read = quarnel_ui::framexml::parse(doc);
            if (!read) {
                std::fprintf(stderr, "generated document refused\n");
                std::abort();
            }
            parsed = std::move(*read);
        });
        parse_total += parse_seconds;
        const double seconds = parse_seconds + seconds_of([&] {
            auto report = quarnel_ui::loader::load_in(host, *parsed, "Interface/Bench/Bench.xml",
                                                      [](std::string_view) { return std::optional<std::string>(); });
            frames = report.frames_materialized;
            errors = report.errors.size();
            if (!report.errors.empty()) first_error = report.errors.front();
            warnings = report.warnings.size();
        });
        load_total += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["ratio"] = expat_total > 0.0 ? load_total / expat_total : 0.0;
    state.counters["expat_ms"] = 1e3 * expat_total / double(state.iterations());
    // The document reader's share: the layout reader's parse alone over expat's read.
    state.counters["parse_ratio"] = expat_total > 0.0 ? parse_total / expat_total : 0.0;
    state.counters["frames"] = double(frames);
    // Both 0 for a document every part of which the loader knows.
    state.counters["errors"] = double(errors);
    state.counters["warnings"] = double(warnings);
    if (!first_error.empty()) std::fprintf(stderr, "first load error: %s\n", first_error.c_str());
}

BENCHMARK(BM_LoadGeneratedDocument)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same frames built by a script making the widget calls the document's elements stand for
// (CreateFrame, the template's size, texture with its colour and font string, the anchor), beside
// expat's read of the document: "ratio" here is what the interface's own calls cost over expat with
// no document reading, template expansion or decoration driver at all.
std::string script_of_document() {
    constexpr int kFrames = (kElements - 13) / 5;
    return fmt::format(R"(
local root = CreateFrame("Frame", "BenchRoot")
for i = 0, {0} - 1 do
  local f = CreateFrame("Frame", "BenchFrame" .. i, root)
  f:SetWidth(40)
  f:SetHeight(20)
  local back = f:CreateTexture("$parentBack", "BACKGROUND")
  back:SetAllPoints()
  back:SetTexture(0.1, 0.2, 0.3, 1)
  local label = f:CreateFontString("$parentLabel", "ARTWORK")
  label:SetPoint("CENTER", f, "CENTER")
  f:SetPoint("TOPLEFT", root, "TOPLEFT", math.mod(i, 40) * 4, -math.floor(i / 40) * 4)
end
for i = 0, {1} - 1 do CreateFrame("Frame", "BenchSpare" .. i, root) end
)",
                       kFrames, (kElements - 13) % 5);
}

void BM_ScriptMakesTheSameCalls(benchmark::State& state) {
    const std::string doc = generated_document();
    const std::string script = script_of_document();
    double script_total = 0.0;
    double expat_total = 0.0;
    for (auto _ : state) {
        auto host = host_beside_expat(doc, expat_total);
        const double seconds = seconds_of([&] {
            if (auto ran = host.run(script); !ran) {
                std::fprintf(stderr, "script: %s\n", ran.error().message.c_str());
                std::abort();
            }
        });
        script_total += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["ratio"] = expat_total > 0.0 ? script_total / expat_total : 0.0;
    state.counters["expat_ms"] = 1e3 * expat_total / double(state.iterations());
}

BENCHMARK(BM_ScriptMakesTheSameCalls)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
