// Interface file bytes as text, before any parser sees them. A UTF-8 byte-order mark is dropped;
// valid UTF-8 passes unchanged and anything else is read byte by byte as Windows-1252, so no file
// is ever refused for its encoding. Lua chunks also lose a first line that begins with '#', keeping
// its line feed so that line numbers stay.
#pragma once

#include <string>
#include <string_view>

namespace quarnel_ui::source {

// The text of a file's bytes (never fails). Valid UTF-8 comes back without a copy when the
// bytes are handed over; one invalid byte anywhere reads the whole file as Windows-1252.
[[nodiscard]] std::string decode(std::string bytes);
[[nodiscard]] std::string decode(std::string_view bytes);
[[nodiscard]] inline std::string decode(const char* bytes) { return decode(std::string_view(bytes)); }

// The bytes without a leading UTF-8 byte-order mark (EF BB BF).
[[nodiscard]] std::string_view strip_bom(std::string_view bytes) noexcept;
// The text without a first line that begins with '#': everything before the first line feed goes,
// the line feed stays; without a line feed nothing is left.
[[nodiscard]] std::string_view strip_hashbang(std::string_view text) noexcept;
// What is handed to Lua as a chunk: `strip_bom`, then `strip_hashbang`.
[[nodiscard]] std::string_view chunk(std::string_view bytes) noexcept;

}  // namespace quarnel_ui::source
