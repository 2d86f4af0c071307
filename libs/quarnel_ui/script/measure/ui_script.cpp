// The host operations of text measuring, font objects and the layout counters.
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/font_object.hpp"
#include "quarnel_ui/script/measure.hpp"
#include "quarnel_ui/script/measure/host.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object/settle.hpp"

namespace quarnel_ui::script {

void UiScript::resolve_layout() { object::layout_methods::resolve_layout(*model::borrow_mut(lua())); }

std::vector<measure::PendingMeasure> UiScript::fontstrings_needing_measure() {
    return measure::fontstrings_needing_measure(*model::borrow_mut(lua()));
}

void UiScript::resolve_and_measure() {
    resolve_layout();
    std::shared_ptr<measure::TextMeasure> measurer;
    std::vector<measure::PendingMeasure> pending;
    {
        model::ModelMut model = model::borrow_mut(lua());
        if (!model->text_measurer) return;
        pending = measure::fontstrings_needing_measure(*model);
        if (pending.empty()) return;
        measurer = std::move(model->text_measurer);  // leaves the model without one
    }
    // The model is free while the measurer runs.
    std::vector<measure::MeasureRow> rows;
    rows.reserve(pending.size());
    for (const measure::PendingMeasure& item : pending) {
        const measure::TextSize size = measurer->measure(item.request);
        rows.push_back(measure::MeasureRow{item.region, size.width, size.height, size.string_width, item.key});
    }
    {
        model::ModelMut model = model::borrow_mut(lua());
        // One installed meanwhile gives way to the one that was taken out.
        model->text_measurer = std::move(measurer);
        measure::set_measured_text(*model, rows);
    }
    resolve_layout();
}

void UiScript::set_measured_text(std::span<const measure::MeasureRow> rows) {
    measure::set_measured_text(*model::borrow_mut(lua()), rows);
}

void UiScript::set_measured_text_unwrapped(std::span<const measure::SizedRow> rows) {
    measure::set_measured_text_unwrapped(*model::borrow_mut(lua()), rows);
}

std::optional<font::FontObject> UiScript::font_object(std::string_view name) const {
    const model::ModelRef model = model::borrow(lua());
    if (const font::FontObject* object = model->font_object(name)) return *object;
    return std::nullopt;
}

bool UiScript::has_font_object(std::string_view name) const { return model::borrow(lua())->font_object(name) != nullptr; }

void UiScript::register_font_object(std::string_view name, font::FontObject object) {
    model::borrow_mut(lua())->font_objects.insert_or_assign(font::font_key(name), std::move(object));
    // A wrapper that cannot be made leaves the registration in place, only unpublished.
    (void)font::publish_wrapper(lua(), name);
}

uint64_t UiScript::layout_rounds() const { return model::borrow(lua())->layout_counters.rounds; }
uint64_t UiScript::layout_solves() const { return model::borrow(lua())->layout_counters.resolves; }
uint64_t UiScript::layout_gate_walks() const { return model::borrow(lua())->layout_counters.gate_walks; }
uint64_t UiScript::layout_derivations() const { return model::borrow(lua())->layout_counters.derivations; }

std::pair<uint64_t, uint64_t> UiScript::layout_last_scope() const {
    const auto& scope = model::borrow(lua())->layout_counters.last_scope;
    return {scope[0], scope[1]};
}

void UiScript::force_full_layout_resolve() { measure::force_full_layout_resolve(*model::borrow_mut(lua())); }

}  // namespace quarnel_ui::script
