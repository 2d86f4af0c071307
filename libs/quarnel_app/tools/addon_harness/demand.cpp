/*
 * Turns finished addon reports into ranked counts and labelled rows, reading the reports and
 * changing nothing in them. The ranked tables tally texts in a sorted map and pass it through one
 * shared sort, so equal counts come out in the same order on every run. The row finders skip the
 * tally and keep report order, one row per matching entry.
 */
#include "quarnel_app/tools/addon_harness/demand.hpp"

#include <algorithm>
#include <map>
#include <tuple>

#include <fmt/format.h>

namespace quarnel_app::addon_harness {
namespace {

Demand ranked(const std::map<std::string, size_t>& counts) {
    Demand out(counts.begin(), counts.end());  // byte-wise name order
    // Has to be stable: entries with equal counts keep the map's name order, so b:2, a:2, c:5
    // comes out as c, a, b.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return out;
}

// Counts without overlap, resuming after each hit. The needle must not be empty, or the search
// would never advance.
size_t occurrences(std::string_view text, std::string_view needle) {
    size_t n = 0;
    for (size_t at = text.find(needle); at != std::string_view::npos; at = text.find(needle, at + needle.size())) ++n;
    return n;
}

bool holds(std::string_view text, std::string_view needle) { return text.find(needle) != std::string_view::npos; }

}  // namespace

// Adds one per entry, not per report, so a count equals a number of addons only while no report
// repeats an entry within the list.
Demand rank(std::span<const AddonReport> reports, ReportList list) {
    std::map<std::string, size_t> counts;
    for (const auto& report : reports)
        for (const auto& entry : report.*list) ++counts[entry];
    return ranked(counts);
}

Demand demand(std::span<const AddonReport> r) { return rank(r, &AddonReport::missing_calls); }
Demand table_demand(std::span<const AddonReport> r) { return rank(r, &AddonReport::missing_tables); }
Demand template_demand(std::span<const AddonReport> r) { return rank(r, &AddonReport::missing_templates); }
Demand inherits_demand(std::span<const AddonReport> r) { return rank(r, &AddonReport::missing_inherits); }
Demand method_demand(std::span<const AddonReport> r) { return rank(r, &AddonReport::missing_methods); }
Demand optional_method_demand(std::span<const AddonReport> r) { return rank(r, &AddonReport::feature_tested_methods); }
Demand kind_method_demand(std::span<const AddonReport> r) { return rank(r, &AddonReport::kind_methods_missing); }

Demand ambiguous_method_demand(std::span<const AddonReport> reports) {
    Demand out = rank(reports, &AddonReport::ambiguous_methods);
    constexpr std::string_view kOnly = "(only on ";
    // Smallest key first: entries with the marker lead, then those with fewer ", " separators,
    // then higher counts. "(only on Button, Slider)" has one separator and follows "(only on
    // Slider)" whatever their counts. Entries without the marker all take 0 and are ordered by
    // count alone.
    const auto key = [&](const std::pair<std::string, size_t>& entry) {
        const bool only = holds(entry.first, kOnly);
        // A higher count sorts first: compare counts reversed.
        return std::make_tuple(!only, only ? occurrences(entry.first, ", ") : size_t{0}, ~entry.second);
    };
    // Full ties keep the name order that rank produced.
    std::stable_sort(out.begin(), out.end(), [&](const auto& a, const auto& b) { return key(a) < key(b); });
    return out;
}

Rows method_rows_matching(std::span<const AddonReport> reports, std::string_view needle) {
    const std::pair<ReportList, std::string_view> lists[] = {
        {&AddonReport::kind_methods_missing, "by-kind"},
        {&AddonReport::missing_methods, "missing"},
        {&AddonReport::ambiguous_methods, "ambiguous"},
        {&AddonReport::feature_tested_methods, "feature-tested"},
    };
    Rows rows;
    for (const auto& report : reports)
        for (const auto& [list, label] : lists)
            for (const auto& entry : report.*list)
                if (holds(entry, needle)) rows.emplace_back(fmt::format("{} [{}]", report.name, label), entry);
    return rows;
}

Rows blocked_by(std::span<const AddonReport> reports, std::string_view needle) {
    Rows rows;
    for (const auto& report : reports) {
        // The stage whose first error gets a plain tag: session for an addon that loaded, load for
        // one that did not.
        const std::string_view own = report.loaded ? "session" : "load";
        const std::pair<const Texts*, std::string_view> stages[] = {
            {&report.load_errors, "load"},
            {&report.session_errors, "session"},
            {&report.probe_errors, "probe"},
            {&report.used.errors, "used"},
        };
        for (const auto& [errors, stage] : stages) {
            for (size_t k = 1; k <= errors->size(); ++k) {
                const std::string& error = (*errors)[k - 1];
                if (!holds(error, needle) && !holds(normalise_error(error), needle)) continue;
                // For a loaded addon the first session error is tagged "session" and the second
                // "session #2", while its first load error reads "load #1". Probe errors are
                // numbered from the first on.
                const bool bare = k == 1 && (stage == own || stage == "used");
                const std::string tag = bare ? std::string(stage) : fmt::format("{} #{}", stage, k);
                rows.emplace_back(fmt::format("{} [{}]", report.name, tag), error);
            }
        }
    }
    return rows;
}

Demand blockers(std::span<const AddonReport> reports) {
    std::map<std::string, size_t> counts;
    // One error per addon at most; an addon that failed without a recorded load error adds
    // nothing.
    for (const auto& report : reports)
        if (!report.loaded && !report.load_errors.empty()) ++counts[normalise_error(report.load_errors.front())];
    return ranked(counts);
}

std::string normalise(std::string_view message) { return normalise_error(message); }

}  // namespace quarnel_app::addon_harness
