// One file opened from an archive: a seekable byte stream that decodes sector by sector and keeps
// the last decoded sector, so a sequential reader decodes each sector once.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_mpq/error.hpp"
#include "quarnel_mpq/file_handle.hpp"
#include "quarnel_mpq/sector.hpp"

namespace quarnel_mpq {

enum class SeekFrom : uint8_t { Start, End, Current };

class ArchiveFile {
public:
    ArchiveFile(ArchiveFile&&) noexcept = default;
    ArchiveFile& operator=(ArchiveFile&&) noexcept = default;

    // Reads up to buffer.size() bytes from the position, never across a sector boundary; 0 at the
    // end. Archive errors other than Io come back as an IoError that carries them.
    std::expected<size_t, IoError> read(std::span<uint8_t> buffer);
    // From the start the offset must not be negative; from the end or the current position it is
    // added. A position before the start is an InvalidInput error; past the end is allowed.
    std::expected<uint64_t, IoError> seek(SeekFrom from, int64_t offset);

    [[nodiscard]] uint64_t size() const { return file_size_; }
    [[nodiscard]] uint64_t position() const { return position_; }
    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] bool sectored() const { return sector_offsets_.has_value(); }

    // The decoded bytes of sector i (exactly the sector's expected length), appended to `out`.
    Result<void> decode_sector(uint64_t index, std::vector<uint8_t>& out);
    // The whole file from its start (what Archive::read_file answers).
    Result<std::vector<uint8_t>> read_all();

private:
    friend class Archive;
    ArchiveFile(FileHandle handle, std::string name, uint64_t data_start, uint64_t file_size, uint64_t stored_size,
                uint64_t sector_size, std::optional<std::vector<uint32_t>> sector_offsets, bool imploded,
                uint64_t bytes_available, std::vector<uint8_t> run_head);

    [[nodiscard]] uint64_t sector_count() const;
    [[nodiscard]] uint64_t expected_length(uint64_t index) const;
    // Where sector i's stored bytes lie (offset from the data start, length), once its offset
    // entries are checked against the table and the archive.
    [[nodiscard]] Result<std::pair<uint64_t, uint64_t>> sector_run(uint64_t index) const;
    // Decodes one sector whose stored bytes are already in memory: raw when they are at least the
    // sector's expected length, else inflated to exactly that.
    Result<void> decode_stored(uint64_t index, std::span<const uint8_t> stored, std::vector<uint8_t>& out);
    // The bytes [from, to) of the stored run: from the run's head when it holds them, else read
    // into `scratch`.
    Result<std::span<const uint8_t>> stored_bytes(uint64_t from, uint64_t to, std::vector<uint8_t>& scratch) const;

    FileHandle handle_;
    std::string name_;
    uint64_t data_start_ = 0;
    uint64_t file_size_ = 0;
    // The block's claimed stored run; it bounds the room a whole read reserves, nothing else.
    uint64_t stored_size_ = 0;
    uint64_t sector_size_ = 0;
    std::optional<std::vector<uint32_t>> sector_offsets_;
    bool imploded_ = false;
    uint64_t bytes_available_ = 0;
    uint64_t position_ = 0;
    std::optional<uint64_t> cached_sector_;
    std::vector<uint8_t> cache_;
    std::vector<uint8_t> stored_;  // scratch for one sector's stored bytes
    // The first bytes of the stored run (offset table and sectors) when the file was opened to be
    // read whole: one positioned read where there would be one for the table and one for the
    // rest. Empty otherwise.
    std::vector<uint8_t> run_head_;
    Inflater inflater_;
};

}  // namespace quarnel_mpq
