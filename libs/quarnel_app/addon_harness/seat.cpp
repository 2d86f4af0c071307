// Stand-in until the module is written.
#include "quarnel_app/addon_harness/harness.hpp"

namespace quarnel_app::addon_harness {

void seat_a_session(UiScript&) {}
Texts drive_session_start(UiScript&, std::string_view, const NameSet&) { return {}; }

}  // namespace quarnel_app::addon_harness
