// The interface load log "FrameXML.log" in the per-user "Logs" folder: every batch of load-log
// lines the script host hands over is stamped with the wall-clock time and written, a replace
// batch starting the file anew, an append batch adding to it. Also the interface digest, a short
// fingerprint of the interface files a build would load.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quarnel_app/session/local_state.hpp"
#include "quarnel_ui/script/diagnostics.hpp"

namespace quarnel_app::ui_script::tick {
struct LoadLogWriter;
}

namespace quarnel_app::ui_script::load_log {

using quarnel_ui::script::diagnostics::LogWrite;
using quarnel_ui::script::diagnostics::LogWriteKind;

// The local wall-clock time of one stamp; no year.
struct WallTime {
    uint8_t month = 1;  // 1-12
    uint8_t day = 1;    // 1-31
    uint8_t hour = 0;
    uint8_t minute = 0;
    uint8_t second = 0;
    uint16_t millisecond = 0;
    bool operator==(const WallTime&) const = default;
};
WallTime local_now();

// "3/7 09:05:02.045  <line>\r\n".
std::string format_line(const WallTime& at, std::string_view line);

// Writes the batches in order into <home>/Logs/FrameXML.log, each line stamped with `clock()` at the
// moment it is formatted. Nothing is touched when no batch holds a line or there is no home; a batch
// that cannot be written logs one warning and the next is still tried.
void write_into(const std::optional<local_state::Path>& home, std::span<const LogWrite> writes,
                const std::function<WallTime()>& clock);
// The same into the per-user data folder at the local time.
void write(std::vector<LogWrite> writes);
// The tick's hook filled with `write`.
tick::LoadLogWriter writer();

// ---- the interface digest -----------------------------------------------------------------------
// One file of the embedded layer as the digest sees it: its name and its bytes, none when the
// embedded set lacks it.
struct LayerFile {
    std::string name;
    std::optional<std::span<const uint8_t>> bytes;
};
// The embedded layer: its table of contents and its files in table-of-contents order.
struct LayerImage {
    std::span<const uint8_t> toc;
    std::vector<LayerFile> files;
};
// The FNV-1a hash (32-bit arithmetic) over the fixed core manifest path, the core's file paths when
// known, "layer.toc" with its bytes and every layer file's name and bytes (the name only for a file
// that is missing or not UTF-8), as eight lower-case hexadecimal digits.
std::string digest(const std::optional<std::vector<std::string>>& core_files, const LayerImage& layer);
// Where `framexml_digest` takes the embedded layer from; the layer's own module sets it.
using LayerSource = LayerImage (*)();
void set_layer_source(LayerSource source);
// The digest of the interface this program would load: the core manifest of the game data and the
// embedded layer.
std::string framexml_digest();

}  // namespace quarnel_app::ui_script::load_log
