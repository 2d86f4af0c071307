// A fresh folder under the system's temporary folder, removed with the object.
#pragma once

#include <filesystem>
#include <random>
#include <string>

namespace quarnel_app_test {

// The path is chosen and the folder made in the constructor, so a test can write into path() at
// once, and what it leaves there goes when the object does.
class TempDir {
public:
    TempDir() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() / ("quarnel-app-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        // Gives the owner full rights on the folder again, so that a test which took them away
        // does not block the removal. Both calls report into `ec`, because a destructor must not
        // throw.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

// A file that cannot be opened reads as "<missing>", so a comparison shows it apart from an empty
// file.
inline std::string slurp(const std::filesystem::path& p) {
    std::FILE* f = std::fopen(p.c_str(), "rb");
    if (!f) return "<missing>";
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
    return out;
}

// Makes the parent folders first and replaces any earlier content.
inline void spit(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    std::FILE* f = std::fopen(p.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

}  // namespace quarnel_app_test
