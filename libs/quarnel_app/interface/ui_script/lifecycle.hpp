// The interface load that follows entering the world, as the loading cover sees it: the resource
// exists while that load is pending, and tells how far it got. The staged load itself keeps its
// place (the next stage), the inputs its preparation gathered and the core's load status in it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "engine/core/time.hpp"
#include "quarnel_app/interface/ui_script/addons/addon.hpp"
#include "quarnel_app/interface/ui_script/lifecycle/entry_prepare.hpp"
#include "quarnel_ui/status.hpp"

namespace quarnel_app::ui_script::lifecycle {

// The next stage of the staged entry load.
struct EntryStage {
    enum class Kind : uint8_t { Armed, CoreFiles, CloseCore, Layer, Positions, ThirdParty, Finish };
    Kind kind = Kind::Armed;
    // CoreFiles: the index of the core file to load next (0-based).
    size_t file = 0;

    static constexpr EntryStage armed() { return {}; }
    static constexpr EntryStage core_files(size_t i) { return {Kind::CoreFiles, i}; }
    static constexpr EntryStage of(Kind kind) { return {kind, 0}; }
    bool operator==(const EntryStage&) const = default;
};

struct PendingEntryUiLoad {
    // Steps completed and steps planned (fixed when the load begins).
    uint64_t done = 0;
    uint64_t total = 0;
    EntryStage stage{};
    // What the preparation gathered, for the addon pass and the finish.
    EntryInputs inputs{};
    // The core files' banners and errors, one file at a time; handed over when the core closes.
    quarnel_ui::status::Status core_status{};
    // The core manifest as an archive addon; none when the archives hold no FrameXML table of contents.
    std::optional<addons::Addon> core{};
    // The start of the load's first frame.
    std::optional<engine::Instant> started{};
    // Frames in which at least one step ran.
    uint32_t frames = 0;
    // The loading cover was up in the frame the load began.
    bool behind_cover = false;

    // done ÷ total clamped to 1; 0 while nothing is counted.
    [[nodiscard]] float fraction() const {
        return total == 0 ? 0.0f : std::min(float(done) / float(total), 1.0f);
    }
};

}  // namespace quarnel_app::ui_script::lifecycle
