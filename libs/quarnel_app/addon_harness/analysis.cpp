// Stand-in until the module is written.
#include "quarnel_app/addon_harness/harness.hpp"

namespace quarnel_app::addon_harness {

CallGaps missing_calls(const SourceScan&, const NameSet&, const NameSet&) { return {}; }
Texts missing_templates(UiScript&, const Path&, const Texts&) { return {}; }
Texts missing_inherits(UiScript&, const Path&, const Texts&) { return {}; }
// Every name comes back, in the set's own order and whether or not an oracle is given.
Texts unresolved_from(const NameSet& names, const std::optional<MethodOracle>&) { return {names.begin(), names.end()}; }
MethodGaps method_gaps(UiScript&, const SourceScan&, const NameSet&, const std::optional<MethodOracle>&) { return {}; }
// The message is returned unchanged, but as an owned copy, so the result outlives the buffer
// behind the view.
std::string normalise_error(std::string_view message) { return std::string(message); }
std::vector<std::pair<std::string, std::string>> surface() { return {}; }

}  // namespace quarnel_app::addon_harness
