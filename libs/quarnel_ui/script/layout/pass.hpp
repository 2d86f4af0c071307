// The layout pass: the frames' layout inputs, the regions' anchors and sizes and the measured texts
// turned into one rectangle per frame and per anchored region. A pass with an unmoved epoch does
// nothing; one with a ledger re-hashes the named nodes and resolves what changed and what depends
// on it; one without re-derives the graph and resolves only when the whole input moved.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "quarnel_ui/layout.hpp"
#include "quarnel_ui/script/ids.hpp"
#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/script/surface.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_ui/widget.hpp"

namespace quarnel_ui::script::layout_pass {

// One pass, followed, while the checking switch is on, by a from-scratch re-derivation of an
// incremental result that stops the program when the two disagree.
void resolve_layout(model::Model& model);
// The pass proper.
void resolve_layout_inner(model::Model& model);

// The pixel size the probe gives for the texture path, as floats; none without a probe or answer.
[[nodiscard]] std::optional<std::pair<float, float>> texel_span(const surface::TextureSizeProbe& probe,
                                                                std::string_view path);
// The natural size of a texture region: 8 x 8 for a solid colour, else its texture's pixel size.
[[nodiscard]] std::optional<std::pair<float, float>> content_span(const types::RegionData& data,
                                                                  const surface::TextureSizeProbe& probe);

// A watched frame and the rectangle it had before the pass.
using SizeWatchSnapshot = std::vector<std::pair<widget::FrameHandle, std::optional<layout::Rect>>>;
// Appends (id, width, height) for every watched frame whose size moved by 2^-22 or more.
void queue_size_changes(const SizeWatchSnapshot& snapshot,
                        const std::unordered_map<widget::FrameHandle, layout::Rect>& frame_rects,
                        const std::unordered_map<widget::FrameHandle, ids::ScriptId>& frame_ids,
                        std::vector<std::tuple<ids::ScriptId, float, float>>& size_changes);

// QUARNEL_LAYOUT_PROF and QUARNEL_LAYOUT_VERIFY, read once per process: on only for exactly "1".
[[nodiscard]] bool layout_prof_enabled();
[[nodiscard]] bool layout_verify_enabled();

// The laps of the pass's preamble, printed as one line when profiling is on.
class PreambleProf {
public:
    static constexpr size_t lap_count = 9;  // tooltip, watched, ids, scroll, retain, begin, fp_frames, fp_regions, seed
    explicit PreambleProf(bool enabled);
    // Microseconds since the previous lap (or the start); 0 when disabled.
    uint64_t lap();
    // Stores a lap in its slot.
    void record(size_t slot, uint64_t micros) { laps[slot] = micros; }
    void report(bool skips, size_t frames, size_t anchored) const;

    std::array<uint64_t, lap_count> laps{};
    bool incremental = false;

private:
    bool enabled_;
    std::chrono::steady_clock::time_point last_{};
};

}  // namespace quarnel_ui::script::layout_pass
