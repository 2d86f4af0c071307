// Stand-in until the module is written.
#include "quarnel_app/addon_harness/harness.hpp"

namespace quarnel_app::addon_harness {

FileLoad load_addon_files(UiScript&, const Path&, std::string_view, const quarnel_ui::toc::Toc&) { return {}; }
void load_dependencies(UiScript&, const Path&, const quarnel_ui::toc::Toc&, const NameSet&, NameSet&,
                       std::vector<LoadedDep>&) {}

}  // namespace quarnel_app::addon_harness
