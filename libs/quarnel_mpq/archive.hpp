// One MPQ archive of the served game (format 1): its header, the encrypted hash and block tables,
// and name lookup. An Archive is a shared handle on the immutable Index; it keeps no file open,
// and every file opened from it reads through a handle of its own, so any number of threads may
// read one archive at once.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "quarnel_mpq/archive_file.hpp"
#include "quarnel_mpq/error.hpp"

namespace quarnel_mpq {

namespace flags {
inline constexpr uint32_t kImplode = 0x00000100;
inline constexpr uint32_t kCompress = 0x00000200;
inline constexpr uint32_t kEncrypted = 0x00010000;
inline constexpr uint32_t kSingleUnit = 0x01000000;
inline constexpr uint32_t kDeleteMarker = 0x02000000;
inline constexpr uint32_t kExists = 0x80000000;
}  // namespace flags

// The largest plain size read_file reads whole by default: well above any file of a real
// installation, and far below what a small archive can make sectors of zeros inflate to.
inline constexpr uint64_t kDefaultFileSizeCap = uint64_t(256) << 20;

inline constexpr uint32_t kHashSlotEmpty = 0xFFFFFFFF;
inline constexpr uint32_t kHashSlotDeleted = 0xFFFFFFFE;

struct HashEntry {
    uint32_t name_a = 0;
    uint32_t name_b = 0;
    uint32_t block_index = kHashSlotEmpty;
};

struct BlockEntry {
    uint32_t file_position = 0;  // relative to the header
    // The file's whole run in the archive as the entry claims it (offset table included). It is
    // never trusted to refuse a file: it only bounds how far a whole read reads ahead and how much
    // room it reserves, so that a few stored bytes that claim a large plain size are not given it.
    uint32_t stored_size = 0;
    uint32_t file_size = 0;      // uncompressed
    uint32_t flags = 0;
};

struct Index {
    std::filesystem::path path;
    std::vector<HashEntry> hash_entries;
    std::vector<BlockEntry> block_entries;
    uint64_t header_position = 0;
    uint64_t sector_size = 0;

    // The block entry that serves the name (whatever its locale), or none.
    [[nodiscard]] std::optional<BlockEntry> find(std::string_view name) const;
};

// The absolute position of the archive header in a file of the given length: the first 512-byte
// step that holds the header signature, or the header a user-data block there points at.
Result<uint64_t> find_header(const FileHandle& file, uint64_t file_length);
// Reads a table of `count` 16-byte entries at an absolute position and decrypts it with the key.
// `what` names it in the error ("hash table", "block table").
Result<std::vector<uint32_t>> read_table(const FileHandle& file, uint64_t file_length, uint64_t position,
                                         uint32_t count, uint32_t key, std::string_view what);
// Little-endian words of a byte run whose length is a multiple of 4.
std::vector<uint32_t> to_u32s(std::span<const uint8_t> bytes);

class Archive {
public:
    static Result<Archive> open(const std::filesystem::path& path);

    // The name has an entry (delete markers and entries without the exists flag included).
    [[nodiscard]] bool contains(std::string_view name) const;
    [[nodiscard]] bool is_delete_marker(std::string_view name) const;
    // The uncompressed size of the name's entry.
    [[nodiscard]] std::optional<uint32_t> file_size(std::string_view name) const;

    [[nodiscard]] Result<ArchiveFile> open_file(std::string_view name) const;
    // The whole file; a file whose plain size passes the cap is refused (Unsupported) before any
    // sector is read, so that an archive of a few bytes cannot have sectors of zeros inflate to
    // gigabytes.
    [[nodiscard]] Result<std::vector<uint8_t>> read_file(std::string_view name) const;

    // The cap on the plain size of a file read whole (kDefaultFileSizeCap unless set); copies of
    // the archive keep it.
    void set_file_size_cap(uint64_t bytes) { file_size_cap_ = bytes; }
    [[nodiscard]] uint64_t file_size_cap() const { return file_size_cap_; }

    [[nodiscard]] const Index& index() const { return *index_; }
    [[nodiscard]] const std::filesystem::path& path() const { return index_->path; }

private:
    explicit Archive(std::shared_ptr<const Index> index) : index_(std::move(index)) {}
    // open_file; a file to be read whole within the cap also gets the head of its stored run.
    [[nodiscard]] Result<ArchiveFile> open_entry(std::string_view name, bool whole) const;
    std::shared_ptr<const Index> index_;
    uint64_t file_size_cap_ = kDefaultFileSizeCap;
};

}  // namespace quarnel_mpq
