// Each pass: one host, the corpus loaded in corpus order (dependencies first), one session start;
// then the load errors and the host's errors are charged to the rows of the addons they name.
#include "quarnel_app/tools/addon_harness/together.hpp"

#include <algorithm>
#include <optional>

#include "quarnel_app/tools/addon_harness/probe.hpp"
#include "quarnel_bytes/ascii_case.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_app::addon_harness::together {

namespace {

// Missing files are reported by the per-addon survey; here they are not failures.
bool is_missing_file_error(std::string_view error) {
    return error.ends_with(": not found") || error.find("no provider hit for") != std::string_view::npos ||
           error.find("; the whole document it names is missing") != std::string_view::npos;
}

// The row an error is charged to: among the rows whose name its first line names as a file
// folder, the longest name, the first in corpus order among equals; none when no row matches.
std::optional<size_t> charged_row(const PassRows& rows, const Texts& lower_row_names, std::string_view line) {
    std::optional<size_t> best;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!names_file_of(line, lower_row_names[i])) continue;
        if (!best || rows[i].first.size() > rows[*best].first.size()) best = i;
    }
    return best;
}

}  // namespace

PassRows survey_together_once(const Path& folder) {
    const Corpus addons = corpus(folder);
    // The budget is set per addon below; the seating and the stock interface run without one.
    auto made = seated_host(addons.infos, folder, StockLoadBudget::Unset);
    if (!made) return {};
    UiScript& host = *made;

    NameSet loaded_names;
    std::vector<std::pair<std::string, Texts>> attribution;
    for (const std::string& name : addons.names) {
        const auto manifest = manifest_path(folder, name);
        if (!manifest) continue;
        const auto read = read_manifest(*manifest);
        if (!read) continue;
        const quarnel_ui::toc::Toc& toc = *read;
        if (!loaded_names.insert(quarnel_bytes::ascii_lower(name)).second) continue;
        host.set_instruction_budget(INSTRUCTION_BUDGET);
        std::vector<LoadedDep> dependencies;
        load_dependencies(host, folder, toc, addons.lower_names, loaded_names, dependencies);
        for (LoadedDep& dependency : dependencies)
            attribution.emplace_back(std::move(dependency.name), std::move(dependency.files.errors));
        attribution.emplace_back(name, load_addon_files(host, folder, name, toc).errors);
        host.mark_addon_loaded(name);
        host.fire_event("ADDON_LOADED", {quarnel_ui::script::types::ScriptValue(name)});
    }
    host.set_instruction_budget(INSTRUCTION_BUDGET);
    drive_login(host);

    PassRows rows;
    Texts lower_row_names;
    for (const std::string& name : addons.names) {
        rows.emplace_back(name, Texts{});
        lower_row_names.push_back(quarnel_bytes::ascii_lower(name));
    }
    // A dependency's errors go to the row of its name as the dependent's manifest spells it; a
    // spelling other than the folder's names no row, and its errors are dropped.
    for (const auto& [name, errors] : attribution) {
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.first == name; });
        if (row == rows.end()) continue;
        for (const std::string& error : errors)
            if (!is_missing_file_error(error)) row->second.push_back(error);
    }
    for (const std::string& error : host.errors()) {
        const std::string line = first_line_lowered(error);
        if (line.empty()) continue;
        if (const auto row = charged_row(rows, lower_row_names, line)) rows[*row].second.push_back(error);
    }
    return rows;
}

std::vector<TogetherRow> merge_passes(std::vector<PassRows> passes) {
    std::vector<TogetherRow> rows;
    if (passes.empty()) return rows;
    for (auto& [name, errors] : passes.front()) {
        const size_t failed = errors.empty() ? 0 : 1;
        TogetherRow row;
        row.name = std::move(name);
        row.errors = std::move(errors);
        row.failed_passes = failed;
        rows.push_back(std::move(row));
    }
    for (size_t pass = 1; pass < passes.size(); ++pass) {
        for (auto& [name, errors] : passes[pass]) {
            auto row = std::find_if(rows.begin(), rows.end(), [&](const TogetherRow& r) { return r.name == name; });
            if (row == rows.end() || errors.empty()) continue;
            ++row->failed_passes;
            if (row->errors.empty()) row->errors = std::move(errors);
        }
    }
    return rows;
}

std::vector<TogetherRow> survey_together(const Path& folder) {
    std::vector<PassRows> passes;
    for (size_t pass = 0; pass < PASSES; ++pass) passes.push_back(survey_together_once(folder));
    return merge_passes(std::move(passes));
}

}  // namespace quarnel_app::addon_harness::together
