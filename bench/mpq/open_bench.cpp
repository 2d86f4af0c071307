// Opening an archive and looking one name up, with our reader and with StormLib (without its
// listfile and attributes) in the same run, against the plain cost of reading the header and the
// two tables' bytes. Four archives shaped like an installation's (a few thousand to sixty thousand
// files) are written once into a temporary folder; the last case opens all four. Each reader is
// timed in a warm loop and as the first open of a fresh process (the program starts itself again
// for each of those), where every table buffer is memory the process has not touched yet. At the
// end the program prints each reader's time as a ratio to the tables-read baseline and ours as a
// ratio to StormLib's.
#include <benchmark/benchmark.h>

#include <StormLib.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "quarnel_mpq/archive.hpp"
#include "tests/fixtures/mpq_writer.hpp"

namespace {

struct BenchArchive {
    std::filesystem::path path;
    std::string probe;  // a name the archive holds
};

struct BenchSet {
    std::filesystem::path folder;
    std::vector<BenchArchive> archives;

    ~BenchSet() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

constexpr std::array<size_t, 4> kFileCounts = {1500, 9000, 22000, 60000};
constexpr int64_t kAllArchives = int64_t(kFileCounts.size());

BenchSet& bench_set() {
    static BenchSet set = [] {
        BenchSet s;
        s.folder = std::filesystem::temp_directory_path() / ("quarnel-mpq-open-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(s.folder);
        for (size_t a = 0; a < kFileCounts.size(); ++a) {
            std::vector<quarnel_fixtures::MpqFile> files(kFileCounts[a]);
            for (size_t i = 0; i < files.size(); ++i) {
                files[i].name = "World\\Set" + std::to_string(a) + "\\file" + std::to_string(i) + ".dat";
                files[i].data = {uint8_t(i), uint8_t(i >> 8)};
                files[i].storage = quarnel_fixtures::MpqStorage::Plain;
            }
            BenchArchive archive{s.folder / ("set" + std::to_string(a) + ".MPQ"), files[files.size() / 2].name};
            quarnel_fixtures::write_mpq_file(archive.path, files);
            std::fprintf(stderr, "archive %zu: %zu files, %.2f MB\n", a, files.size(),
                         double(std::filesystem::file_size(archive.path)) / 1e6);
            s.archives.push_back(std::move(archive));
        }
        return s;
    }();
    return set;
}

// The archives of one case: one of them, or all four.
std::vector<const BenchArchive*> archives_of(const benchmark::State& state) {
    const BenchSet& set = bench_set();
    std::vector<const BenchArchive*> out;
    if (state.range(0) == kAllArchives) {
        for (const BenchArchive& a : set.archives) out.push_back(&a);
    } else {
        out.push_back(&set.archives[size_t(state.range(0))]);
    }
    return out;
}

uint32_t load_u32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// The baseline: open the file, read the header and both tables' bytes into fresh buffers.
bool read_tables(const BenchArchive& archive) {
    const int fd = ::open(archive.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::array<uint8_t, 32> header{};
    bool ok = ::pread(fd, header.data(), header.size(), 0) == ssize_t(header.size());
    if (ok) {
        const size_t hash_bytes = size_t(load_u32(header.data() + 24)) * 16;
        const size_t block_bytes = size_t(load_u32(header.data() + 28)) * 16;
        const auto hash = std::make_unique_for_overwrite<uint8_t[]>(hash_bytes);
        const auto block = std::make_unique_for_overwrite<uint8_t[]>(block_bytes);
        ok = ::pread(fd, hash.get(), hash_bytes, load_u32(header.data() + 16)) == ssize_t(hash_bytes) &&
             ::pread(fd, block.get(), block_bytes, load_u32(header.data() + 20)) == ssize_t(block_bytes);
        benchmark::DoNotOptimize(hash.get());
        benchmark::DoNotOptimize(block.get());
    }
    ::close(fd);
    return ok;
}

bool open_ours(const BenchArchive& archive) {
    auto opened = quarnel_mpq::Archive::open(archive.path);
    return opened && opened->contains(archive.probe);
}

bool open_storm(const BenchArchive& archive) {
    HANDLE mpq = nullptr;
    if (!SFileOpenArchive(archive.path.c_str(), 0, MPQ_OPEN_READ_ONLY | MPQ_OPEN_NO_LISTFILE | MPQ_OPEN_NO_ATTRIBUTES, &mpq)) {
        return false;
    }
    const bool found = SFileHasFile(mpq, archive.probe.c_str());
    SFileCloseArchive(mpq);
    return found;
}

struct Reader {
    const char* name;
    bool (*open)(const BenchArchive&);
};
constexpr std::array<Reader, 3> kReaders = {{{"tables", read_tables}, {"ours", open_ours}, {"storm", open_storm}}};

// In a warm loop: the heap already holds the memory a previous open freed.
template <size_t R>
void open_in_loop(benchmark::State& state) {
    const auto archives = archives_of(state);
    for (auto _ : state) {
        for (const BenchArchive* a : archives) {
            if (!kReaders[R].open(*a)) {
                state.SkipWithError("open or lookup failed");
                return;
            }
        }
    }
}

// The first open in a fresh process, as a program opens its archives once at start: every table
// buffer is new memory the process has to fault in. Each iteration starts this program again in
// its child mode (below), which times the opens alone and prints the nanoseconds.
template <size_t R>
void first_open(benchmark::State& state) {
    const auto archives = archives_of(state);
    std::vector<std::string> args = {"/proc/self/exe", "--first-open", kReaders[R].name};
    for (const BenchArchive* a : archives) args.insert(args.end(), {a->path.string(), a->probe});
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    for (auto _ : state) {
        int out[2];
        if (::pipe(out) != 0) {
            state.SkipWithError("pipe failed");
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        pid_t child = 0;
        const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        std::string text;
        char buffer[64];
        for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
        ::close(out[0]);
        int status = 0;
        if (spawned != 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
            text.empty()) {
            state.SkipWithError("the child open failed");
            return;
        }
        state.SetIterationTime(std::stod(text) / 1e9);
    }
}

// The child of first_open: opens each (path, name) pair with the reader once, prints the time.
int run_first_open(int argc, char** argv) {
    const std::string_view reader = argv[2];
    const Reader* chosen = nullptr;
    for (const Reader& r : kReaders) {
        if (reader == r.name) chosen = &r;
    }
    if (chosen == nullptr) return 2;
    std::vector<BenchArchive> archives;
    for (int i = 3; i + 1 < argc; i += 2) archives.push_back({argv[i], argv[i + 1]});
    const auto start = std::chrono::steady_clock::now();
    for (const BenchArchive& a : archives) {
        if (!chosen->open(a)) return 1;
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    std::printf("%lld\n", (long long)std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count());
    return 0;
}

void loop_cases(benchmark::internal::Benchmark* b) {
    b->DenseRange(0, kAllArchives)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
}
void process_cases(benchmark::internal::Benchmark* b) {
    b->DenseRange(0, kAllArchives)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(150);
}

BENCHMARK(open_in_loop<0>)->Name("BM_Open_TablesRead")->Apply(loop_cases);
BENCHMARK(open_in_loop<1>)->Name("BM_Open_Quarnel")->Apply(loop_cases);
BENCHMARK(open_in_loop<2>)->Name("BM_Open_StormLib")->Apply(loop_cases);
BENCHMARK(first_open<0>)->Name("BM_FirstOpen_TablesRead")->Apply(process_cases);
BENCHMARK(first_open<1>)->Name("BM_FirstOpen_Quarnel")->Apply(process_cases);
BENCHMARK(first_open<2>)->Name("BM_FirstOpen_StormLib")->Apply(process_cases);

// Prints the console report, then each case's ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
            times_[run.run_name.args][run.run_name.function_name] = run.GetAdjustedRealTime();
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nopen + one lookup, as ratios (case %lld opens all four archives)\n", (long long)kAllArchives);
        for (const char* kind : {"Open", "FirstOpen"}) {
            std::printf("%s:\n", std::string_view(kind) == "Open" ? "in a warm loop" : "first open in a fresh process");
            for (const auto& [arg, by_name] : times_) {
                const auto time = [&](const char* reader) {
                    const auto it = by_name.find(std::string("BM_") + kind + "_" + reader);
                    return it == by_name.end() ? 0.0 : it->second;
                };
                const double base = time("TablesRead");
                const double ours = time("Quarnel");
                const double storm = time("StormLib");
                if (base <= 0 || ours <= 0 || storm <= 0) continue;
                std::printf("  case %s: ours/tables-read %.2f  StormLib/tables-read %.2f  ours/StormLib %.2f\n",
                            arg.c_str(), ours / base, storm / base, ours / storm);
            }
        }
    }

private:
    std::map<std::string, std::map<std::string, double>> times_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::string_view(argv[1]) == "--first-open") return run_first_open(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    bench_set();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
