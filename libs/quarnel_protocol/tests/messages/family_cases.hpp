// The table-of-cases harness of the server message families: a hand-built body goes through the
// dispatch and the decoder, and every good body is also tried one byte short, which must fail unless
// the case says the reader stops quietly.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "quarnel_protocol/events/decode.hpp"
#include "quarnel_protocol/messages/parse.hpp"
#include "tests/fixtures/world_packets.hpp"

namespace quarnel_protocol::messages::family_cases {

namespace fx = quarnel_fixtures::world;
using events::SessionEventKind;
using fx::Bytes;
using packet::PacketKind;
using packet::ServerPacket;
using EK = SessionEventKind;
using PK = PacketKind;

struct Case {
    std::string name;
    uint16_t opcode = 0;
    Bytes body;
    // Absent: the body must fail, with `error` in its text.
    std::optional<PacketKind> kind;
    std::optional<SessionEventKind> event;  // the first event; absent: no event at all
    std::function<void(const ServerPacket&)> check;
    uint64_t unread = 0;
    std::string error = "failed to fill whole buffer";
    bool short_fails = true;
};

inline Case ok(std::string name, uint16_t opcode, Bytes body, PacketKind kind, std::optional<SessionEventKind> event,
               std::function<void(const ServerPacket&)> check = {}, uint64_t unread = 0, bool short_fails = true) {
    Case c;
    c.name = std::move(name);
    c.opcode = opcode;
    c.body = std::move(body);
    c.kind = kind;
    c.event = event;
    c.check = std::move(check);
    c.unread = unread;
    c.short_fails = short_fails;
    return c;
}
inline Case bad(std::string name, uint16_t opcode, Bytes body, std::string error = "failed to fill whole buffer") {
    Case c;
    c.name = std::move(name);
    c.opcode = opcode;
    c.body = std::move(body);
    c.error = std::move(error);
    return c;
}

inline std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.name; }

template <class T>
const T& rec(const ServerPacket& p) {
    static const T none{};
    const T* r = p.get<T>();
    EXPECT_NE(r, nullptr) << "record of the wrong type";
    return r ? *r : none;
}

inline void run_case(const Case& c) {
    auto r = parse::parse_server_with_tail(c.opcode, c.body);
    if (!c.kind) {
        ASSERT_FALSE(r) << "parsed as " << packet::kind_name(r->first.kind());
        EXPECT_NE(r.error().text.find(c.error), std::string::npos) << r.error().text;
        return;
    }
    ASSERT_TRUE(r) << r.error().text;
    EXPECT_EQ(r->first.kind(), *c.kind) << packet::kind_name(r->first.kind());
    EXPECT_EQ(r->second, c.unread);
    if (c.check) c.check(r->first);
    auto events = events::decode::decode(std::move(r->first));
    if (c.event) {
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.front().kind(), *c.event) << events::to_string(events.front().kind());
    } else {
        EXPECT_TRUE(events.empty());
    }
    if (c.short_fails && !c.body.empty()) {
        Bytes cut(c.body.begin(), c.body.end() - 1);
        auto s = parse::parse_server(c.opcode, cut);
        EXPECT_FALSE(s) << "one byte short still parsed";
    }
}

inline std::string case_name(const testing::TestParamInfo<Case>& info) { return info.param.name; }

inline fx::Out out() { return fx::Out{}; }

}  // namespace quarnel_protocol::messages::family_cases
