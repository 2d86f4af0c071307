// The survey driver and the per-addon survey: each addon alone in a fresh seated host, driven the
// way a session would drive it, every problem it meets recorded in its report.
#include <algorithm>
#include <cstdint>

#include <fmt/format.h>

#include "quarnel_app/tools/addon_harness/probe.hpp"
#include "quarnel_bytes/ascii_case.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/diagnostics.hpp"

namespace quarnel_app::addon_harness {

namespace {

// The host's evaluation answers a list with one text per returned value, not per table element, and
// a stock interface holds more globals than one call may return: the names come back as one text,
// a name per line.
constexpr std::string_view GLOBAL_NAMES_LUA =
    "local out = {} for k in pairs(_G) do if type(k) == 'string' then table.insert(out, k) end end "
    "return table.concat(out, '\\n')";

NameSet global_names(UiScript& host) {
    NameSet names;
    const auto joined = host.eval_string(GLOBAL_NAMES_LUA);
    if (!joined) return names;
    std::string_view rest = *joined;
    while (!rest.empty()) {
        const size_t end = std::min(rest.find('\n'), rest.size());
        if (end > 0) names.emplace(rest.substr(0, end));
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    return names;
}

// The interface probe: stock entry points an addon commonly replaces or hooks, each called under
// pcall with its error kept in QUARNEL_PROBE_ERRORS. Only globals that are functions are called, so
// a global the interface lacks is never charged to the addon; the tooltip's methods are called
// whatever they are, so an addon that broke one is told.
constexpr std::string_view INTERFACE_PROBE_LUA = R"lua(
QUARNEL_PROBE_ERRORS = {}
local function try(f)
  if type(f) == 'function' then
    local ok, err = pcall(f)
    if not ok then table.insert(QUARNEL_PROBE_ERRORS, tostring(err)) end
  end
end
try(ToggleBackpack)
try(ToggleBackpack)
if PlayerFrame then
  this = PlayerFrame
  try(UnitFrame_OnEnter)
  try(UnitFrame_OnLeave)
end
if ActionButton1 then
  this = ActionButton1
  try(ActionButton_Update)
end
if GameTooltip and UIParent then
  if type(GameTooltip_SetDefaultAnchor) == 'function' then
    try(function() GameTooltip_SetDefaultAnchor(GameTooltip, UIParent) end)
  end
  try(function()
    GameTooltip:SetOwner(UIParent, "ANCHOR_NONE")
    GameTooltip:SetText("quarnel probe")
    GameTooltip:Show()
  end)
  try(function() GameTooltip:Hide() end)
end
this = nil
)lua";

uint64_t last_diagnostic_sequence(const UiScript& host) {
    const auto log = host.diagnostics();
    return log.empty() ? 0 : log.back().sequence;
}

Texts warnings_since(const UiScript& host, uint64_t baseline) {
    Texts out;
    for (const auto& entry : host.diagnostics()) {
        if (entry.kind != quarnel_ui::script::diagnostics::DiagnosticKind::Warning || entry.sequence <= baseline) continue;
        out.push_back(entry.repeats >= 2 ? fmt::format("{} (x{})", entry.text, entry.repeats) : entry.text);
    }
    return out;
}

Texts probe_errors_of_run(UiScript& host) {
    const size_t before = host.errors().size();
    (void)host.run(INTERFACE_PROBE_LUA);
    const Texts after = host.errors();
    Texts out(after.begin() + std::ptrdiff_t(std::min(before, after.size())), after.end());
    // The probe makes eight guarded calls; a table the addon itself swelled is read no further
    // than this, so that a stray global cannot keep the survey reading for ever.
    constexpr int64_t MAX_CAUGHT = 1000;
    const auto count = host.eval_integer("return table.getn(QUARNEL_PROBE_ERRORS)");
    if (count && *count > 0)
        for (int64_t i = 1; i <= std::min(*count, MAX_CAUGHT); ++i)
            if (auto caught = host.eval_string(fmt::format("return QUARNEL_PROBE_ERRORS[{}]", i)))
                out.push_back(std::move(*caught));
    return out;
}

}  // namespace

AddonReport survey_one(const Path& folder, std::string_view name, const NameSet& lower_names,
                       const std::vector<AddOnInfo>& infos, MethodCache& cache) {
    AddonReport report;
    report.name = std::string(name);
    const auto manifest = manifest_path(folder, name);
    if (!manifest) {
        report.load_errors = {"no manifest"};
        return report;
    }
    const quarnel_ui::toc::Toc toc = parsed_manifest(*manifest);
    for (const std::string& dependency : toc.dependencies())
        if (!lower_names.contains(quarnel_bytes::ascii_lower(dependency))) report.missing_dependencies.push_back(dependency);

    auto made = seated_host(infos, folder, StockLoadBudget::Set);
    if (!made) {
        report.interface_versions = toc.interface_versions();
        report.load_errors = {"VM: " + made.error().message};
        return report;
    }
    UiScript& host = *made;

    // The addon itself counts as visited, so that a dependency cycle back to it does not run its
    // files a second time as its own dependency.
    NameSet visited{quarnel_bytes::ascii_lower(name)};
    std::vector<LoadedDep> loaded;
    load_dependencies(host, folder, toc, lower_names, visited, loaded);

    const NameSet globals_before = global_names(host);
    NameSet dependency_members;
    for (const LoadedDep& dependency : loaded) {
        const NameSet& members = methods_defined_by(folder, dependency.name, cache);
        dependency_members.insert(members.begin(), members.end());
    }
    const RenderBaseline baseline = RenderBaseline::of(host);
    const uint64_t warning_baseline = last_diagnostic_sequence(host);

    FileLoad files = load_addon_files(host, folder, name, toc);
    host.mark_addon_loaded(name);

    SourceScan scan;
    const SourceTexts sources = source_texts(folder, name, toc.files());
    for (const auto& [path, text] : sources) scan_source(path, text, scan);
    CallGaps gaps = missing_calls(scan, globals_before, dependency_members);
    report.missing_templates = missing_templates(host, sources);
    report.missing_inherits = missing_inherits(host, sources);

    report.session_errors = drive_session_start(host, name, lower_names);
    report.probe_errors = probe_errors_of_run(host);
    report.warnings = warnings_since(host, warning_baseline);

    auto [render, points] = render::measure_render(host, baseline);
    report.used = use_probe::measure_use(host, baseline, points);
    report.render = std::move(render);

    NameSet asked = gaps.plain_candidates;
    asked.insert(gaps.tested_candidates.begin(), gaps.tested_candidates.end());
    const std::optional<MethodOracle> oracle =
        asked.empty() ? std::optional<MethodOracle>(MethodOracle{}) : widget_method_kinds(host, Texts(asked.begin(), asked.end()));
    report.missing_methods = unresolved_from(gaps.plain_candidates, oracle);
    report.feature_tested_methods = unresolved_from(gaps.tested_candidates, oracle);
    MethodGaps method_texts = method_gaps(host, scan, gaps.plain_candidates, oracle);

    report.interface_versions = toc.interface_versions();
    report.load_errors = std::move(files.errors);
    report.absent_own = std::move(files.absent.own);
    report.absent_elsewhere = std::move(files.absent.elsewhere);
    report.missing_calls = std::move(gaps.missing_calls);
    report.missing_tables = std::move(gaps.missing_tables);
    report.kind_methods_missing = std::move(method_texts.kind_methods_missing);
    report.ambiguous_methods = std::move(method_texts.ambiguous_methods);
    report.loaded = !files.failed;
    return report;
}

std::vector<AddonReport> survey(const Path& folder) {
    const Corpus addons = corpus(folder);
    MethodCache cache;
    std::vector<AddonReport> reports;
    reports.reserve(addons.names.size());
    for (const std::string& name : addons.names)
        reports.push_back(survey_one(folder, name, addons.lower_names, addons.infos, cache));
    return reports;
}

}  // namespace quarnel_app::addon_harness
