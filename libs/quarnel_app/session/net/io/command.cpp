#include "quarnel_app/session/net/io/command.hpp"

#include <fmt/format.h>

#include <variant>

namespace quarnel_app::net {

uint32_t chat_type(ChatKind kind) {
    static constexpr std::array<uint32_t, 15> kTypes = {0, 5, 8, 6, 1, 2, 87, 88, 3, 4, 92, 93, 20, 21, 14};
    return kTypes[size_t(kind)];
}

uint32_t chat_type(AddonDistribution distribution) {
    static constexpr std::array<uint32_t, 4> kTypes = {1, 2, 3, 92};
    return kTypes[size_t(distribution)];
}

uint16_t opcode(MoveKind kind) {
    static constexpr std::array<uint16_t, 17> kOpcodes = {0x0B5, 0x0B6, 0x0B7, 0x0B8, 0x0B9, 0x0BA, 0x0BC, 0x0BD, 0x0BE,
                                                          0x0BB, 0x0C9, 0x0CA, 0x0CB, 0x0C3, 0x0C2, 0x0DA, 0x0EE};
    return kOpcodes[size_t(kind)];
}

namespace command_ops {

Result<void> move(WorldWriter& w, MoveKind kind, uint32_t flags, const Vector3d& pos, float orientation, float pitch,
                  uint32_t fall_time, std::optional<JumpInfo> jump, std::optional<TransportPose> transport) {
    return w.send_movement(opcode(kind), flags, pos, orientation, pitch, fall_time, jump, transport);
}

Result<void> chat(WorldWriter& w, ChatKind kind, std::optional<std::string_view> target, std::string_view text,
                  std::optional<uint32_t> language) {
    return w.send_message_chat(chat_type(kind), language, target, text);
}

Result<void> addon_message(WorldWriter& w, AddonDistribution distribution, std::string_view text) {
    return w.send_addon_message(chat_type(distribution), text);
}

Result<void> gossip_select_option(WorldWriter& w, uint64_t guid, uint32_t option) {
    return w.gossip_select_option(guid, option, std::nullopt);
}

Result<void> move_mode_ack(WorldWriter& w, uint64_t guid, uint32_t counter, MoveMode mode, bool apply, uint32_t flags,
                           const Vector3d& pos, float orientation) {
    return w.move_mode_ack(guid, counter, mode, apply, flags, Pose{pos, orientation});
}

Result<void> knock_back_ack(WorldWriter& w, uint64_t guid, uint32_t counter, const JumpInfo& launch, uint32_t flags,
                            const Vector3d& pos, float orientation, std::optional<TransportPose> transport) {
    return w.knock_back_ack(guid, counter, launch, flags, Pose{pos, orientation}, transport);
}

Result<void> auction_list_items(WorldWriter& w, uint64_t auctioneer, uint32_t list_from,
                                std::string_view searched_name, uint8_t level_min, uint8_t level_max,
                                uint32_t slot_id, uint32_t main_category, uint32_t sub_category, uint32_t quality,
                                uint8_t usable) {
    return w.auction_list_items(AuctionBrowse{auctioneer, list_from, searched_name, level_min, level_max, slot_id,
                                              main_category, sub_category, quality, usable});
}

}  // namespace command_ops

namespace {

using Op = Result<void> (*)(WorldWriter&, std::any&);
using Debug = void (*)(std::string&, const ClientCommandInfo&, const std::any&);

// ---- the debug form of field values --------------------------------------------------------
template <class T>
void put(std::string& o, const std::optional<T>& v);
template <class A, class B>
void put(std::string& o, const std::pair<A, B>& v);
template <class T>
void put(std::string& o, const std::vector<T>& v);
template <class T, size_t N>
void put(std::string& o, const std::array<T, N>& v);
template <class... T>
void put(std::string& o, const std::variant<T...>& v);
template <class T>
    requires(std::is_class_v<T>)
void put(std::string& o, const T&);
void put(std::string& o, bool v) { o += v ? "true" : "false"; }
void put(std::string& o, float v) { fmt::format_to(std::back_inserter(o), "{}", v); }
template <class T>
    requires std::is_integral_v<T>
void put(std::string& o, T v) {
    fmt::format_to(std::back_inserter(o), "{}", v);
}
template <class E>
    requires std::is_enum_v<E>
void put(std::string& o, E v) {
    fmt::format_to(std::back_inserter(o), "{}", uint32_t(v));
}
void put(std::string& o, const std::string& v) { fmt::format_to(std::back_inserter(o), "\"{}\"", v); }
void put(std::string& o, const quarnel_protocol::wire::Vector3d& v) {
    fmt::format_to(std::back_inserter(o), "({}, {}, {})", v.x, v.y, v.z);
}
template <class T>
void put(std::string& o, const std::optional<T>& v) {
    if (!v) {
        o += "None";
        return;
    }
    o += "Some(";
    put(o, *v);
    o += ")";
}
template <class A, class B>
void put(std::string& o, const std::pair<A, B>& v) {
    o += "(";
    put(o, v.first);
    o += ", ";
    put(o, v.second);
    o += ")";
}
template <class T>
void put(std::string& o, const std::vector<T>& v) {
    o += "[";
    for (size_t i = 0; i < v.size(); ++i) {
        if (i) o += ", ";
        put(o, v[i]);
    }
    o += "]";
}
template <class T, size_t N>
void put(std::string& o, const std::array<T, N>& v) {
    put(o, std::vector<T>(v.begin(), v.end()));
}
template <class T>
    requires(std::is_class_v<T>)
void put(std::string& o, const T&) {
    o += "{..}";  // composite records (jump, transport, spell target, who request, emblem)
}
template <class... T>
void put(std::string& o, const std::variant<T...>& v) {
    fmt::format_to(std::back_inserter(o), "variant#{}", v.index());
}

template <class Args>
void debug_of(std::string& o, const ClientCommandInfo& info, const std::any& fields) {
    o += info.name;
    const Args* a = std::any_cast<Args>(&fields);
    if (!a || std::tuple_size_v<Args> == 0) return;
    std::string_view names = info.fields;
    o += " { ";
    bool first = true;
    std::apply(
        [&](const auto&... v) {
            [[maybe_unused]] auto one = [&](const auto& x) {
                const size_t comma = names.find(',');
                const std::string_view name = names.substr(0, comma);
                names = comma == std::string_view::npos ? std::string_view{} : names.substr(comma + 1);
                if (!first) o += ", ";
                first = false;
                o += name;
                o += ": ";
                put(o, x);
            };
            (one(v), ...);
        },
        *a);
    o += " }";
}

template <ClientCommandKind K>
Result<void> op_of(WorldWriter& w, std::any& fields) {
    using D = command_detail::KindOp<K>;
    return D::Traits::template call<D::value>(w, *std::any_cast<CommandArgs<K>>(&fields));
}

template <ClientCommandKind K>
std::any defaults_of() {
    return CommandArgs<K>{};
}

struct Row {
    ClientCommandInfo info;
    Op op;
    Debug debug;
    std::any (*defaults)();
};

constexpr Row kRows[] = {
#define QUARNEL_CC_ROW(name, op, fields) \
    {{#name, fields}, &op_of<ClientCommandKind::name>, &debug_of<CommandArgs<ClientCommandKind::name>>, \
     &defaults_of<ClientCommandKind::name>},
    QUARNEL_CLIENT_COMMANDS(QUARNEL_CC_ROW)
#undef QUARNEL_CC_ROW
};

const std::array<ClientCommandInfo, kClientCommandKindCount>& infos() {
    static const auto table = [] {
        std::array<ClientCommandInfo, kClientCommandKindCount> t{};
        for (size_t i = 0; i < t.size(); ++i) t[i] = kRows[i].info;
        return t;
    }();
    return table;
}

}  // namespace

std::span<const ClientCommandInfo> client_command_table() { return infos(); }
std::string_view to_string(ClientCommandKind kind) { return kRows[size_t(kind)].info.name; }

ClientCommand ClientCommand::with_defaults(ClientCommandKind kind) {
    return ClientCommand(kind, kRows[size_t(kind)].defaults());
}

std::string ClientCommand::debug() const {
    std::string out;
    const Row& row = kRows[size_t(kind_)];
    row.debug(out, row.info, fields_);
    return out;
}

Result<void> dispatch_command(WorldWriter& writer, ClientCommand command) {
    return kRows[size_t(command.kind_)].op(writer, command.fields_);
}

}  // namespace quarnel_app::net
