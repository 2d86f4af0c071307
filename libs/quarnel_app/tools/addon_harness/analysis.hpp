// The pure halves of the report analysis, each over one text or over the scan record, so that the
// rules can be checked without a script host; analysis.cpp's operations add the host's answers.
#pragma once

#include <functional>
#include <map>
#include <optional>

#include "quarnel_app/tools/addon_harness/harness.hpp"

namespace quarnel_app::addon_harness::report_rules {

// Variable → the plain string literals one file assigns it, in text order.
std::map<std::string, Texts> literal_assignments(std::string_view text);
// The template names one file passes as the fourth argument of CreateFrame, in text order: a
// quoted literal, or the literals the file assigns to the variable written there.
Texts create_frame_templates(std::string_view text);
// Every non-empty quoted `inherits=` value of one layout file, whole, in text order.
Texts inherits_values(std::string_view text);

using KindOfGlobal = std::function<std::optional<std::string>(std::string_view)>;
// kind_methods_missing and ambiguous_methods, with the global frames' kinds told by `kind_of`.
MethodGaps method_texts(const SourceScan& scan, const NameSet& plain_candidates,
                        const std::optional<MethodOracle>& oracle, const KindOfGlobal& kind_of);

// The census chunk of `surface` and the reading of its answer into (name, type) pairs.
std::string_view census_chunk();
std::vector<std::pair<std::string, std::string>> census_pairs(std::string_view answer);

}  // namespace quarnel_app::addon_harness::report_rules
