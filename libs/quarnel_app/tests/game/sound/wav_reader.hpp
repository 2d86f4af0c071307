// Reads back what a mix tap wrote: the header's sizes and the float samples after it.
#pragma once

#include <bit>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/frame.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"

namespace quarnel_app_test {

struct TapFile {
    std::string bytes;
    [[nodiscard]] std::uint32_t u32(std::size_t at) const {
        if (bytes.size() < at + 4) return 0;
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
        return v;
    }
    [[nodiscard]] std::uint32_t riff_size() const { return u32(4); }
    [[nodiscard]] std::uint32_t data_size() const { return u32(40); }
    [[nodiscard]] std::vector<engine::audio::Frame> frames() const {
        std::vector<engine::audio::Frame> out;
        for (std::size_t at = 44; at + 8 <= bytes.size(); at += 8)
            out.push_back({std::bit_cast<float>(u32(at)), std::bit_cast<float>(u32(at + 4))});
        return out;
    }
};

inline TapFile read_tap(const std::filesystem::path& path) { return TapFile{slurp(path)}; }

// Waits (at most a few seconds) until the header says the file holds `frames` frames.
inline TapFile wait_for_frames(const std::filesystem::path& path, std::size_t frames) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    TapFile file = read_tap(path);
    while (file.data_size() < frames * 8 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        file = read_tap(path);
    }
    return file;
}

}  // namespace quarnel_app_test
