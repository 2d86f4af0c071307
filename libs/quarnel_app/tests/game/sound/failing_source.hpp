// A byte source whose reads fail once armed: a stream opens over it and then breaks mid-play, as a
// file does whose disk goes away.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/decode.hpp"

namespace quarnel_app_test {

class FailingSource final : public engine::audio::ByteSource {
public:
    FailingSource(std::vector<std::uint8_t> bytes, std::string why) : inner_(std::move(bytes)), why_(std::move(why)) {}
    engine::Result<std::size_t> read(std::span<std::uint8_t> out) override {
        if (armed) return std::unexpected(engine::Error(why_));
        return inner_.read(out);
    }
    engine::Result<std::uint64_t> seek(engine::audio::SeekFrom from, std::int64_t offset) override {
        return inner_.seek(from, offset);
    }
    [[nodiscard]] std::uint64_t length() const override { return inner_.length(); }
    bool armed = false;

private:
    engine::audio::MemorySource inner_;
    std::string why_;
};

}  // namespace quarnel_app_test
