// The host operations of text measuring, font objects and the layout counters.
#include <cstdint>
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
#include "quarnel_ui/script/measure/lines.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object/settle.hpp"
#include "quarnel_ui/script/model/slot_name.hpp"

namespace quarnel_ui::script {

void UiScript::resolve_layout() { object::layout_methods::resolve_layout(*model_mut()); }

std::vector<measure::PendingMeasure> UiScript::fontstrings_needing_measure() {
    return measure::fontstrings_needing_measure(*model_mut());
}

void UiScript::resolve_and_measure() {
    // Edit boxes that resized are seated again by `resolve`, after their size handlers have run.
    resolve_layout();
    std::shared_ptr<measure::TextMeasure> measurer;
    std::vector<measure::PendingMeasure> pending;
    {
        model::ModelMut model = model_mut();
        if (!model->text_measurer) {
            // Nothing drains the list without a measurer; past one name per region it says no more
            // than "look at every region", which is what an absent list says in constant space.
            if (model->stale_measures && model->stale_measures->size() > model->region_data.size())
                model->touch_measure_all();
            return;
        }
        pending = measure::fontstrings_needing_measure(*model);
        if (pending.empty()) return;
        measurer = std::move(model->text_measurer);  // leaves the model without one
    }
    // The model is free while the measurer runs.
    const std::vector<measure::MeasureRow> rows = measure::fill_measures(pending, *measurer);
    {
        model::ModelMut model = model_mut();
        // One installed meanwhile gives way to the one that was taken out.
        model->text_measurer = std::move(measurer);
        measure::set_measured_text(*model, rows);
    }
    resolve_layout();
}

void UiScript::set_measured_text(std::span<const measure::MeasureRow> rows) {
    measure::set_measured_text(*model_mut(), rows);
}

void UiScript::set_measured_text_unwrapped(std::span<const measure::SizedRow> rows) {
    measure::set_measured_text_unwrapped(*model_mut(), rows);
}

bool UiScript::has_text_measurer() const { return model::host_borrow(lua())->text_measurer != nullptr; }

std::vector<measure::MeasureRow> UiScript::fill_measures(std::span<const measure::PendingMeasure> requests,
                                                         measure::TextMeasure& measurer) {
    return measure::fill_measures(requests, measurer);
}

void UiScript::ensure_measured(widget::RegionHandle region) { measure::ensure_measured(lua(), region); }

measure::MessageFrameFont UiScript::message_frame_font(const model::Model& model, widget::FrameHandle frame) {
    return measure::message_frame_font(model, frame);
}

uint32_t UiScript::message_viewport_rows(const model::Model& model, widget::FrameHandle frame) {
    return measure::message_viewport_rows(model, frame);
}

std::vector<measure::LineMeasureRequest> UiScript::message_lines_needing_measure() {
    return measure::message_lines_needing_measure(*model_mut());
}

void UiScript::set_message_line_rows(std::span<const measure::LineRows> rows) {
    measure::set_message_line_rows(*model_mut(), rows);
}

std::optional<font::FontObject> UiScript::font_object(std::string_view name) const {
    const model::ModelRef model = model::host_borrow(lua());
    if (const font::FontObject* object = model->font_object(name)) return *object;
    return std::nullopt;
}

bool UiScript::has_font_object(std::string_view name) const { return model::host_borrow(lua())->font_object(name) != nullptr; }

void UiScript::register_font_object(std::string_view name, font::FontObject object) {
    model_mut()->font_objects.insert_or_assign(font::font_key(name), std::move(object));
    // A wrapper that cannot be made leaves the registration in place, only unpublished.
    (void)font::publish_wrapper(lua(), name);
}

uint64_t UiScript::layout_rounds() const { return model::host_borrow(lua())->layout_counters.rounds; }
uint64_t UiScript::layout_solves() const { return model::host_borrow(lua())->layout_counters.resolves; }
uint64_t UiScript::layout_gate_walks() const { return model::host_borrow(lua())->layout_counters.gate_walks; }
uint64_t UiScript::layout_derivations() const { return model::host_borrow(lua())->layout_counters.derivations; }

std::pair<uint64_t, uint64_t> UiScript::layout_last_scope() const {
    const auto& scope = model::host_borrow(lua())->layout_counters.last_scope;
    return {scope[0], scope[1]};
}

void UiScript::force_full_layout_resolve() { measure::force_full_layout_resolve(*model_mut()); }

}  // namespace quarnel_ui::script
