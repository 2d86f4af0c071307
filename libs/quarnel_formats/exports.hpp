// Developer exports: one DBC table as a CSV file (the schema chosen by the table's file name) and
// BLP textures as PNG files, for tools that look at game data outside the program. Each file is
// written at its output path, replacing a file of that name, into a folder that must exist; a
// failed export leaves what it wrote before the failure.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/error.hpp"
#include "quarnel_formats/blp.hpp"
#include "quarnel_formats/dbc.hpp"

namespace quarnel_formats::exports {

// The tables dbc_to_csv knows, in the order its error lists them.
std::span<const std::string_view> known_tables();
// The schema for a table's file name (ASCII case ignored), or none.
std::optional<dbc::Schema> schema_for(std::string_view file_name);

// Returns the header's (record count, field count).
engine::Result<std::pair<uint32_t, uint32_t>> dbc_to_csv(std::span<const uint8_t> table, std::string_view table_name,
                                                         const std::filesystem::path& output);

// Level 0 as an RGBA PNG; returns (width, height).
engine::Result<std::pair<uint32_t, uint32_t>> blp_to_png(std::span<const uint8_t> blp,
                                                         const std::filesystem::path& output);
// Every level: name.png, name.mip1.png, name.mip2.png...
engine::Result<std::vector<BlpMipStats>> blp_mips_to_png(std::span<const uint8_t> blp,
                                                         const std::filesystem::path& output);

// An 8-bit RGBA image as PNG bytes.
engine::Result<std::vector<uint8_t>> encode_png(std::span<const uint8_t> rgba, uint32_t width, uint32_t height);
// The same for 8-bit RGB pixels.
engine::Result<std::vector<uint8_t>> encode_png_rgb(std::span<const uint8_t> rgb, uint32_t width, uint32_t height);

}  // namespace quarnel_formats::exports
