// The host side of text measuring over a model the caller holds: which font strings need measuring,
// storing the measurer's answers, and throwing every measurement away after a font or scale change.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "quarnel_ui/script/ids.hpp"
#include "quarnel_ui/script/measure.hpp"
#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_ui/widget/handles.hpp"

struct lua_State;

namespace quarnel_ui::script::measure {

// One font string to measure: its script id, the key of what is measured and the request itself.
struct PendingMeasure {
    ids::ScriptId region = 0;
    uint64_t key = 0;
    types::MeasureRequest request{};
    bool operator==(const PendingMeasure&) const = default;
};

// The key a stale font string would be measured under, with the scale it is drawn at (its owner's
// effective scale, 1 without a live owner). Nothing when the region is not a live font string with
// a non-empty text, or its stored measurement was made under that key.
struct StaleKey {
    uint64_t key = 0;
    float scale = 1;
    bool operator==(const StaleKey&) const = default;
};
std::optional<StaleKey> stale_measure_key(const model::Model& model, widget::RegionHandle region);

// The request that measures a stale font string (its script id handed out now when it has none);
// nothing when the region is not stale.
std::optional<PendingMeasure> measure_request_for(model::Model& model, widget::RegionHandle region);

// Measures each request in order; the rows are what `set_measured_text` takes.
std::vector<MeasureRow> fill_measures(std::span<const PendingMeasure> requests, TextMeasure& measurer);

// Measures one font string now when a measurer is installed and its measurement is stale. The
// measurer is out of the model while it runs (one installed meanwhile is dropped); a new size is
// named in the layout ledger, an unchanged one is stored silently.
void ensure_measured(model::Model& model, widget::RegionHandle region);
// The same over the model of the Lua state, which must not be borrowed by the caller.
void ensure_measured(lua_State* L, widget::RegionHandle region);

// Takes the model's stale-measure list (leaving a present, empty one; an absent list stands for
// every text region) and returns the requests of the listed font strings whose text is set and not
// empty and whose measurement is stale, ordered by region handle as one 64-bit value (generation
// high, slot low). Each region appears once. The stale ones stay listed until a measurement makes
// them current, so a request the host never answers is offered again. With the layout self-checks
// on, a listed subset that misses a stale font string stops the program.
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
