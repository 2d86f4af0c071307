// The host side of text measuring over a model the caller holds: which font strings need measuring,
// storing the measurer's answers, and throwing every measurement away after a font or scale change.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "quarnel_ui/script/ids.hpp"
#include "quarnel_ui/script/measure.hpp"
#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_ui/widget/handles.hpp"

namespace quarnel_ui::script::measure {

// One font string to measure: its script id, the key of what is measured and the request itself.
struct PendingMeasure {
    ids::ScriptId region = 0;
    uint64_t key = 0;
    types::MeasureRequest request{};
    bool operator==(const PendingMeasure&) const = default;
};

// Whether the region's stored measurement (if any) was made for other text, font or wrap width
// than it has now. A region without a data record has nothing to measure and is not stale.
bool stale_measure_key(const model::Model& model, widget::RegionHandle region);

// Takes the model's stale-measure list (leaving a present, empty one; an absent list stands for
// every text region) and returns the requests of the listed font strings whose text is set and not
// empty and whose measurement is stale, ordered by region handle as one 64-bit value (generation
// high, slot low). Each region appears once.
std::vector<PendingMeasure> fontstrings_needing_measure(model::Model& model);

// Stores the rows; see `MeasureRow`. Rows whose id no longer names a live region with a data
// record are skipped. A region whose width or height changed bit for bit (or that had no
// measurement) is touched in the layout ledger.
void set_measured_text(model::Model& model, std::span<const MeasureRow> rows);
void set_measured_text_unwrapped(model::Model& model, std::span<const SizedRow> rows);

// Every measurement is invalid: region measurements cleared, edit boxes and scrolling message
// frames asked to measure again, the ledger gives up naming, the epoch moves and every text region
// counts as stale.
void invalidate_text_measures(model::Model& model);

// Empties the derived layout graph and gives up naming, so that the next pass derives it again and
// resolves everything.
void force_full_layout_resolve(model::Model& model);

}  // namespace quarnel_ui::script::measure
