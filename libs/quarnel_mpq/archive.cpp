#include "quarnel_mpq/archive.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <memory>
#include <fmt/format.h>
#include <sys/mman.h>
#include <unistd.h>

#include "quarnel_bytes/capped.hpp"
#include "quarnel_bytes/cursor.hpp"
#include "quarnel_mpq/crypt.hpp"

namespace quarnel_mpq {

namespace {

constexpr uint32_t kHeaderSignature = 0x1A51504D;    // "MPQ\x1A"
constexpr uint32_t kUserDataSignature = 0x1B51504D;  // "MPQ\x1B"
constexpr uint64_t kHeaderStep = 512;
constexpr uint64_t kHeaderBytes = 32;
constexpr uint64_t kEntryBytes = 16;
// Sector sizes of 512 << 24 and above are never written by the format's tools; refusing them keeps
// every sector size within 32 bits.
constexpr uint32_t kMaxSectorShift = 24;
// The header search reads the candidate positions in blocks rather than one syscall per step. The
// header nearly always starts the file, so the first block is small and also serves the header.
constexpr uint64_t kFirstSearchBlock = 4 * 1024;
constexpr uint64_t kSearchBlock = 64 * 1024;
// Entries of a table read at a time (64 KB: the buffer stays in cache and below the size the heap
// serves with fresh mappings).
constexpr size_t kTableRunEntries = 4096;

std::unexpected<Error> io_fail(IoError e) { return std::unexpected(Error::io(std::move(e))); }

struct FoundHeader {
    uint64_t position = 0;
    // The header's bytes when the search block held them.
    std::optional<std::array<uint8_t, kHeaderBytes>> bytes;
};

Result<FoundHeader> search_header(const FileHandle& file, uint64_t file_length) {
    std::vector<uint8_t> block;
    for (uint64_t base = 0; base + 4 <= file_length; base += block.size()) {
        const uint64_t step = base == 0 ? kFirstSearchBlock : kSearchBlock;
        block.resize(size_t(std::min<uint64_t>(step, file_length - base)));
        auto got = file.read_at(base, block);
        // A failed read ends the search as if nothing had matched.
        if (!got) break;
        for (uint64_t at = 0; at + 4 <= *got; at += kHeaderStep) {
            const uint32_t signature = quarnel_bytes::load_u32(block.data() + at);
            if (signature == kHeaderSignature) {
                FoundHeader found{base + at, std::nullopt};
                if (at + kHeaderBytes <= *got) {
                    found.bytes.emplace();
                    std::copy_n(block.data() + at, kHeaderBytes, found.bytes->data());
                }
                return found;
            }
            if (signature == kUserDataSignature) {
                std::array<uint8_t, 8> user{};
                if (auto r = file.read_exact_at(base + at + 4, user); !r) return io_fail(std::move(r.error()));
                return FoundHeader{base + at + quarnel_bytes::load_u32(user.data() + 4), std::nullopt};
            }
        }
        if (*got < block.size()) break;
    }
    return std::unexpected(Error::no_header());
}

// Refuses a table whose claimed entries do not fit in the archive behind its position, before
// anything is allocated for it.
Result<void> check_table_room(uint64_t file_length, uint64_t position, uint32_t count, std::string_view what) {
    const uint64_t left = file_length > position ? file_length - position : 0;
    const uint64_t room = quarnel_bytes::capped(count, kEntryBytes, left);
    if (room < count) {
        return std::unexpected(Error::corrupt(
            fmt::format("{}: header claims {} entries, only room for {} in the archive", what, count, room)));
    }
    return {};
}

// Memory a process has not touched yet is faulted in a page at a time on the first write; for the
// entry tables one call that populates all their pages costs much less. It is only a hint: a
// kernel without it refuses the call and the pages fault in as before.
void populate([[maybe_unused]] void* data, [[maybe_unused]] size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    constexpr size_t kWorthIt = 256 * 1024;
    if (bytes < kWorthIt) return;
    const uintptr_t page = uintptr_t(::sysconf(_SC_PAGESIZE));
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(page - 1);
    if (end > begin) (void)::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#endif
}

// One table being read, a run of entries at a time, through a buffer that stays in cache between
// the read, the decryption and the copy into the entries.
class TableReader {
public:
    TableReader(const FileHandle& file, uint64_t position, uint32_t count, uint32_t key)
        : file_(file),
          position_(position),
          count_(count),
          run_entries_(std::min<size_t>(count, kTableRunEntries)),
          buffer_(std::make_unique_for_overwrite<uint32_t[]>(run_entries_ * 4)),
          decryptor_(key) {}

    [[nodiscard]] bool done() const { return read_ == count_; }
    // The next run's words, still encrypted (empty once the table is done).
    Result<std::span<uint32_t>> next_run() {
        const size_t entries = size_t(std::min<uint64_t>(run_entries_, count_ - read_));
        const std::span<uint32_t> words(buffer_.get(), entries * 4);
        const std::span<uint8_t> bytes(reinterpret_cast<uint8_t*>(words.data()), words.size_bytes());
        if (auto r = file_.read_exact_at(position_ + read_ * kEntryBytes, bytes); !r) return io_fail(std::move(r.error()));
        if constexpr (std::endian::native != std::endian::little) {
            for (uint32_t& w : words) w = quarnel_bytes::load_u32(reinterpret_cast<const uint8_t*>(&w));
        }
        read_ += entries;
        return words;
    }
    Decryptor& decryptor() { return decryptor_; }

private:
    const FileHandle& file_;
    uint64_t position_;
    uint32_t count_;
    uint64_t read_ = 0;
    size_t run_entries_;
    std::unique_ptr<uint32_t[]> buffer_;
    Decryptor decryptor_;
};

// Reads two tables whose room was checked side by side, decrypting a run of each together;
// `take_first(words, entries)` and `take_second` get each run's decrypted words, four per entry,
// in table order.
template <class TakeFirst, class TakeSecond>
Result<void> stream_tables(TableReader& first, TakeFirst&& take_first, TableReader& second, TakeSecond&& take_second) {
    while (!first.done() || !second.done()) {
        auto first_run = first.next_run();
        if (!first_run) return std::unexpected(std::move(first_run.error()));
        auto second_run = second.next_run();
        if (!second_run) return std::unexpected(std::move(second_run.error()));
        Decryptor::decrypt_together(first.decryptor(), *first_run, second.decryptor(), *second_run);
        const std::span<const uint32_t> a = *first_run;
        const std::span<const uint32_t> b = *second_run;
        if (!a.empty()) take_first(a.data(), a.size() / 4);
        if (!b.empty()) take_second(b.data(), b.size() / 4);
    }
    return {};
}

}  // namespace

std::vector<uint32_t> to_u32s(std::span<const uint8_t> bytes) {
    std::vector<uint32_t> words(bytes.size() / 4);
    for (size_t i = 0; i < words.size(); ++i) words[i] = quarnel_bytes::load_u32(bytes.data() + 4 * i);
    return words;
}

Result<uint64_t> find_header(const FileHandle& file, uint64_t file_length) {
    auto found = search_header(file, file_length);
    if (!found) return std::unexpected(std::move(found.error()));
    return found->position;
}

Result<std::vector<uint32_t>> read_table(const FileHandle& file, uint64_t file_length, uint64_t position,
                                         uint32_t count, uint32_t key, std::string_view what) {
    if (auto r = check_table_room(file_length, position, count, what); !r) return std::unexpected(std::move(r.error()));
    std::vector<uint32_t> words;
    words.reserve(size_t(count) * 4);
    TableReader table(file, position, count, key);
    TableReader none(file, 0, 0, 0);
    const auto append = [&](const uint32_t* run, size_t entries) { words.insert(words.end(), run, run + 4 * entries); };
    auto r = stream_tables(table, append, none, append);
    if (!r) return std::unexpected(std::move(r.error()));
    return words;
}

std::optional<BlockEntry> Index::find(std::string_view name) const {
    const size_t count = hash_entries.size();
    if (count == 0) return std::nullopt;
    const uint32_t start = hash_name(name, HashType::TableOffset);
    const uint32_t a = hash_name(name, HashType::NameA);
    const uint32_t b = hash_name(name, HashType::NameB);
    size_t slot = size_t(start & uint32_t(count - 1)) % count;
    for (size_t probed = 0; probed < count; ++probed, slot = (slot + 1) % count) {
        const HashEntry& entry = hash_entries[slot];
        if (entry.block_index == kHashSlotEmpty) return std::nullopt;
        if (entry.block_index == kHashSlotDeleted) continue;
        if (entry.name_a == a && entry.name_b == b) {
            // The first match decides even when its block index is out of range.
            if (entry.block_index < block_entries.size()) return block_entries[entry.block_index];
            return std::nullopt;
        }
    }
    return std::nullopt;
}

Result<Archive> Archive::open(const std::filesystem::path& path) {
    auto file = FileHandle::open(path);
    if (!file) return io_fail(std::move(file.error()));
    auto length = file->length();
    if (!length) return io_fail(std::move(length.error()));

    auto found = search_header(*file, *length);
    if (!found) return std::unexpected(std::move(found.error()));
    const uint64_t header_position = found->position;
    if (!found->bytes) {
        found->bytes.emplace();
        if (auto r = file->read_exact_at(header_position, *found->bytes); !r) return io_fail(std::move(r.error()));
    }
    const std::array<uint8_t, kHeaderBytes>& header = *found->bytes;

    const uint16_t shift = quarnel_bytes::load_u16(header.data() + 14);
    if (shift >= kMaxSectorShift) {
        return std::unexpected(Error::corrupt(fmt::format("block size shift {} exceeds the sanity cap", shift)));
    }
    const uint64_t hash_position = header_position + quarnel_bytes::load_u32(header.data() + 16);
    const uint64_t block_position = header_position + quarnel_bytes::load_u32(header.data() + 20);
    const uint32_t hash_count = quarnel_bytes::load_u32(header.data() + 24);
    const uint32_t block_count = quarnel_bytes::load_u32(header.data() + 28);
    // Both claims are checked before either table is allocated.
    if (auto r = check_table_room(*length, hash_position, hash_count, "hash table"); !r) {
        return std::unexpected(std::move(r.error()));
    }
    if (auto r = check_table_room(*length, block_position, block_count, "block table"); !r) {
        return std::unexpected(std::move(r.error()));
    }

    auto index = std::make_shared<Index>();
    index->path = path;
    index->header_position = header_position;
    index->sector_size = uint64_t(512) << shift;
    // Both tables are decrypted together, each straight into its entries: the hash entry keeps
    // three of its four words, the block entry all four. The entries are written through plain
    // pointers: growing the vectors entry by entry costs more than decrypting them.
    index->hash_entries.reserve(hash_count);
    index->block_entries.reserve(block_count);
    populate(index->hash_entries.data(), size_t(hash_count) * sizeof(HashEntry));
    populate(index->block_entries.data(), size_t(block_count) * sizeof(BlockEntry));
    index->hash_entries.resize(hash_count);
    index->block_entries.resize(block_count);
    HashEntry* hashes = index->hash_entries.data();
    BlockEntry* blocks = index->block_entries.data();
    TableReader hash_table(*file, hash_position, hash_count, kHashTableKey);
    TableReader block_table(*file, block_position, block_count, kBlockTableKey);
    auto read = stream_tables(
        hash_table,
        [&](const uint32_t* w, size_t entries) {
            for (size_t i = 0; i < entries; ++i, w += 4) *hashes++ = HashEntry{w[0], w[1], w[3]};
        },
        block_table,
        [&](const uint32_t* w, size_t entries) {
            for (size_t i = 0; i < entries; ++i, w += 4) *blocks++ = BlockEntry{w[0], w[1], w[2], w[3]};
        });
    if (!read) return std::unexpected(std::move(read.error()));
    return Archive(std::move(index));
}

bool Archive::contains(std::string_view name) const { return index_->find(name).has_value(); }

bool Archive::is_delete_marker(std::string_view name) const {
    const auto entry = index_->find(name);
    return entry && (entry->flags & flags::kDeleteMarker) != 0;
}

std::optional<uint32_t> Archive::file_size(std::string_view name) const {
    const auto entry = index_->find(name);
    if (!entry) return std::nullopt;
    return entry->file_size;
}

Result<ArchiveFile> Archive::open_file(std::string_view name) const { return open_entry(name, false); }

Result<ArchiveFile> Archive::open_entry(std::string_view name, bool whole) const {
    const auto entry = index_->find(name);
    if (!entry || (entry->flags & flags::kExists) == 0 || (entry->flags & flags::kDeleteMarker) != 0) {
        return std::unexpected(Error::not_found(std::string(name)));
    }
    if (entry->flags & flags::kEncrypted) return std::unexpected(Error::unsupported(fmt::format("encrypted file {}", name)));
    if (entry->flags & flags::kSingleUnit) return std::unexpected(Error::unsupported(fmt::format("single-unit file {}", name)));

    auto file = FileHandle::open(index_->path);
    if (!file) return io_fail(std::move(file.error()));
    auto length = file->length();
    if (!length) return io_fail(std::move(length.error()));
    const uint64_t data_start = index_->header_position + entry->file_position;
    const uint64_t available = *length > data_start ? *length - data_start : 0;
    const uint64_t size = entry->file_size;
    const bool sectored = (entry->flags & (flags::kImplode | flags::kCompress)) != 0;
    const bool imploded = (entry->flags & (flags::kImplode | flags::kCompress)) == flags::kImplode;

    std::optional<std::vector<uint32_t>> offsets;
    std::vector<uint8_t> run_head;
    if (sectored) {
        const uint64_t sectors = (size + index_->sector_size - 1) / index_->sector_size;
        const uint64_t count = sectors + 1;
        if (quarnel_bytes::capped(count, 4, available) < count) {
            return std::unexpected(Error::corrupt(
                fmt::format("{}: sector offset table ({} entries) larger than the archive", name, count)));
        }
        // A file read whole takes its table together with what follows it: at most its claimed
        // stored run and the archive's bytes, and no more than a sound run of this plain size can
        // hold (the table, sectors no longer than their plain lengths, and the words some tools
        // write behind them: one more table entry and one per sector), so a table that claims
        // other files' bytes as its run is not given them. What the head lacks is read later.
        const uint64_t table_bytes = count * 4;
        uint64_t head = table_bytes;
        if (whole && size <= file_size_cap_) {
            const uint64_t sound_run = table_bytes + size + (sectors + 1) * 4;
            head = std::max(head, std::min({uint64_t(entry->stored_size), available, sound_run}));
        }
        run_head.resize(size_t(head));
        if (auto r = file->read_exact_at(data_start, run_head); !r) return io_fail(std::move(r.error()));
        offsets = to_u32s(std::span(run_head).first(size_t(table_bytes)));
        if (!whole) run_head = {};
    } else if (size > available) {
        return std::unexpected(Error::corrupt(fmt::format("{}: stored size ({}) larger than the archive", name, size)));
    }
    return ArchiveFile(std::move(*file), std::string(name), data_start, size, entry->stored_size, index_->sector_size,
                       std::move(offsets), imploded, available, std::move(run_head));
}

Result<std::vector<uint8_t>> Archive::read_file(std::string_view name) const {
    auto file = open_entry(name, true);
    if (!file) return std::unexpected(std::move(file.error()));
    if (file->size() > file_size_cap_) {
        return std::unexpected(Error::unsupported(
            fmt::format("{}: plain size ({} bytes) passes the cap of {} bytes on a file read whole", name, file->size(), file_size_cap_)));
    }
    return file->read_all();
}

}  // namespace quarnel_mpq
