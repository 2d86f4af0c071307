/*
 * Ends the program through engine::fatal for a push reported on an audited gate; the caller must
 * know that the gate was closed.
 */
#include "quarnel_app/ui_script/gate/gate.hpp"

#include <fmt/format.h>

#include "engine/core/fatal.hpp"

namespace quarnel_app::ui_script::gate {

void audit(const Gate& gate, std::string_view feed, std::string_view what) {
    if (!gate.audit) return;
    engine::fatal(fmt::format("feed gate audit: {} pushed {} on a CLOSED gate \u2014 an input is missing from its gate",
                              feed, what));
}

}  // namespace quarnel_app::ui_script::gate
