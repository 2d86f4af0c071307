/*
 * Moves what interface scripts asked of targeting from the script VM to ScriptSelect once per run.
 * Selection requests carry a variant verb, which a visitor turns into a kind plus a unit or a
 * name; target-by-name and clear requests go straight through.
 */
#include <variant>

#include "quarnel_app/ui_unit/plugin.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/calls.hpp"

namespace quarnel_app::ui_unit {

namespace request_detail {

using Kind = target::script::UnitRequest::Kind;
using Select = quarnel_ui::script::calls::SelectionRequest;

target::script::UnitRequest unit_request(const Select& request) {
    struct Visit {
        target::script::UnitRequest operator()(const Select::TargetUnit& r) const { return {Kind::TargetUnit, r.unit}; }
        target::script::UnitRequest operator()(const Select::AssistUnit& r) const { return {Kind::AssistUnit, r.unit}; }
        target::script::UnitRequest operator()(const Select::AssistByName& r) const {
            return {Kind::AssistByName, r.name};
        }
        target::script::UnitRequest operator()(const Select::TargetLastEnemy&) const {
            return {Kind::TargetLastEnemy, {}};
        }
    };
    return std::visit(Visit{}, request.verb);
}

}  // namespace request_detail

void drain_unit_requests(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> vm,
                         target::script::ScriptSelect select) {
    if (!vm) return;
    // Taking the requests does not mark the script resource as changed.
    quarnel_ui::script::UiScript& script = (*vm).bypass_change_detection();
    // Requests are passed on by kind, not in the order the scripts made them: selections, then
    // names, and a clear last.
    for (const auto& request : script.take_selection_requests()) select.select(request_detail::unit_request(request));
    for (const auto& [name, exact] : script.take_target_by_name_requests()) select.target_by_name(name, exact);
    if (script.take_target_clear()) select.clear_target();
}

}  // namespace quarnel_app::ui_unit
