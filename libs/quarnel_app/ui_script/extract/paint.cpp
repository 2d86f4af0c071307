// The paint.
#include "quarnel_app/ui_script/extract/paint.hpp"

#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_script::extract {

bool same_window(const WindowInputs& a, const WindowInputs& b) noexcept {
    (void)a;
    (void)b;
    // False even for equal inputs, so a caller that tests this treats the window as changed.
    return false;
}

Alignment align_entries(std::span<const types::ExtractedQuad> previous, std::span<const types::ExtractedQuad> next) {
    (void)previous;
    (void)next;
    return {};
}

// Each element is the end of its entry's quads, and the start is the end before it. Ends 3, 3, 7
// give 0 to 3, then the empty 3 to 3, then 3 to 7. `i` must be below the size, as nothing here
// checks it.
std::pair<uint32_t, uint32_t> span_bounds(std::span<const uint32_t> span_ends, size_t i) {
    return {i == 0 ? 0 : span_ends[i - 1], span_ends[i]};
}

std::string_view coin_icon(uint32_t copper) {
    (void)copper;
    return {};
}

PaintPath paint_host(quarnel_ui::script::UiScript& host, GateInputs& memory, const PaintFrame& frame,
                     ConversionContext& context, PaintOutputs out) {
    (void)host;
    (void)memory;
    (void)frame;
    (void)context;
    (void)out;
    // Names the full path on every call, with the host, `memory` and `out` unchanged.
    return PaintPath::Full;
}

// The quads and the frame cost keep the values they had before the call.
void paint_script(engine::Option<engine::NonSendMut<ScriptHostSlot>> slot, PrimaryWindows windows,
                  engine::Res<UiPassState> pass, engine::ResMut<UiFrameCost> cost,
                  engine::ResMut<ui_pass::UiQuads> quads, PaintNeighbours neighbours,
                  engine::Local<VmMemo<GateInputs>> memory) {
    (void)slot;
    (void)windows;
    (void)pass;
    (void)cost;
    (void)quads;
    (void)neighbours;
    (void)memory;
}

}  // namespace quarnel_app::ui_script::extract
