// Extracting every file of a large archive (about 300 MB: many small zlib files and some large
// ones) with our reader, with StormLib's reading functions, and with bare libdeflate over the same
// sectors, in the same run. The bare floor has the sectors in memory (no lookup, no reads, no
// checks); its OwnHandle form adds what a handle of its own per opened file costs at the least.
// The archive is made once by StormLib into a temporary folder when the program starts. On a busy
// machine, --benchmark_enable_random_interleaving=true spreads the load over all of them alike.
#include <benchmark/benchmark.h>

#include <StormLib.h>
#include <libdeflate.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "quarnel_bytes/cursor.hpp"
#include "quarnel_mpq/archive.hpp"
#include "tests/fixtures/mpq_writer.hpp"

namespace {

struct BenchArchive {
    std::filesystem::path folder;
    std::filesystem::path path;
    std::vector<std::string> names;
    uint64_t total_bytes = 0;

    ~BenchArchive() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

// Text runs broken by noise: zlib gets it down by roughly a third, not to nothing.
std::vector<uint8_t> content(size_t size, std::mt19937& rng) {
    std::vector<uint8_t> out = quarnel_fixtures::sample_bytes(size, rng());
    for (size_t at = 0; at + 64 <= out.size(); at += 64) {
        if (rng() % 3 == 0) {
            for (size_t i = 0; i < 64; i += 4) {
                const uint32_t r = rng();
                out[at + i] = uint8_t(r);
                out[at + i + 1] = uint8_t(r >> 8);
                out[at + i + 2] = uint8_t(r >> 16);
                out[at + i + 3] = uint8_t(r >> 24);
            }
        }
    }
    return out;
}

BenchArchive& archive() {
    static BenchArchive a = [] {
        BenchArchive b;
        b.folder = std::filesystem::temp_directory_path() / ("quarnel-mpq-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(b.folder);
        b.path = b.folder / "bench.MPQ";
        std::mt19937 rng(12345);
        const size_t small_files = 24000;
        const size_t large_files = 12;
        SFILE_CREATE_MPQ info{};
        info.cbSize = sizeof(info);
        info.dwMpqVersion = MPQ_FORMAT_VERSION_1;
        info.dwFileFlags1 = MPQ_FILE_COMPRESS;
        info.dwSectorSize = 4096;
        info.dwMaxFileCount = DWORD(small_files + large_files + 16);
        HANDLE mpq = nullptr;
        if (!SFileCreateArchive2(b.path.c_str(), &info, &mpq)) std::abort();
        const auto add = [&](const std::string& name, size_t size) {
            const auto data = content(size, rng);
            HANDLE h = nullptr;
            if (!SFileCreateFile(mpq, name.c_str(), 0, DWORD(size), 0, MPQ_FILE_COMPRESS, &h)) std::abort();
            if (!SFileWriteFile(h, data.data(), DWORD(size), MPQ_COMPRESSION_ZLIB)) std::abort();
            if (!SFileFinishFile(h)) std::abort();
            b.names.push_back(name);
            b.total_bytes += size;
        };
        for (size_t i = 0; i < small_files; ++i) add("World\\Small\\file" + std::to_string(i) + ".dat", 1000 + rng() % 14000);
        for (size_t i = 0; i < large_files; ++i) add("World\\Large\\file" + std::to_string(i) + ".dat", 9'000'000 + rng() % 4'000'000);
        if (!SFileCloseArchive(mpq)) std::abort();
        std::fprintf(stderr, "archive: %zu files, %.1f MB of content, %.1f MB on disk\n", b.names.size(),
                     double(b.total_bytes) / 1e6, double(std::filesystem::file_size(b.path)) / 1e6);
        return b;
    }();
    return a;
}

void BM_ExtractAll_Quarnel(benchmark::State& state) {
    const BenchArchive& a = archive();
    auto opened = quarnel_mpq::Archive::open(a.path);
    if (!opened) {
        state.SkipWithError(opened.error().message().c_str());
        return;
    }
    for (auto _ : state) {
        uint64_t bytes = 0;
        for (const auto& name : a.names) {
            auto data = opened->read_file(name);
            if (!data) {
                state.SkipWithError(data.error().message().c_str());
                return;
            }
            bytes += data->size();
            benchmark::DoNotOptimize(data->data());
        }
        if (bytes != a.total_bytes) state.SkipWithError("size mismatch");
    }
    state.SetBytesProcessed(int64_t(state.iterations() * a.total_bytes));
}

// Every file's sectors as they lie in the archive, laid out once from the archive's own tables
// before the clock starts: the file's stored run (offset table and sectors) and, per sector, its
// offset in that run with its stored and plain lengths.
struct SectorSpans {
    std::vector<uint8_t> image;
    struct Sector {
        uint32_t at = 0;
        uint32_t stored = 0;
        uint32_t plain = 0;
    };
    struct File {
        uint64_t start = 0;  // absolute
        uint64_t stored = 0;
        uint64_t size = 0;
        std::vector<Sector> sectors;
    };
    std::vector<File> files;
};

const SectorSpans& sector_spans() {
    static const SectorSpans spans = [] {
        const BenchArchive& a = archive();
        SectorSpans s;
        std::ifstream in(a.path, std::ios::binary);
        s.image.resize(size_t(std::filesystem::file_size(a.path)));
        in.read(reinterpret_cast<char*>(s.image.data()), std::streamsize(s.image.size()));
        auto opened = quarnel_mpq::Archive::open(a.path);
        if (!in || !opened) std::abort();
        const quarnel_mpq::Index& index = opened->index();
        for (const auto& name : a.names) {
            const auto entry = index.find(name);
            if (!entry) std::abort();
            const uint64_t start = index.header_position + entry->file_position;
            const uint64_t count = (entry->file_size + index.sector_size - 1) / index.sector_size;
            SectorSpans::File file{start, entry->stored_size, entry->file_size, {}};
            for (uint64_t i = 0; i < count; ++i) {
                const uint32_t from = quarnel_bytes::load_u32(s.image.data() + start + 4 * i);
                const uint32_t to = quarnel_bytes::load_u32(s.image.data() + start + 4 * i + 4);
                const uint64_t plain = std::min<uint64_t>(index.sector_size, entry->file_size - i * index.sector_size);
                file.sectors.push_back({from, to - from, uint32_t(plain)});
            }
            s.files.push_back(std::move(file));
        }
        return s;
    }();
    return spans;
}

// Bare libdeflate over every sector. kOwnHandle adds the file-system work the reader's rule of a
// handle per opened file requires at the least: open the archive, take its length, one positioned
// read of the file's stored run, close.
template <bool kOwnHandle>
void bare_inflate(benchmark::State& state) {
    const BenchArchive& a = archive();
    const SectorSpans& spans = sector_spans();
    const std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)> owned(
        libdeflate_alloc_decompressor(), &libdeflate_free_decompressor);
    libdeflate_decompressor* inflater = owned.get();
    std::vector<uint8_t> run;
    for (auto _ : state) {
        uint64_t bytes = 0;
        for (const auto& file : spans.files) {
            const uint8_t* stored = spans.image.data() + file.start;
            if constexpr (kOwnHandle) {
                const int fd = ::open(a.path.c_str(), O_RDONLY | O_CLOEXEC);
                struct stat st {};
                run.resize(file.stored);
                const bool read = fd >= 0 && ::fstat(fd, &st) == 0 &&
                                  ::pread(fd, run.data(), run.size(), off_t(file.start)) == ssize_t(run.size());
                if (fd >= 0) ::close(fd);
                if (!read) {
                    state.SkipWithError("read failed");
                    return;
                }
                stored = run.data();
            }
            // The same result shape as ours: a fresh buffer of the file's bytes.
            std::vector<uint8_t> data(file.size);
            uint8_t* out = data.data();
            for (const auto& sector : file.sectors) {
                const uint8_t* in = stored + sector.at;
                if (sector.stored == sector.plain) {
                    std::memcpy(out, in, sector.plain);
                } else if (libdeflate_zlib_decompress(inflater, in + 1, sector.stored - 1, out, sector.plain, nullptr) !=
                           LIBDEFLATE_SUCCESS) {
                    state.SkipWithError("inflate failed");
                    return;
                }
                out += sector.plain;
            }
            bytes += data.size();
            benchmark::DoNotOptimize(data.data());
        }
        if (bytes != a.total_bytes) state.SkipWithError("size mismatch");
    }
    state.SetBytesProcessed(int64_t(state.iterations() * a.total_bytes));
}

void BM_ExtractAll_StormLib(benchmark::State& state) {
    const BenchArchive& a = archive();
    HANDLE mpq = nullptr;
    if (!SFileOpenArchive(a.path.c_str(), 0, MPQ_OPEN_READ_ONLY, &mpq)) {
        state.SkipWithError("SFileOpenArchive failed");
        return;
    }
    for (auto _ : state) {
        uint64_t bytes = 0;
        for (const auto& name : a.names) {
            HANDLE file = nullptr;
            if (!SFileOpenFileEx(mpq, name.c_str(), SFILE_OPEN_FROM_MPQ, &file)) {
                state.SkipWithError("SFileOpenFileEx failed");
                return;
            }
            // The same result shape as ours: a fresh buffer of the file's bytes.
            std::vector<uint8_t> data(SFileGetFileSize(file, nullptr));
            DWORD read = 0;
            SFileReadFile(file, data.data(), DWORD(data.size()), &read, nullptr);
            SFileCloseFile(file);
            bytes += read;
            benchmark::DoNotOptimize(data.data());
        }
        if (bytes != a.total_bytes) state.SkipWithError("size mismatch");
    }
    state.SetBytesProcessed(int64_t(state.iterations() * a.total_bytes));
    SFileCloseArchive(mpq);
}

BENCHMARK(bare_inflate<false>)->Name("BM_ExtractAll_BareInflate")->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(bare_inflate<true>)->Name("BM_ExtractAll_BareInflateOwnHandle")->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_ExtractAll_Quarnel)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_ExtractAll_StormLib)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
