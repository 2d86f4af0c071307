#include "quarnel_mpq/archive_file.hpp"

#include <algorithm>
#include <cstring>
#include <fmt/format.h>
#include <limits>

namespace quarnel_mpq {

namespace {

constexpr uint8_t kImplodeCodec = 0x08;
constexpr uint64_t kMaxInflateRatio = 1032;

}  // namespace

ArchiveFile::ArchiveFile(FileHandle handle, std::string name, uint64_t data_start, uint64_t file_size,
                         uint64_t stored_size, uint64_t sector_size, std::optional<std::vector<uint32_t>> sector_offsets,
                         bool imploded, uint64_t bytes_available, std::vector<uint8_t> run_head)
    : handle_(std::move(handle)),
      name_(std::move(name)),
      data_start_(data_start),
      file_size_(file_size),
      stored_size_(stored_size),
      sector_size_(sector_size),
      sector_offsets_(std::move(sector_offsets)),
      imploded_(imploded),
      bytes_available_(bytes_available),
      run_head_(std::move(run_head)) {}

uint64_t ArchiveFile::sector_count() const { return (file_size_ + sector_size_ - 1) / sector_size_; }

uint64_t ArchiveFile::expected_length(uint64_t index) const {
    const uint64_t start = index * sector_size_;
    return start >= file_size_ ? 0 : std::min(sector_size_, file_size_ - start);
}

Result<void> ArchiveFile::decode_stored(uint64_t index, std::span<const uint8_t> stored, std::vector<uint8_t>& out) {
    const uint64_t expected = expected_length(index);
    if (stored.size() >= expected) {
        // Stored raw: a sector that did not shrink under compression; its first expected-length
        // bytes are the content and anything behind them is not.
        out.insert(out.end(), stored.begin(), stored.begin() + ptrdiff_t(expected));
        return {};
    }
    const size_t before = out.size();
    auto inflated = imploded_ ? decompress(kImplodeCodec, stored, expected, name_, out, inflater_)
                              : decompress(stored[0], stored.subspan(1), expected, name_, out, inflater_);
    if (!inflated) return std::unexpected(std::move(inflated.error()));
    if (inflated->produced != expected) {
        out.resize(before);
        return std::unexpected(Error::decompress(
            fmt::format("{}: sector {} inflates to {} bytes, not {}", name_, index, inflated->produced, expected)));
    }
    return {};
}

Result<std::pair<uint64_t, uint64_t>> ArchiveFile::sector_run(uint64_t index) const {
    static const std::vector<uint32_t> kNoTable;
    const std::vector<uint32_t>& offsets = sector_offsets_ ? *sector_offsets_ : kNoTable;
    if (index + 1 >= offsets.size()) {
        return std::unexpected(Error::corrupt(fmt::format("{}: sector {} past the offset table", name_, index)));
    }
    const uint32_t from = offsets[index];
    const uint32_t to = offsets[index + 1];
    if (to < from) return std::unexpected(Error::decompress(fmt::format("{}: sector {} offsets reversed", name_, index)));
    const uint64_t length = to - from;
    if (length > bytes_available_) {
        return std::unexpected(
            Error::corrupt(fmt::format("{}: sector {} length ({}) larger than the archive", name_, index, length)));
    }
    if (length == 0) return std::unexpected(Error::corrupt(fmt::format("{}: sector {} is empty", name_, index)));
    return std::pair<uint64_t, uint64_t>{from, length};
}

Result<std::span<const uint8_t>> ArchiveFile::stored_bytes(uint64_t from, uint64_t to, std::vector<uint8_t>& scratch) const {
    if (to <= run_head_.size()) return std::span<const uint8_t>(run_head_.data() + from, size_t(to - from));
    scratch.resize(size_t(to - from));
    if (auto r = handle_.read_exact_at(data_start_ + from, scratch); !r) return std::unexpected(Error::io(std::move(r.error())));
    return std::span<const uint8_t>(scratch);
}

Result<void> ArchiveFile::decode_sector(uint64_t index, std::vector<uint8_t>& out) {
    auto run = sector_run(index);
    if (!run) return std::unexpected(std::move(run.error()));
    // A raw sector stored longer than its content is read only as far as the content goes.
    stored_.resize(size_t(std::min(run->second, expected_length(index))));
    if (auto r = handle_.read_exact_at(data_start_ + run->first, stored_); !r) {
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
    // No more than the claimed stored run can inflate to (deflate stays below 1032 to 1), nor than
    // the archive's own bytes: a run that claims a large plain size but holds a few bytes fails
    // before it is ever given that room, and a file that really is larger grows as it inflates.
    out.reserve(size_t(std::min({file_size_, stored_size_ * kMaxInflateRatio, bytes_available_})));
    const std::vector<uint32_t>& offsets = *sector_offsets_;
    const uint64_t count = sector_count();
    // Sound tables (every sector in order, within its expected length and the archive) are read
    // with one positioned read of the file's own sectors, which is then at most the file's size;
    // any other table goes sector by sector so that the first faulty sector is the one reported,
    // and nothing past a faulty entry is read.
    bool sound = count > 0 && offsets[count] <= bytes_available_;
    for (uint64_t i = 0; sound && i < count; ++i) {
        sound = offsets[i + 1] > offsets[i] && offsets[i + 1] - offsets[i] <= expected_length(i);
    }
    if (!sound) {
        for (uint64_t i = 0; i < count; ++i) {
            if (auto r = decode_sector(i, out); !r) return std::unexpected(std::move(r.error()));
        }
        return out;
    }
    const uint64_t first = offsets.front();
    std::vector<uint8_t> scratch;
    auto run = stored_bytes(first, offsets[count], scratch);
    if (!run) return std::unexpected(std::move(run.error()));
    for (uint64_t i = 0; i < count; ++i) {
        const std::span<const uint8_t> stored = run->subspan(size_t(offsets[i] - first), size_t(offsets[i + 1] - offsets[i]));
        if (auto r = decode_stored(i, stored, out); !r) return std::unexpected(std::move(r.error()));
    }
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
