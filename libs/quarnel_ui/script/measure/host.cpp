#include "quarnel_ui/script/measure/host.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "quarnel_ui/script/font_object.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/widget.hpp"

namespace quarnel_ui::script::measure {

namespace measure_host_detail {

// A region handle as one number: the generation high, the slot index low.
uint64_t handle_order(widget::RegionHandle region) { return (uint64_t(region.generation) << 32) | region.index; }

// The scale a region's text is drawn at: its owner's effective scale (1 without an owner).
float text_scale(const model::Model& model, widget::RegionHandle region) {
    const widget::Region* record = model.arena.region(region);
    if (!record) return 1.0f;
    const widget::Frame* owner = model.arena.frame(record->owner);
    return owner ? owner->effective_scale : 1.0f;
}

bool same_bits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

types::MeasureRequest request_of(const model::Model& model, const types::RegionData& data, float scale) {
    types::MeasureRequest request;
    request.text = data.text ? *data.text : std::string{};
    // The font is a font object's name or a font file; a font object gives its file and height.
    const font::FontObject* object = data.font ? model.font_object(*data.font) : nullptr;
    request.font_file = object ? object->font : data.font;
    request.font_height = data.font_height || !object ? data.font_height : object->height;
    request.text_height = data.text_height;
    request.wraps = data.wrap_width && *data.wrap_width > 0;
    request.wrap_width = request.wraps ? *data.wrap_width : 0.0f;
    request.scale = scale;
    request.outline = data.outline;
    return request;
}

void store_measure_row(model::Model& model, const MeasureRow& row) {
    const std::optional<widget::RegionHandle> region = model.regions_by_id.get(row.region);
    if (!region || !model.arena.is_live(*region)) return;
    const auto found = model.region_data.find(*region);
    if (found == model.region_data.end()) return;
    std::optional<types::TextMeasurement>& measured = found->second.measured;
    const bool resized = !measured || !same_bits(measured->width, row.width) || !same_bits(measured->height, row.height);
    measured = types::TextMeasurement{row.key, row.width, row.height, row.unwrapped_width};
    if (resized) model.touch_layout_region(*region);
}

}  // namespace measure_host_detail

bool stale_measure_key(const model::Model& model, widget::RegionHandle region) {
    const auto found = model.region_data.find(region);
    if (found == model.region_data.end()) return false;
    const types::RegionData& data = found->second;
    const uint64_t key = data.measure_key(measure_host_detail::text_scale(model, region));
    return !data.measured || data.measured->key != key;
}

std::vector<PendingMeasure> fontstrings_needing_measure(model::Model& model) {
    using namespace measure_host_detail;
    std::vector<widget::RegionHandle> candidates;
    if (std::optional<std::vector<widget::RegionHandle>> listed = std::exchange(model.stale_measures, std::vector<widget::RegionHandle>{})) {
        candidates = std::move(*listed);
    } else {
        candidates.reserve(model.region_data.size());
        for (const auto& entry : model.region_data) candidates.push_back(entry.first);
    }
    std::ranges::sort(candidates, {}, handle_order);
    const auto repeated = std::ranges::unique(candidates);
    candidates.erase(repeated.begin(), repeated.end());

    std::vector<PendingMeasure> pending;
    for (const widget::RegionHandle region : candidates) {
        const widget::Region* record = model.arena.region(region);
        if (!record || record->kind != widget::region_kind::font_string) continue;
        const auto found = model.region_data.find(region);
        if (found == model.region_data.end()) continue;
        const types::RegionData& data = found->second;
        if (!data.text || data.text->empty()) continue;
        const std::optional<ids::ScriptId> id = model.region_id_of(region);
        if (!id) continue;  // nothing could store the answer
        const float scale = text_scale(model, region);
        const uint64_t key = data.measure_key(scale);
        if (data.measured && data.measured->key == key) continue;
        pending.push_back(PendingMeasure{*id, key, request_of(model, data, scale)});
    }
    return pending;
}

void set_measured_text(model::Model& model, std::span<const MeasureRow> rows) {
    for (const MeasureRow& row : rows) measure_host_detail::store_measure_row(model, row);
}

void set_measured_text_unwrapped(model::Model& model, std::span<const SizedRow> rows) {
    for (const SizedRow& row : rows)
        measure_host_detail::store_measure_row(model, MeasureRow{row.region, row.width, row.height, row.width, row.key});
}

void invalidate_text_measures(model::Model& model) {
    for (auto& entry : model.region_data) entry.second.measured.reset();
    std::vector<widget::RegionHandle> editbox_texts;
    for (auto [frame, record] : model.arena.iter_frames_mut()) {
        (void)frame;
        if (auto* box = std::get_if<widget::kinds::EditBoxState>(&record.state)) {
            // Without advances the box asks for them again, under a key they were not measured for.
            box->advances.clear();
            box->advances_key += 1;
            if (box->regions[0]) editbox_texts.push_back(*box->regions[0]);
        }
        if (auto* scrolling = std::get_if<widget::kinds::ScrollingMessageState>(&record.state)) {
            for (auto& line : scrolling->lines) line.measure_key += 1;
        }
    }
    for (const widget::RegionHandle text : editbox_texts) model.touch_measure(text);
    model.invalidate_text_measures();
}

void force_full_layout_resolve(model::Model& model) {
    model.layout_scope.clear();
    model.layout_fingerprint.reset();
    model.give_up_naming();
    model.bump_layout_epoch();
}

}  // namespace quarnel_ui::script::measure
