#include "quarnel_mpq/archive_file.hpp"

#include <algorithm>
#include <cstring>
#include <fmt/format.h>
#include <limits>

#include "quarnel_bytes/capped.hpp"

namespace quarnel_mpq {

namespace {
constexpr uint8_t kImplodeCodec = 0x08;
}

ArchiveFile::ArchiveFile(FileHandle handle, std::string name, uint64_t data_start, uint64_t file_size,
                         uint64_t sector_size, std::optional<std::vector<uint32_t>> sector_offsets, bool imploded,
                         uint64_t bytes_available)
    : handle_(std::move(handle)),
      name_(std::move(name)),
      data_start_(data_start),
      file_size_(file_size),
      sector_size_(sector_size),
      sector_offsets_(std::move(sector_offsets)),
      imploded_(imploded),
      bytes_available_(bytes_available) {}

uint64_t ArchiveFile::sector_count() const { return (file_size_ + sector_size_ - 1) / sector_size_; }

uint64_t ArchiveFile::expected_length(uint64_t index) const {
    const uint64_t start = index * sector_size_;
    return start >= file_size_ ? 0 : std::min(sector_size_, file_size_ - start);
}

Result<void> ArchiveFile::decode_stored(uint64_t index, std::span<const uint8_t> stored, std::vector<uint8_t>& out) {
    const uint64_t expected = expected_length(index);
    if (stored.size() >= expected) {
        // Stored raw: a sector that did not shrink under compression is kept as it is.
        out.insert(out.end(), stored.begin(), stored.begin() + ptrdiff_t(expected));
        return {};
    }
    const size_t before = out.size();
    auto produced = imploded_ ? decompress(kImplodeCodec, stored, expected, name_, out, inflater_)
                              : decompress(stored[0], stored.subspan(1), expected, name_, out, inflater_);
    if (!produced) return std::unexpected(std::move(produced.error()));
    if (*produced != expected) {
        out.resize(before);
        return std::unexpected(Error::decompress(
            fmt::format("{}: sector {} inflates to {} bytes, not {}", name_, index, *produced, expected)));
    }
    return {};
}

namespace {

// The checks that come before a sector's stored bytes are read: its offset entries exist, are in
// order, and describe a non-empty run no longer than the archive holds.
Result<uint64_t> stored_length(const std::vector<uint32_t>& offsets, uint64_t index, uint64_t available,
                               const std::string& name) {
    if (index + 1 >= offsets.size()) {
        return std::unexpected(Error::corrupt(fmt::format("{}: sector {} past the offset table", name, index)));
    }
    const uint32_t from = offsets[index];
    const uint32_t to = offsets[index + 1];
    if (to < from) return std::unexpected(Error::decompress(fmt::format("{}: sector {} offsets reversed", name, index)));
    const uint64_t length = to - from;
    if (length > available) {
        return std::unexpected(
            Error::corrupt(fmt::format("{}: sector {} length ({}) larger than the archive", name, index, length)));
    }
    if (length == 0) return std::unexpected(Error::corrupt(fmt::format("{}: sector {} is empty", name, index)));
    return length;
}

}  // namespace

Result<void> ArchiveFile::decode_sector(uint64_t index, std::vector<uint8_t>& out) {
    static const std::vector<uint32_t> kNoTable;
    const std::vector<uint32_t>& offsets = sector_offsets_ ? *sector_offsets_ : kNoTable;
    auto length = stored_length(offsets, index, bytes_available_, name_);
    if (!length) return std::unexpected(std::move(length.error()));
    // A raw sector needs only its first expected-length bytes.
    stored_.resize(size_t(std::min(*length, expected_length(index))));
    if (auto r = handle_.read_exact_at(data_start_ + offsets[index], stored_); !r) {
        return std::unexpected(Error::io(std::move(r.error())));
    }
    return decode_stored(index, stored_, out);
}

Result<std::vector<uint8_t>> ArchiveFile::read_all() {
    std::vector<uint8_t> out;
    if (!sector_offsets_) {
        out.resize(size_t(file_size_));  // bounded: the open checked it against the archive's length
        if (auto r = handle_.read_exact_at(data_start_, out); !r) return std::unexpected(Error::io(std::move(r.error())));
        return out;
    }
    out.reserve(size_t(quarnel_bytes::capped(file_size_, 1, bytes_available_)));
    const std::vector<uint32_t>& offsets = *sector_offsets_;
    const uint64_t count = sector_count();
    // Sound tables (offsets in order, all inside the archive) are read with one positioned read of
    // the file's whole stored run; any other table goes sector by sector so that the first faulty
    // sector is the one reported.
    const bool sound = offsets.size() == count + 1 && std::is_sorted(offsets.begin(), offsets.end()) &&
                       offsets.back() <= bytes_available_;
    if (!sound || count == 0) {
        for (uint64_t i = 0; i < count; ++i) {
            if (auto r = decode_sector(i, out); !r) return std::unexpected(std::move(r.error()));
        }
        return out;
    }
    const uint64_t first = offsets.front();
    stored_.resize(size_t(offsets.back() - first));
    if (auto r = handle_.read_exact_at(data_start_ + first, stored_); !r) {
        return std::unexpected(Error::io(std::move(r.error())));
    }
    std::vector<uint8_t> run = std::move(stored_);
    for (uint64_t i = 0; i < count; ++i) {
        auto length = stored_length(offsets, i, bytes_available_, name_);
        if (!length) return std::unexpected(std::move(length.error()));
        const std::span<const uint8_t> stored(run.data() + (offsets[i] - first), size_t(*length));
        if (auto r = decode_stored(i, stored, out); !r) return std::unexpected(std::move(r.error()));
    }
    stored_ = std::move(run);
    return out;
}

std::expected<size_t, IoError> ArchiveFile::read(std::span<uint8_t> buffer) {
    if (buffer.empty() || position_ >= file_size_) return 0;
    if (!sector_offsets_) {
        const size_t n = size_t(std::min<uint64_t>(file_size_ - position_, buffer.size()));
        if (auto r = handle_.read_exact_at(data_start_ + position_, buffer.first(n)); !r) {
            return std::unexpected(std::move(r.error()));
        }
        position_ += n;
        return n;
    }
    const uint64_t sector = position_ / sector_size_;
    if (cached_sector_ != sector) {
        cached_sector_.reset();
        cache_.clear();
        if (auto r = decode_sector(sector, cache_); !r) {
            cache_.clear();
            if (const IoError* io = r.error().io_error()) return std::unexpected(*io);
            const std::string text = r.error().message();
            return std::unexpected(IoError{IoKind::Other, text, std::make_shared<const Error>(std::move(r.error()))});
        }
        cached_sector_ = sector;
    }
    const uint64_t offset = position_ - sector * sector_size_;
    const uint64_t left = cache_.size() > offset ? cache_.size() - offset : 0;
    const size_t n = size_t(std::min<uint64_t>(left, buffer.size()));
    std::memcpy(buffer.data(), cache_.data() + offset, n);
    position_ += n;
    return n;
}

std::expected<uint64_t, IoError> ArchiveFile::seek(SeekFrom from, int64_t offset) {
    const auto before_start = [&] {
        return std::unexpected(IoError{IoKind::InvalidInput, fmt::format("{}: seek before the start", name_), nullptr});
    };
    uint64_t base = 0;
    switch (from) {
        case SeekFrom::Start: base = 0; break;
        case SeekFrom::End: base = file_size_; break;
        case SeekFrom::Current: base = position_; break;
    }
    uint64_t target = 0;
    if (offset >= 0) {
        if (uint64_t(offset) > std::numeric_limits<uint64_t>::max() - base) return before_start();
        target = base + uint64_t(offset);
    } else {
        const uint64_t back = uint64_t(-(offset + 1)) + 1;  // |offset| without overflowing INT64_MIN
        if (back > base) return before_start();
        target = base - back;
    }
    position_ = target;
    return position_;
}

}  // namespace quarnel_mpq
