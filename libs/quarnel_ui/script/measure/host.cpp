/*
 * Finds the font strings whose stored measurement no longer fits their text, font and scale, turns
 * each into a request and writes the measurer's answers back into the region data. A measurement
 * is current while the key stored with it equals the key computed from the region now. The batch
 * path goes from the stale list through requests and rows to the store; the immediate path does
 * the same for one region within a single call. Both end in store_measure_row, which tells the
 * layout about a region only when its size changed.
 */
#include "quarnel_ui/script/measure/host.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "quarnel_ui/script/font_object.hpp"
#include "quarnel_ui/script/layout/pass.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/widget.hpp"

namespace quarnel_ui::script::measure {

std::optional<StaleKey> stale_measure_key(const model::Model& model, widget::RegionHandle region);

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

// Compares representations, not values: a NaN size equals the same NaN and so is not reported as a
// resize on each store, while 0.0 and -0.0 count as different.
bool same_bits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

// The scale comes from the StaleKey and is not looked up again, so the request describes the same
// state as the key it travels with.
types::MeasureRequest request_of(const model::Model& model, const types::RegionData& data, float scale) {
    types::MeasureRequest request;
    request.text = data.text ? *data.text : std::string{};
    // The font is a font object's name or a font file; a font object gives its file and height.
    const font::FontObject* object = data.font ? model.font_object(*data.font) : nullptr;
    // A name that matches no font object is passed on as the file itself.
    request.font_file = object ? object->font : data.font;
    // The region's own height wins and the font object's only fills a gap: region 12 with object
    // 14 asks for 12, a region without a height asks for 14.
    request.font_height = data.font_height || !object ? data.font_height : object->height;
    request.text_height = data.text_height;
    const std::optional<float> wrap_width = data.measure_wrap_width();
    request.wraps = wrap_width.has_value();
    // The 0 is only a filler; wraps says whether there is a width at all.
    request.wrap_width = wrap_width.value_or(0.0f);
    request.scale = scale;
    request.outline = data.outline;
    return request;
}

// Rows can arrive after their region was destroyed, so each lookup may miss, and the row is then
// dropped without a trace.
void store_measure_row(model::Model& model, const MeasureRow& row) {
    const std::optional<widget::RegionHandle> region = model.regions_by_id.get(row.region);
    if (!region || !model.arena.is_live(*region)) return;
    const auto found = model.region_data.find(*region);
    if (found == model.region_data.end()) return;
    std::optional<types::TextMeasurement>& measured = found->second.measured;
    // Has to be worked out before the next statement overwrites the old size. The unwrapped width
    // is left out, so a change in that alone is stored without touching the layout.
    const bool resized = !measured || !same_bits(measured->width, row.width) || !same_bits(measured->height, row.height);
    // The key is the one the request was made under, not one computed now. If the text changed in
    // between, the two differ and the region still counts as stale.
    measured = types::TextMeasurement{row.key, row.width, row.height, row.unwrapped_width};
    if (resized) model.touch_layout_region(*region);
}

// Every stale font string must have been named in the measure list; one that was not means a
// write of a measure input that never named its region, which would leave it unmeasured.
void check_ledger_named(const model::Model& model, const std::vector<widget::RegionHandle>& kept) {
    // Works out the stale regions a second time from the whole data map, independent of the list,
    // and looks each one up in `kept`, which must already be sorted by handle_order for the binary
    // search.
    std::vector<widget::RegionHandle> all;
    for (const auto& entry : model.region_data) {
        if (stale_measure_key(model, entry.first)) all.push_back(entry.first);
    }
    // Sorted so that the region reported does not depend on the iteration order of the map.
    std::ranges::sort(all, {}, handle_order);
    for (const widget::RegionHandle region : all) {
        if (std::ranges::binary_search(kept, handle_order(region), {}, handle_order)) continue;
        const std::optional<ids::ScriptId> id = model.region_id_of(region);
        fmt::print(stderr,
                   "measure ledger missed a write: region {} (id {}) needs a measure the drained ledger never named — a "
                   "measure-key write site is not enrolled in Model::touch_measure\n",
                   fmt::format("RegionHandle {{ index: {}, generation: {} }}", region.index, region.generation),
                   id ? fmt::format("Some({})", *id) : std::string("None"));
        // abort need not flush open streams, so the message is pushed out first.
        std::fflush(stderr);
        std::abort();
    }
}

}  // namespace measure_host_detail

std::optional<StaleKey> stale_measure_key(const model::Model& model, widget::RegionHandle region) {
    const widget::Region* record = model.arena.region(region);
    if (!record || record->kind != widget::region_kind::font_string) return std::nullopt;
    const float scale = measure_host_detail::text_scale(model, region);
    const auto found = model.region_data.find(region);
    if (found == model.region_data.end()) return std::nullopt;
    const types::RegionData& data = found->second;
    // An empty text is never stale, even while an old measurement is still stored.
    if (!data.text || data.text->empty()) return std::nullopt;
    const uint64_t key = data.measure_key(scale);
    // The scale goes into the key, so a new effective scale of the owner makes the region stale
    // although nothing in its own record changed.
    if (data.measured && data.measured->key == key) return std::nullopt;
    return StaleKey{key, scale};
}

std::optional<PendingMeasure> measure_request_for(model::Model& model, widget::RegionHandle region) {
    // Checked before the id is asked for, so a region that needs no measuring is not given one
    // here.
    const std::optional<StaleKey> stale = stale_measure_key(model, region);
    if (!stale) return std::nullopt;
    const ids::ScriptId id = model.region_id(region);
    // Handing out the id may not touch the data record, but look it up afterwards all the same.
    const types::RegionData& data = model.region_data.at(region);
    return PendingMeasure{id, stale->key, measure_host_detail::request_of(model, data, stale->scale)};
}

std::vector<PendingMeasure> fontstrings_needing_measure(model::Model& model) {
    using namespace measure_host_detail;
    const std::optional<std::vector<widget::RegionHandle>> listed =
        std::exchange(model.stale_measures, std::vector<widget::RegionHandle>{});
    std::vector<widget::RegionHandle> candidates;
    if (listed) {
        candidates = *listed;
    } else {
        candidates.reserve(model.region_data.size());
        for (const auto& entry : model.region_data) candidates.push_back(entry.first);
    }
    // One order whatever the list or map gave, each region once.
    std::ranges::sort(candidates, {}, handle_order);
    // Works only on the sorted list, where equal handles are neighbours. Slot 5 of generation 1
    // sorts as 4294967301, after all slots of generation 0.
    const auto repeated = std::ranges::unique(candidates);
    candidates.erase(repeated.begin(), repeated.end());
    // Keeps the order of what remains, which the binary search in check_ledger_named and the order
    // of the returned requests both rely on.
    std::erase_if(candidates, [&](widget::RegionHandle region) { return !stale_measure_key(model, region); });

    // Without a list the candidates came from the whole map, so there is nothing to compare them
    // with.
    if (listed && layout_pass::layout_verify_enabled()) check_ledger_named(model, candidates);

    // A stale region stays listed until its measurement makes it current.
    if (model.stale_measures) model.stale_measures->insert(model.stale_measures->end(), candidates.begin(), candidates.end());

    std::vector<PendingMeasure> pending;
    pending.reserve(candidates.size());
    for (const widget::RegionHandle region : candidates) {
        if (std::optional<PendingMeasure> request = measure_request_for(model, region)) pending.push_back(std::move(*request));
    }
    return pending;
}

// Needs no model, so a caller can give up its borrow while the measurer runs. Region and key pass
// through unchanged; they tie each answer to the state it was asked for.
std::vector<MeasureRow> fill_measures(std::span<const PendingMeasure> requests, TextMeasure& measurer) {
    std::vector<MeasureRow> rows;
    rows.reserve(requests.size());
    for (const PendingMeasure& item : requests) {
        const TextSize size = measurer.measure(item.request);
        rows.push_back(MeasureRow{item.region, size.width, size.height, size.string_width, item.key});
    }
    return rows;
}

void ensure_measured(model::Model& model, widget::RegionHandle region) {
    if (!model.text_measurer) return;
    std::optional<PendingMeasure> request = measure_request_for(model, region);
    if (!request) return;
    // While the measurer is out of the model, a nested call finds none and returns at the first
    // check instead of measuring recursively.
    std::shared_ptr<TextMeasure> measurer = std::move(model.text_measurer);
    model.text_measurer.reset();
    const TextSize size = measurer->measure(request->request);
    // One installed meanwhile gives way to the one that was taken out.
    model.text_measurer = std::move(measurer);
    measure_host_detail::store_measure_row(model, MeasureRow{request->region, size.width, size.height, size.string_width, request->key});
}

void ensure_measured(lua_State* L, widget::RegionHandle region) {
    std::shared_ptr<TextMeasure> measurer;
    std::optional<PendingMeasure> request;
    {
        // This borrow ends with the block; the measurer and the request are declared outside
        // because they are used after it.
        model::ModelMut model = model::borrow_mut(L);
        if (!model->text_measurer) return;
        request = measure_request_for(*model, region);
        if (!request) return;
        measurer = std::move(model->text_measurer);
        model->text_measurer.reset();
    }
    // The model is free while the measurer runs, as in the batch path.
    const TextSize size = measurer->measure(request->request);
    // The region may have been destroyed or rewritten between the two borrows. The row names it by
    // script id and carries the old key, so the store step either drops it or leaves the region
    // stale.
    model::ModelMut model = model::borrow_mut(L);
    model->text_measurer = std::move(measurer);
    measure_host_detail::store_measure_row(*model, MeasureRow{request->region, size.width, size.height, size.string_width, request->key});
}

void set_measured_text(model::Model& model, std::span<const MeasureRow> rows) {
    // Applied in order, so the last of several rows for one region stands.
    for (const MeasureRow& row : rows) measure_host_detail::store_measure_row(model, row);
}

void set_measured_text_unwrapped(model::Model& model, std::span<const SizedRow> rows) {
    for (const SizedRow& row : rows)
        measure_host_detail::store_measure_row(model, MeasureRow{row.region, row.width, row.height, row.width, row.key});
}

void invalidate_text_measures(model::Model& model) {
    for (auto& entry : model.region_data) entry.second.measured.reset();
    // Gathered during the walk and touched after it, so touch_measure does not run while the
    // frames are being iterated.
    std::vector<widget::RegionHandle> editbox_texts;
    for (auto [frame, record] : model.arena.iter_frames_mut()) {
        (void)frame;
        if (auto* box = std::get_if<widget::kinds::EditBoxState>(&record.state)) {
            // Without advances the box asks for them again, under a key they were not measured for.
            box->advances.clear();
            // One more than the stored key is certain to differ from it, so a box whose text is
            // unchanged no longer matches either.
            box->advances_key += 1;
            if (box->regions[0]) editbox_texts.push_back(*box->regions[0]);
        }
        if (auto* scrolling = std::get_if<widget::kinds::ScrollingMessageState>(&record.state)) {
            // message_lines_needing_measure compares this with a freshly computed key: a line
            // stored under 900 now holds 901, the computed key is still 900, and the line is
            // requested again.
            for (auto& line : scrolling->lines) line.measure_key += 1;
        }
        if (auto* plain = std::get_if<widget::kinds::MessageFrameState>(&record.state)) {
            for (auto& line : plain->lines) line.measure_key += 1;
        }
    }
    // No message frame counts as measured any more, or its lines would never be looked at again.
    model.message_measure_stamps.clear();
    for (const widget::RegionHandle text : editbox_texts) model.touch_measure(text);
    // The model's member of the same name, not a recursive call.
    model.invalidate_text_measures();
}

void force_full_layout_resolve(model::Model& model) {
    // Unlike invalidate_text_measures, nothing here clears a stored measurement; what goes is the
    // layout's scope and its fingerprint.
    model.layout_scope.clear();
    model.layout_fingerprint.reset();
    model.give_up_naming();
    model.bump_layout_epoch();
}

}  // namespace quarnel_ui::script::measure
