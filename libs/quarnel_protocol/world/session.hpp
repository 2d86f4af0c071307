// The client's side of one world-server connection from the first byte to world entry: the
// authentication challenge and session message, the header cipher, the verdict (with the login
// queue), the character screens, and at world entry the split into a reader and a writer.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quarnel_protocol/messages/client.hpp"
#include "quarnel_protocol/transport/native.hpp"
#include "quarnel_protocol/world/reader.hpp"
#include "quarnel_protocol/world/requests.hpp"
#include "quarnel_protocol/world/writer.hpp"
#include "quarnel_srp/public_key.hpp"
#include "quarnel_srp/random.hpp"

namespace quarnel_protocol::world::session {

using messages::client::CharCreateRequest;
using messages::roster::Character;

struct SessionOptions {
    // Every read of the handshake and the character screens waits at most this long.
    std::chrono::milliseconds read_timeout = std::chrono::seconds(10);
    // Each connect attempt of the dial waits at most this long. No value: the operating system's
    // own connect time-out.
    std::optional<std::chrono::milliseconds> connect_timeout = transport::native::kConnectTimeout;
    // The read time-out while the login is queued.
    std::chrono::milliseconds queue_timeout = std::chrono::seconds(300);
    // The longest one character-screen operation (list, create, delete) may take in all, however
    // many unrelated messages the server sends meanwhile.
    std::chrono::milliseconds operation_deadline = std::chrono::seconds(30);
    // The client seed comes from here (the system's generator when null).
    quarnel_srp::RandomSource* random = nullptr;
    // When given, stopping it ends the dial or a handshake read blocked now at once (the
    // application's exit while the server is silent), and a stopped signal fails the handshake
    // before it dials.
    transport::native::StopSignal* stop = nullptr;
};

class WorldSession final : public writer::ClientRequests {
public:
    using QueueCallback = std::function<bool(std::optional<uint32_t> position)>;

    static Result<WorldSession> connect(std::string_view realm_address, std::string_view account,
                                        const quarnel_srp::SessionKey& session_key, const SessionOptions& options = {});
    static Result<WorldSession> connect_queued(std::string_view realm_address, std::string_view account,
                                               const quarnel_srp::SessionKey& session_key, QueueCallback on_queue,
                                               const SessionOptions& options = {});

    Result<std::vector<Character>> char_enum();
    Result<uint8_t> create_character(const CharCreateRequest& request);
    Result<uint8_t> delete_character(uint64_t guid);
    Result<void> player_login(uint64_t guid);
    Result<void> logout(std::chrono::milliseconds timeout);
    Result<void> set_read_timeout(std::optional<std::chrono::milliseconds> timeout);
    Result<void> send(uint16_t opcode, std::span<const uint8_t> body) override;
    [[nodiscard]] uint32_t chat_language() const override { return language; }
    Result<ServerPacket> recv();

    // The session's own requests (the shared ones are ClientRequests'). Movement blocks are plain:
    // the given flags, position and facing, the client time now, nothing else.
    // No explicit target: bag, slot, spell index, u16 0.
    Result<void> use_item(uint8_t bag, uint8_t slot, uint8_t spell_index);
    // The target is written whenever one is given, whatever the chat type.
    Result<void> send_chat_kind(uint32_t chat_type, std::optional<std::string_view> target, std::string_view text);
    Result<void> send_addon_message(uint32_t chat_type, std::optional<std::string_view> target, std::string_view text);
    Result<void> start_forward(const writer::Vector3d& position, float facing);
    Result<void> stop(const writer::Vector3d& position, float facing);
    Result<void> heartbeat(const writer::Vector3d& position, float facing);
    Result<void> move_spline_done(const writer::Vector3d& position, float facing, uint32_t spline_id);
    Result<void> force_speed_ack(messages::movement::SpeedKind kind, uint64_t mover, uint32_t counter, float speed,
                                 const writer::Vector3d& position, float facing);
    // Ends both directions of the socket (exit while another thread waits on it).
    void shutdown() { conn_.shutdown(); }

    // Consumes the session; reads wait without limit from then on.
    static Result<std::pair<reader::WorldReader, writer::WorldWriter>> into_split(WorldSession&& session);

    std::optional<std::vector<uint8_t>> tutorial_flags;
    std::optional<std::vector<uint8_t>> addon_states;
    std::map<uint64_t, uint8_t> races;
    uint32_t language = 7;
    uint32_t billing_rested = 0;

private:
    WorldSession(transport::native::Conn conn, quarnel_srp::vanilla_header::ClientHeaderCrypto crypto,
                 const SessionOptions& options)
        : conn_(std::move(conn)), crypto_(std::move(crypto)), options_(options) {}

    using Clock = std::chrono::steady_clock;
    // The receive step, waiting no later than `deadline` (when given).
    Result<ServerPacket> receive(std::optional<Clock::time_point> deadline = {});
    Result<void> restore_timeout();
    // Sends one character-screen request and waits, within the operation deadline, for the reply
    // record `Reply`, answering its result byte.
    template <class Reply>
    Result<uint8_t> request_result(uint16_t opcode, std::span<const uint8_t> body);

    transport::native::Conn conn_;
    quarnel_srp::vanilla_header::ClientHeaderCrypto crypto_;
    SessionOptions options_;
    std::optional<std::chrono::milliseconds> read_timeout_;
    std::optional<std::vector<uint8_t>> last_tutorial_body_;  // the body of the frame just received, if tutorial flags
};

}  // namespace quarnel_protocol::world::session
