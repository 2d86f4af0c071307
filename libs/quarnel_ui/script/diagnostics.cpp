// The writes into the diagnostics log of the state's model.
#include "quarnel_ui/script/diagnostics.hpp"

#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script::diagnostics {

void record_warning(lua_State* L, std::string_view text) {
    model::borrow_mut(L)->diagnostics.record(DiagnosticKind::Warning, text);
}

void record_load_failure(lua_State* L, std::string_view text) {
    model::borrow_mut(L)->diagnostics.record(DiagnosticKind::LoadFailure, text);
}

}  // namespace quarnel_ui::script::diagnostics
