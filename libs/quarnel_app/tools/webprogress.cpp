/*
 * Defines the start-up hook with an empty body, so calling it changes nothing.
 */
#include "quarnel_app/tools/webprogress.hpp"

namespace quarnel_app::webprogress {

void signal_startup() {}

}  // namespace quarnel_app::webprogress
