// A fresh folder under the system's temporary folder, removed with its contents at the end.
#pragma once

#include <atomic>
#include <filesystem>
#include <string>
#include <unistd.h>

// Ties a folder's life to the object's. The process id and a counter shared by all instances in
// the process make up its name, so tests running side by side get separate folders.
class ScratchDir {
public:
    ScratchDir() {
        static std::atomic<int> counter{0};
        path_ = std::filesystem::temp_directory_path() /
                ("quarnel-mpq-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(path_);
    }
    ~ScratchDir() {
        std::error_code ec;
        // With an error_code a failed removal does not throw out of the destructor.
        std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    [[nodiscard]] const std::filesystem::path& path() const { return path_; }
    [[nodiscard]] std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};
