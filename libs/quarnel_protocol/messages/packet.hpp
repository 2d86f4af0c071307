// One parsed server message: its kind and the kind's record. The record sits in a type-erased box
// rather than a 275-way variant, which keeps every file that names a packet cheap to compile; `get`
// is checked against the record's type. Kinds whose message carries nothing hold no record.
#pragma once

#include <any>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_protocol/messages/packet_kind.hpp"
#include "quarnel_protocol/messages/records.hpp"
#include "quarnel_protocol/messages/roster.hpp"
#include "quarnel_protocol/messages/update_object.hpp"

namespace quarnel_protocol::messages::packet {

class ServerPacket {
public:
    ServerPacket() = default;
    explicit ServerPacket(PacketKind kind) : kind_(kind) {}
    template <class T>
    ServerPacket(PacketKind kind, T record) : kind_(kind), record_(std::move(record)) {}

    [[nodiscard]] PacketKind kind() const { return kind_; }
    // The record when it is of type T, else null.
    template <class T>
    [[nodiscard]] const T* get() const {
        return std::any_cast<T>(&record_);
    }
    template <class T>
    [[nodiscard]] T* get() {
        return std::any_cast<T>(&record_);
    }
    [[nodiscard]] bool has_record() const { return record_.has_value(); }

    // The message's name for logs (the opcode's name, or a name built from the record where one kind
    // stands for several opcodes).
    [[nodiscard]] std::string name() const;

private:
    PacketKind kind_ = PacketKind::Unparsed;
    std::any record_;
};

struct CharEnum { std::vector<roster::Character> characters; };
struct UpdateObject { std::vector<update_object::Object> blocks; };
struct CompressedMoves { std::vector<ServerPacket> packets; };
struct MovementRelay {
    uint16_t opcode = 0;
    uint64_t guid = 0;
    movement::MovementInfo movement;
};
struct AddonInfo { std::vector<uint8_t> states; };
struct Unparsed { uint16_t opcode = 0; };

std::string_view kind_name(PacketKind kind);

}  // namespace quarnel_protocol::messages::packet
