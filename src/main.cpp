// The executable's entry point: the arena mode.
#include "quarnel_app/lib.hpp"

namespace kelvane {
int main() { return quarnel_app::run_skarrow(); }
}  // namespace kelvane

int main() { return kelvane::main(); }
