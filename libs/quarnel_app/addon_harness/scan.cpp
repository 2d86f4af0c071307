// Stand-in until the module is written.
#include "quarnel_app/addon_harness/harness.hpp"

namespace quarnel_app::addon_harness {

std::string strip_lua(std::string_view text, bool) { return std::string(text); }
bool is_ident(std::string_view) { return false; }
void scan_source(std::string_view, std::string_view, SourceScan&) {}
std::map<std::string, std::optional<std::string>> local_widget_kinds(std::string_view) { return {}; }
NameSet binder_names(std::string_view) { return {}; }
// Looking up a new name adds an empty entry to the cache. The reference points into that cache, so
// it may be used only while the entry lives.
const NameSet& methods_defined_by(const Path&, std::string_view name, MethodCache& cache) { return cache[std::string(name)]; }

}  // namespace quarnel_app::addon_harness
