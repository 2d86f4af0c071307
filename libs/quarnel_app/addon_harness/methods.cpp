// Stand-in until the module is written.
#include "quarnel_app/addon_harness/harness.hpp"

namespace quarnel_app::addon_harness {

std::optional<MethodOracle> widget_method_kinds(UiScript&, const Texts&) { return std::nullopt; }
Texts only_on(const Texts& kinds, const Texts&) { return kinds; }

}  // namespace quarnel_app::addon_harness
