// What a finished survey run adds up to: each kind of gap ranked by the number of addons that hit
// it, the rows of one method or error across the reports, and the errors that stop the most addons
// from loading. Pure functions of the reports.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quarnel_app/tools/addon_harness/harness.hpp"

namespace quarnel_app::addon_harness {

// (name, number of addons), count descending, then byte-wise ascending name.
using Demand = std::vector<std::pair<std::string, size_t>>;
// (addon and list label, entry).
using Rows = std::vector<std::pair<std::string, std::string>>;
using ReportList = Texts AddonReport::*;

Demand rank(std::span<const AddonReport> reports, ReportList list);

Demand demand(std::span<const AddonReport> reports);                 // missing_calls
Demand table_demand(std::span<const AddonReport> reports);           // missing_tables
Demand template_demand(std::span<const AddonReport> reports);        // missing_templates
Demand inherits_demand(std::span<const AddonReport> reports);        // missing_inherits
Demand method_demand(std::span<const AddonReport> reports);          // missing_methods
Demand optional_method_demand(std::span<const AddonReport> reports); // feature_tested_methods
Demand kind_method_demand(std::span<const AddonReport> reports);     // kind_methods_missing
// ambiguous_methods: the entries naming the fewest kinds that have the method first.
Demand ambiguous_method_demand(std::span<const AddonReport> reports);

// Every method entry holding `needle`, labelled "by-kind", "missing", "ambiguous" or "feature-tested".
Rows method_rows_matching(std::span<const AddonReport> reports, std::string_view needle);
// Every error holding `needle` as written or once normalised, tagged with its stage and position.
Rows blocked_by(std::span<const AddonReport> reports, std::string_view needle);
// The normalised first load error of every addon that did not load, ranked.
Demand blockers(std::span<const AddonReport> reports);

std::string normalise(std::string_view message);

}  // namespace quarnel_app::addon_harness
