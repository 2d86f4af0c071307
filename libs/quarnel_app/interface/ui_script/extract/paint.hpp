// The paint: once per frame, after the tick and the input routing, the host's layout is brought up
// to date, its draw list extracted, and the interface's quad list kept equal to a conversion of the
// whole list with the least work: a skip when nothing the quads depend on changed, a splice that
// re-converts only the changed entries (in place when no quad count moved, else a rebuild that moves
// the untouched quads), or the full conversion. The paint's memory of its last paint belongs to one
// interpreter, so a new or reloaded interface is always painted in full first.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/assets/assets.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/render/image.hpp"
#include "quarnel_app/game/capture_mode.hpp"
#include "quarnel_app/interface/cursor/display.hpp"
#include "quarnel_app/interface/minimap/types.hpp"
#include "quarnel_app/game/portrait/booths.hpp"
#include "quarnel_app/game/portrait/images.hpp"
#include "quarnel_app/render2d/ui_pass/quad.hpp"
#include "quarnel_app/render2d/ui_script/cost.hpp"
#include "quarnel_app/game/ui_script/extract/booth.hpp"
#include "quarnel_app/interface/ui_script/extract/convert.hpp"
#include "quarnel_app/game/ui_script/resources.hpp"
#include "quarnel_app/game/ui_script/vm_memo.hpp"
#include "quarnel_app/render2d/ui_text/engine/gpu.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_ui/script/editbox/text_region.hpp"
#include "quarnel_ui/script/extract.hpp"

namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::ui_script::extract {

// Changed plus dropped entries above this send the paint down the full path.
inline constexpr size_t kSpliceBound = 64;

// The window as the last paint saw it: logical width and height, pixel scale, window scale.
struct WindowInputs {
    float width = 0;
    float height = 0;
    float pixel_scale = 0;
    float window_scale = 0;
};
// Bit for bit.
[[nodiscard]] bool same_window(const WindowInputs& a, const WindowInputs& b) noexcept;

// The paint's memory of its last full or spliced paint, per interpreter.
struct GateInputs {
    std::optional<uint64_t> glyph_generation;
    std::vector<types::ExtractedQuad> entries;
    std::vector<uint32_t> span_ends;  // entry i owns quads [span_ends[i−1], span_ends[i])
    std::vector<ui_pass::UiQuad> spare_quads;  // empty, kept for its capacity
    std::optional<quarnel_ui::script::editbox::EditBoxTextUi> editbox_ui;
    std::unordered_map<std::string, portrait::PortraitSource> portrait_sources;
    std::optional<WindowInputs> window;
};

// The previous entry list matched against the new one.
struct Alignment {
    std::vector<std::optional<uint32_t>> matches;  // per new entry: the identical previous entry
    std::vector<uint32_t> dropped;                 // previous entries nothing matched, ascending
};
// The merge walk over both lists by ascending draw key.
[[nodiscard]] Alignment align_entries(std::span<const types::ExtractedQuad> previous,
                                      std::span<const types::ExtractedQuad> next);
// The quad range [start, end) of entry i.
[[nodiscard]] std::pair<uint32_t, uint32_t> span_bounds(std::span<const uint32_t> span_ends, size_t i);

// The cursor's money icon by amount (copper): the displayed cursor's own.
using cursor::coin_icon;

enum class PaintPath : uint8_t { Skip, Splice, Full };

// What one paint reads besides the host and its memory.
struct PaintFrame {
    WindowInputs window;
    std::optional<glm::vec2> cursor;  // the pointer in logical pixels, when inside the window
    std::optional<uint64_t> glyph_generation;  // none without an atlas
    const portrait::PortraitImages* portraits = nullptr;
    const UiPassState* pass = nullptr;
    bool capture = false;
    bool costs_on = false;
};

// What one paint writes.
struct PaintOutputs {
    ui_pass::UiQuads& quads;
    UiFrameCost& cost;
    // The minimap's placement, written on the full path (null: no minimap renderer).
    std::optional<MinimapOutput>* minimap = nullptr;
    std::FILE* diagnostics = stderr;  // where cost, gate, splice and diff lines go
};

// Steps 2–9 of one paint over a host whose tick completed; the path it took. The context's edit box
// is this frame's focused one, whatever the caller put there.
PaintPath paint_host(quarnel_ui::script::UiScript& host, GateInputs& memory, const PaintFrame& frame,
                     ConversionContext& context, PaintOutputs out);

using PrimaryWindows =
    engine::Query<const engine::platform::Window&, engine::With<engine::platform::PrimaryWindow>>;

// The neighbours the conversion draws with; each may be absent.
struct PaintNeighbours {
    engine::Option<engine::ResMut<ui_text::engine::gpu::UiFontAtlas>> atlas;
    engine::Option<engine::ResMut<quarnel_assets::WorldAssets>> assets;
    engine::Option<engine::ResMut<engine::Assets<engine::Image>>> images;
    portrait::BoothBridge booth;
    engine::Option<engine::ResMut<minimap::MinimapWidget>> minimap;
    engine::Option<engine::Res<CaptureMode>> capture;
    engine::Option<engine::Res<UiCostWanted>> cost_wanted;
    using bundle = engine::Bundle<engine::Option<engine::ResMut<ui_text::engine::gpu::UiFontAtlas>>,
                                  engine::Option<engine::ResMut<quarnel_assets::WorldAssets>>,
                                  engine::Option<engine::ResMut<engine::Assets<engine::Image>>>,
                                  portrait::BoothBridge,
                                  engine::Option<engine::ResMut<minimap::MinimapWidget>>,
                                  engine::Option<engine::Res<CaptureMode>>, engine::Option<engine::Res<UiCostWanted>>>;
};

// The system, in UiPaint: after the name plates, before UiQuadAppend; over the world's installed
// interpreter.
void paint_script(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> vm, PrimaryWindows windows,
                  engine::Res<UiPassState> pass, engine::ResMut<UiFrameCost> cost,
                  engine::ResMut<ui_pass::UiQuads> quads, PaintNeighbours neighbours,
                  engine::Local<VmMemo<GateInputs>> memory);

}  // namespace quarnel_app::ui_script::extract
