// Fuzzes the archive reader: the input is written as an archive file, opened, and every name its
// listfile gives (plus a few fixed ones) is read whole and streamed.
#include <cstdint>
#include <sys/mman.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "quarnel_mpq/archive.hpp"

namespace {

// The reader opens archives by path, so each input is written to one in-memory file whose path
// is its descriptor's: nothing is left on disk, however the fuzzer exits.
const std::string& scratch_path(int* fd_out = nullptr) {
    static const int fd = ::memfd_create("quarnel-fuzz-mpq", MFD_CLOEXEC);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (fd_out != nullptr) *fd_out = fd;
    return path;
}

void read_name(const quarnel_mpq::Archive& archive, const std::string& name) {
    (void)archive.read_file(name);
    auto file = archive.open_file(name);
    if (!file) return;
    uint8_t buffer[333];
    for (int i = 0; i < 64; ++i) {
        auto n = file->read(buffer);
        if (!n || *n == 0) break;
    }
    (void)file->seek(quarnel_mpq::SeekFrom::End, -5);
    (void)file->read(buffer);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int fd = -1;
    const std::string& path = scratch_path(&fd);
    if (fd < 0 || ::ftruncate(fd, 0) != 0) return 0;
    for (size_t done = 0; done < size;) {
        const ssize_t n = ::pwrite(fd, data + done, size - done, off_t(done));
        if (n <= 0) return 0;
        done += size_t(n);
    }

    auto archive = quarnel_mpq::Archive::open(path);
    if (!archive) return 0;
    std::vector<std::string> names = {"(listfile)", "a.txt", "zlib.txt", "plain.txt", "raw.bin", "empty.txt"};
    if (auto listfile = archive->read_file("(listfile)")) {
        std::string current;
        for (uint8_t c : *listfile) {
            if (c == '\n' || c == '\r' || c == ';') {
                if (!current.empty() && names.size() < 64) names.push_back(current);
                current.clear();
            } else {
                current.push_back(char(c));
            }
        }
    }
    for (const auto& name : names) read_name(*archive, name);
    return 0;
}
