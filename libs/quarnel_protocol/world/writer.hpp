// The writing half of an authenticated world connection. Every client message goes through `send`
// (the common write path): one frame, enciphered header, one write.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "quarnel_protocol/transport/native.hpp"
#include "quarnel_protocol/world/framing.hpp"

namespace quarnel_protocol::world::writer {

class WorldWriter {
public:
    WorldWriter(transport::native::ConnWriter conn, EncrypterHalf encrypter, uint32_t language);
    // Over any byte sink (tests); `shutdown` is what `shutdown()` does, if anything.
    WorldWriter(std::unique_ptr<transport::ByteWriter> sink, EncrypterHalf encrypter, uint32_t language,
                std::function<void()> shutdown = {});

    // Switches the record of sent frames on; a record already on is kept as it is.
    void watch_sends();
    [[nodiscard]] const std::optional<std::vector<std::pair<uint16_t, uint64_t>>>& sent() const { return sent_; }
    [[nodiscard]] uint32_t language() const { return language_; }
    // True once a write failed: the stream may hold part of a frame and the cipher has moved past a
    // header the server never got whole, so nothing sent later could be framed right.
    [[nodiscard]] bool broken() const { return broken_; }

    // The common write path.
    Result<void> send(uint16_t opcode, std::span<const uint8_t> body);

    // Ends both directions of the socket, so a reader blocked on the other half wakes (logout, exit).
    void shutdown();

private:
    std::unique_ptr<transport::ByteWriter> sink_;
    std::function<void()> shutdown_;
    EncrypterHalf encrypter_;
    uint32_t language_ = 7;
    std::optional<std::vector<std::pair<uint16_t, uint64_t>>> sent_;
    bool broken_ = false;
};

}  // namespace quarnel_protocol::world::writer
