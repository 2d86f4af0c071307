#include "quarnel_app/lib.hpp"

namespace quarnel_app {

int run() { return 0; }

int run_skarrow() { return 0; }

}  // namespace quarnel_app
