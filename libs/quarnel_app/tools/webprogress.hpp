// The post-start-up hook through which a host would learn that start-up finished; nothing here
// listens for it.
#pragma once

namespace quarnel_app::webprogress {

void signal_startup();

}  // namespace quarnel_app::webprogress
