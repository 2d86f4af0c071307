/*
 * Applies save results and closing to the designer's state, leaving message keys and flags for the
 * feed.
 */
#include "quarnel_app/interface/ui_tabard/state.hpp"

namespace quarnel_app::ui_tabard {

bool TabardOpen::apply_result(uint32_t code) {
    if (code > kLastSaveResult) return false;
    save_pending = false;
    // Code 5 lies past the keys: it shows nothing but still counts as failed.
    if (code < kSaveResultKeys.size()) messages.push_back(kSaveResultKeys[code]);
    if (code == 0) return true;
    ++failed_results;
    return false;
}

void TabardOpen::close() {
    if (vendor) closed = true;
    vendor.reset();
}

}  // namespace quarnel_app::ui_tabard
