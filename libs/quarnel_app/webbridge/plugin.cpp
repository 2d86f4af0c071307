// Stand-in until the module is written.
#include "quarnel_app/webbridge/plugin.hpp"

namespace quarnel_app::webbridge {

void WebBridgePlugin::build(engine::App&) {}

}  // namespace quarnel_app::webbridge
