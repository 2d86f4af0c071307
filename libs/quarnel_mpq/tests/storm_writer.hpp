// Archives made at test time by StormLib, the independent writer the reader is checked against.
#pragma once

#include <StormLib.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace storm {

struct File {
    std::string name;
    std::vector<uint8_t> data;
    DWORD flags = MPQ_FILE_COMPRESS;
    DWORD compression = MPQ_COMPRESSION_ZLIB;
    LCID locale = 0;
};

// A format-1 archive with the given sector size; its (listfile) is compressed, not encrypted.
inline void write(const std::filesystem::path& path, const std::vector<File>& files, DWORD sector_size = 4096) {
    std::filesystem::remove(path);
    SFILE_CREATE_MPQ info{};
    info.cbSize = sizeof(info);
    info.dwMpqVersion = MPQ_FORMAT_VERSION_1;
    info.dwFileFlags1 = MPQ_FILE_COMPRESS;  // (listfile)
    info.dwFileFlags2 = 0;                  // no (attributes)
    info.dwAttrFlags = 0;
    info.dwSectorSize = sector_size;
    info.dwMaxFileCount = DWORD(files.size() + 16);
    HANDLE mpq = nullptr;
    if (!SFileCreateArchive2(path.c_str(), &info, &mpq)) throw std::runtime_error("SFileCreateArchive2 failed");
    for (const File& f : files) {
        HANDLE h = nullptr;
        if (!SFileCreateFile(mpq, f.name.c_str(), 0, DWORD(f.data.size()), f.locale, f.flags, &h)) {
            throw std::runtime_error("SFileCreateFile failed: " + f.name + " " + std::to_string(GetLastError()));
        }
        if (!f.data.empty() && !SFileWriteFile(h, f.data.data(), DWORD(f.data.size()), f.compression)) {
            throw std::runtime_error("SFileWriteFile failed: " + f.name);
        }
        if (!SFileFinishFile(h)) throw std::runtime_error("SFileFinishFile failed: " + f.name);
    }
    if (!SFileCloseArchive(mpq)) throw std::runtime_error("SFileCloseArchive failed");
}

}  // namespace storm
