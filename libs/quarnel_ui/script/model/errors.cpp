// The error records: script errors and host warnings go into the diagnostics log and into the lists
// that the game side and the Lua error handler drain. Neither list folds repeats or has a limit;
// they hold what arrived since they were last drained, and they are drained every frame.
#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script::model {

void Model::record_script_error(std::string text) {
    diagnostics.record(diagnostics::DiagnosticKind::ScriptError, text);
    handler_errors.push_back(text);
    errors.push_back(std::move(text));
}

void Model::record_warning(std::string text) {
    diagnostics.record(diagnostics::DiagnosticKind::Warning, text);
    warnings.push_back(std::move(text));
}

}  // namespace quarnel_ui::script::model
