// The FrameXML load-log writer and the interface digest.
#include "quarnel_app/interface/ui_script/load_log/load_log.hpp"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "engine/core/utf8.hpp"
#include "quarnel_app/interface/ui_script/reference_ui/reference_ui.hpp"
#include "quarnel_app/interface/ui_script/tick/tick.hpp"

namespace quarnel_app::ui_script::load_log {

namespace load_log_detail {

// The low halves of the published 64-bit FNV-1a offset basis and prime.
constexpr uint32_t kFnvBasis = 0x84222325u;
constexpr uint32_t kFnvPrime = 0x000001b3u;

// Each byte is mixed in before the multiplication, which wraps at 32 bits. With these two
// constants the value equals the low half of the 64-bit FNV-1a hash of the same bytes, since the
// low bits of a product depend only on the low bits of its factors. Feeds run on without a
// separator.
struct Fnv32 {
    uint32_t value = kFnvBasis;
    void feed(std::string_view bytes) {
        for (const char c : bytes) {
            // The cast matters where char is signed: the byte 0xE9 would otherwise widen to
            // 0xFFFFFFE9 and flip the upper 24 bits too.
            value ^= static_cast<uint8_t>(c);
            value *= kFnvPrime;
        }
    }
    void feed(std::span<const uint8_t> bytes) {
        for (const uint8_t b : bytes) {
            value ^= b;
            value *= kFnvPrime;
        }
    }
};

// Null until set_layer_source is called; framexml_digest then hashes an empty layer, of which only
// the name "layer.toc" counts.
std::atomic<LayerSource> layer_source{nullptr};

// Opens, writes and closes one batch; the error of the first step that fails.
std::error_code write_batch(const local_state::Path& path, const std::string& text, LogWriteKind kind) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) return ec;
    const auto mode = std::ios::binary | (kind == LogWriteKind::Append ? std::ios::app : std::ios::trunc);
    // The streams keep no error code of their own; the system's is the one worth logging.
    const auto system_error = [] { return std::error_code(errno != 0 ? errno : EIO, std::generic_category()); };
    // Cleared so that a failure below is not blamed on an older error; if the stream fails and
    // leaves it at 0, EIO stands in.
    errno = 0;
    std::ofstream out(path, mode);
    if (!out) return system_error();
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Pushes out the buffered bytes now, so that a failed write shows in the check below and not
    // first in the destructor, which reports nothing.
    out.flush();
    if (!out) return system_error();
    return {};
}

}  // namespace load_log_detail

WallTime local_now() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // The remainder is negative for a clock before 1970, and the return adds 1000: -250 becomes
    // 750.
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    return {static_cast<uint8_t>(local.tm_mon + 1), static_cast<uint8_t>(local.tm_mday),
            static_cast<uint8_t>(local.tm_hour),    static_cast<uint8_t>(local.tm_min),
            static_cast<uint8_t>(local.tm_sec),     static_cast<uint16_t>(millis < 0 ? millis + 1000 : millis)};
}

std::string format_line(const WallTime& at, std::string_view line) {
    return fmt::format("{}/{} {:02}:{:02}:{:02}.{:03}  {}\r\n", at.month, at.day, at.hour, at.minute, at.second,
                       at.millisecond, line);
}

void write_into(const std::optional<local_state::Path>& home, std::span<const LogWrite> writes,
                const std::function<WallTime()>& clock) {
    bool any = false;
    for (const LogWrite& w : writes) any = any || !w.lines.empty();
    if (!any || !home) return;
    const local_state::Path path = *home / "Logs" / "FrameXML.log";
    for (const LogWrite& w : writes) {
        // An empty replace batch is skipped too, so it does not truncate the log.
        if (w.lines.empty()) continue;
        std::string text;
        // All lines of a batch are joined first and written through one opening of the file.
        for (const std::string& line : w.lines) text += format_line(clock(), line);
        if (const std::error_code ec = load_log_detail::write_batch(path, text, w.kind))
            engine::log::warn("ui_script: cannot write {}: {}", path.string(), ec.message());
    }
}

void write(std::vector<LogWrite> writes) {
    bool any = false;
    for (const LogWrite& w : writes) any = any || !w.lines.empty();
    // The tick calls this every frame: with nothing to write the per-user folder is not even looked up.
    if (!any) return;
    write_into(local_state::home(), writes, &local_now);
}

tick::LoadLogWriter writer() { return tick::LoadLogWriter{&write}; }

std::string digest(const std::optional<std::vector<std::string>>& core_files, const LayerImage& layer) {
    load_log_detail::Fnv32 hash;
    hash.feed(reference_ui::kCoreManifestPath);
    // Only the paths of the core's files go in, not their contents. An unknown list and an empty
    // one give the same digest.
    if (core_files)
        for (const std::string& file : *core_files) hash.feed(file);
    hash.feed(std::string_view("layer.toc"));
    // Bytes that are not UTF-8 are left out and only the name counts; an empty table is valid and
    // adds nothing.
    if (engine::utf8::valid(std::string_view(reinterpret_cast<const char*>(layer.toc.data()), layer.toc.size())))
        hash.feed(layer.toc);
    for (const LayerFile& file : layer.files) {
        hash.feed(file.name);
        if (!file.bytes) continue;
        const std::string_view text(reinterpret_cast<const char*>(file.bytes->data()), file.bytes->size());
        if (engine::utf8::valid(text)) hash.feed(*file.bytes);
    }
    // Padded with zeros, so 0xab3 gives "00000ab3".
    return fmt::format("{:08x}", hash.value);
}

void set_layer_source(LayerSource source) { load_log_detail::layer_source.store(source); }

std::string framexml_digest() {
    std::optional<std::vector<std::string>> core_files;
    if (auto core = reference_ui::core()) core_files = core->toc.files();
    const LayerSource source = load_log_detail::layer_source.load();
    return digest(core_files, source ? source() : LayerImage{});
}

}  // namespace quarnel_app::ui_script::load_log
