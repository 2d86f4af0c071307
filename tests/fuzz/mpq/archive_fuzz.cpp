// Fuzzes the archive reader: the input is written as an archive file, opened, and every name its
// listfile gives (plus a few fixed ones) is read whole and streamed.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "quarnel_mpq/archive.hpp"

namespace {

const std::string& scratch_path() {
    static const std::string path = "/tmp/quarnel-fuzz-mpq-" + std::to_string(::getpid()) + ".MPQ";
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
    FILE* out = std::fopen(scratch_path().c_str(), "wb");
    if (out == nullptr) return 0;
    if (size > 0) std::fwrite(data, 1, size, out);
    std::fclose(out);

    auto archive = quarnel_mpq::Archive::open(scratch_path());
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
