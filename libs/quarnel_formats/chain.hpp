// The patch chain: the data folder's archives mounted in patch order. The archive mounted last
// that has an entry for a name serves it, and a delete marker there hides the file. Every game file is read through here.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/error.hpp"
#include "quarnel_mpq/archive.hpp"

namespace quarnel_formats::chain {

// One name of the listfiles that the chain serves, as the listfile spells it, with its size.
struct ListEntry {
    std::string name;
    uint64_t size = 0;
};

// The base archives, in mount order.
inline constexpr std::string_view kBaseArchives[] = {"dbc.MPQ",  "speech.MPQ", "fonts.MPQ",   "interface.MPQ",
                                                      "misc.MPQ", "sound.MPQ",  "wmo.MPQ",     "terrain.MPQ",
                                                      "texture.MPQ", "model.MPQ"};

// Which of a folder's file names are mounted, in mount order: the base archives, patch.MPQ, the
// one-character patch-?.MPQ archives, then speech2.MPQ (each matched ignoring ASCII case).
std::vector<std::string> mount_order(std::vector<std::string> listed);

class Chain {
public:
    // A folder mounts its archives in patch order; any other path is opened as one archive.
    static engine::Result<Chain> open(const std::filesystem::path& path);

    [[nodiscard]] engine::Result<std::vector<uint8_t>> read(std::string_view name) const;
    [[nodiscard]] engine::Result<std::vector<uint8_t>> read_file(std::string_view name) const { return read(name); }
    [[nodiscard]] bool contains(std::string_view name) const;
    // The archive that serves the name, for callers that stream it or read it elsewhere.
    [[nodiscard]] engine::Result<quarnel_mpq::Archive> archive_for(std::string_view name) const;
    // The path of the last mounted archive with an entry for the name (delete markers included).
    [[nodiscard]] std::optional<std::filesystem::path> find_file_archive(std::string_view name) const;
    // Every name the listfiles give that the chain serves, first occurrence only, in mount order.
    [[nodiscard]] std::vector<ListEntry> list() const;

    [[nodiscard]] const std::vector<quarnel_mpq::Archive>& archives() const { return archives_; }

private:
    explicit Chain(std::vector<quarnel_mpq::Archive> archives) : archives_(std::move(archives)) {}
    // The last mounted archive with an entry for the name.
    [[nodiscard]] const quarnel_mpq::Archive* deciding(std::string_view name) const;

    std::vector<quarnel_mpq::Archive> archives_;
};

// Text of a game file: UTF-8 with each invalid sequence replaced by U+FFFD.
std::string decode_text_lossy(std::span<const uint8_t> bytes);
// The text without the Unicode white space at both ends.
std::string_view trim_white_space(std::string_view text);

}  // namespace quarnel_formats::chain

namespace quarnel_formats {
inline engine::Result<chain::Chain> open_chain(const std::filesystem::path& path) { return chain::Chain::open(path); }
}  // namespace quarnel_formats
