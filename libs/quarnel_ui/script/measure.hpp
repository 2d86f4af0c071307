// The interface's text-measuring seam: the interface computes its layout without knowing fonts and
// asks the host, through the measurer it is given, for the size of a font string's text and for the
// caret metrics of an edit box's text. Both answers are in the request's units; neither can fail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "quarnel_ui/script/ids.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_ui::script::measure {

struct TextSize {
    float width = 0;
    float height = 0;
    float string_width = 0;  // the whole text on one line
    bool operator==(const TextSize&) const = default;
};

struct EditBoxAdvances {
    std::vector<float> advances;    // the caret's x at every byte offset of the text and its end
    std::vector<size_t> row_starts; // byte offsets where the box's rows begin; never empty
    float line_height = 0;          // 0 for a single-line box
    bool operator==(const EditBoxAdvances&) const = default;
};

// What the host stores per measured font string: the region's script id, the measured size, the
// width of the whole text on one line and the key of what was measured.
struct MeasureRow {
    ids::ScriptId region = 0;
    float width = 0;
    float height = 0;
    float unwrapped_width = 0;
    uint64_t key = 0;
    bool operator==(const MeasureRow&) const = default;
};

// A measurement without a separate unwrapped width: it is taken to equal the width.
struct SizedRow {
    ids::ScriptId region = 0;
    float width = 0;
    float height = 0;
    uint64_t key = 0;
    bool operator==(const SizedRow&) const = default;
};

// Called on the thread that runs the script host.
class TextMeasure {
public:
    virtual ~TextMeasure() = default;
    virtual TextSize measure(const types::MeasureRequest& request) = 0;
    virtual EditBoxAdvances editbox_advances(const types::EditBoxAdvanceRequest& request) = 0;
};

}  // namespace quarnel_ui::script::measure
