/*
 * Turns a ClientCommand, which is a kind plus type-erased fields, into a call on the WorldWriter
 * or into a line of debug text. A table with one row per kind, generated from
 * QUARNEL_CLIENT_COMMANDS, holds the functions that know the real field types, and the kind is the
 * index into it. Sending goes through dispatch_command to a row's op, which may end in one of the
 * small command_ops adapters. Printing goes through debug to debug_of, which pairs field names
 * with values and leaves each value to an overload of put.
 */
#include "quarnel_app/session/net/io/command.hpp"

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "quarnel_bytes/debug_float.hpp"
#include "quarnel_bytes/debug_form.hpp"
#include "quarnel_protocol/messages/movement.hpp"

#include <variant>

namespace quarnel_app::net {

// The position in the table is the enum value, so a new ChatKind needs its number at the same
// place here and its name in enum_name below. Whisper is value 3 and gives 6. The index is not
// checked: the kind must be a listed one.
uint32_t chat_type(ChatKind kind) {
    static constexpr std::array<uint32_t, 15> kTypes = {0, 5, 8, 6, 1, 2, 87, 88, 3, 4, 92, 93, 20, 21, 14};
    return kTypes[size_t(kind)];
}

// The same numbers as the chat kinds of the same names: Battleground gives 92 in both tables.
uint32_t chat_type(AddonDistribution distribution) {
    static constexpr std::array<uint32_t, 4> kTypes = {1, 2, 3, 92};
    return kTypes[size_t(distribution)];
}

// The opcodes do not run in step with the enum, so an offset from the first one cannot replace the
// table: StopTurn (8) is 0x0BE, while Jump (9) goes back to 0x0BB.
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

// The writer takes the language before the target, the command the other way round.
Result<void> chat(WorldWriter& w, ChatKind kind, std::optional<std::string_view> target, std::string_view text,
                  std::optional<uint32_t> language) {
    return w.send_message_chat(chat_type(kind), language, target, text);
}

Result<void> addon_message(WorldWriter& w, AddonDistribution distribution, std::string_view text) {
    return w.send_addon_message(chat_type(distribution), text);
}

// The command has no field for the writer's third argument, which is therefore left empty.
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

// AuctionBrowse is filled by position. Several neighbours share the type uint32_t, so two swapped
// values would still compile and send a wrong search. The searched name is a view and must stay
// alive until the call returns.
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
// Every field prints its value: enums by name, records with their named members. There is no
// catch-all for class or enum types, so a new field type without a form fails to compile rather
// than printing a placeholder.
namespace item_use = quarnel_protocol::messages::items;

// An empty result means "no name", which the enum form of put answers by printing the number.
template <size_t N>
std::string_view name_in(const std::array<std::string_view, N>& names, size_t value) {
    return value < N ? names[value] : std::string_view{};
}
// Names stand in enum order. If the array is sized up without a new name, the last entry is an
// empty view and that value prints as its number.
std::string_view enum_name(MoveKind v) {
    static constexpr std::array<std::string_view, 17> kNames = {
        "StartForward", "StartBackward", "Stop",        "StartStrafeLeft", "StartStrafeRight", "StopStrafe",
        "StartTurnLeft", "StartTurnRight", "StopTurn",  "Jump",            "FallLand",         "StartSwim",
        "StopSwim",     "SetWalkMode",   "SetRunMode", "SetFacing",       "Heartbeat"};
    return name_in(kNames, size_t(v));
}
std::string_view enum_name(ChatKind v) {
    static constexpr std::array<std::string_view, 15> kNames = {
        "Say",   "Yell",    "Emote",        "Whisper",            "Party", "Raid", "RaidLeader", "RaidWarning",
        "Guild", "Officer", "Battleground", "BattlegroundLeader", "Afk",   "Dnd",  "Channel"};
    return name_in(kNames, size_t(v));
}
std::string_view enum_name(AddonDistribution v) {
    static constexpr std::array<std::string_view, 4> kNames = {"Party", "Raid", "Guild", "Battleground"};
    return name_in(kNames, size_t(v));
}
// The protocol's "?" for an unknown value is turned into the empty name, so that the number is
// shown instead.
std::string_view enum_name(command_ops::SpeedKind v) {
    const std::string_view name = quarnel_protocol::messages::movement::to_string(v);
    return name == "?" ? std::string_view{} : name;
}
std::string_view enum_name(command_ops::MoveMode v) {
    static constexpr std::array<std::string_view, 4> kNames = {"Root", "WaterWalk", "FeatherFall", "Hover"};
    return name_in(kNames, size_t(v));
}
std::string_view enum_name(command_ops::CorpseTarget v) {
    static constexpr std::array<std::string_view, 2> kNames = {"Ally", "Enemy"};
    return name_in(kNames, size_t(v));
}

// These forms call one another through PutMember. For built-in, std and protocol types, the call
// there finds just the overloads declared before it, so a new form has to be declared above
// PutMember even if its body comes later.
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
void put(std::string& o, const command_ops::JumpInfo& v);
void put(std::string& o, const command_ops::TransportPose& v);
void put(std::string& o, const command_ops::WhoRequest& v);
void put(std::string& o, const command_ops::EmblemDesign& v);
void put(std::string& o, const item_use::SelfImplicit& v);
void put(std::string& o, const item_use::UnitTarget& v);
void put(std::string& o, const item_use::ObjectTarget& v);
void put(std::string& o, const item_use::DestTarget& v);
void put(std::string& o, const item_use::ItemTarget& v);
void put(std::string& o, const item_use::SourceTarget& v);
void put(std::string& o, const item_use::CorpseTargetOf& v);
// bool counts as integral too; being no template, this overload wins over the integer form.
void put(std::string& o, bool v) { o += v ? "true" : "false"; }
void put(std::string& o, float v) { o += quarnel_bytes::debug_float(v); }
template <class T>
    requires std::is_integral_v<T>
void put(std::string& o, T v) {
    // A uint8_t comes out as a number here, not as a character.
    fmt::format_to(std::back_inserter(o), "{}", v);
}
// A value outside the enum's list (a cast from the wire) still shows, as its number.
template <class E>
    requires std::is_enum_v<E>
void put(std::string& o, E v) {
    const std::string_view name = enum_name(v);
    if (name.empty()) {
        fmt::format_to(std::back_inserter(o), "{}", uint32_t(v));
        return;
    }
    o += name;
}
// A text in its escaped form: a quote or a line break in a chat line must not end the field or the log line.
void put(std::string& o, const std::string& v) { o += engine::log::quoted(v); }
void put(std::string& o, const quarnel_protocol::wire::Vector3d& v) {
    fmt::format_to(std::back_inserter(o), "({}, {}, {})", quarnel_bytes::debug_float(v.x), quarnel_bytes::debug_float(v.y),
                   quarnel_bytes::debug_float(v.z));
}
// Members are written by this file's own forms of their values.
struct PutMember {
    // A function object can be handed to the quarnel_bytes helpers, which call back into this
    // file's overloads for each nested value. A vector of pairs thus goes through list, pair and
    // then the form of each member.
    template <class T>
    void operator()(std::string& o, const T& v) const {
        put(o, v);
    }
};
// A nested record in the same form as a command: its name, then its named members.
using Record = quarnel_bytes::debug_form::Record<PutMember>;

template <class T>
void put(std::string& o, const std::optional<T>& v) {
    quarnel_bytes::debug_form::optional(o, v, PutMember{});
}
template <class A, class B>
void put(std::string& o, const std::pair<A, B>& v) {
    quarnel_bytes::debug_form::pair(o, v, PutMember{});
}
template <class T>
void put(std::string& o, const std::vector<T>& v) {
    quarnel_bytes::debug_form::list(o, v, PutMember{});
}
template <class T, size_t N>
void put(std::string& o, const std::array<T, N>& v) {
    quarnel_bytes::debug_form::list(o, v, PutMember{});
}
template <class... T>
void put(std::string& o, const std::variant<T...>& v) {
    // Nothing marks the variant itself; the name written by the held alternative tells which one
    // it is.
    std::visit([&](const auto& alternative) { put(o, alternative); }, v);
}

void put(std::string& o, const command_ops::JumpInfo& v) {
    Record(o, "JumpInfo")
        .field("zspeed", v.zspeed)
        .field("cos_angle", v.cos_angle)
        .field("sin_angle", v.sin_angle)
        .field("xy_speed", v.xy_speed);
}
void put(std::string& o, const command_ops::TransportPose& v) {
    Record(o, "TransportPose").field("guid", v.guid).field("pos", v.pos).field("orientation", v.orientation);
}
void put(std::string& o, const command_ops::WhoRequest& v) {
    Record(o, "WhoRequest")
        .field("level_min", v.level_min)
        .field("level_max", v.level_max)
        .field("player_name", v.player_name)
        .field("guild_name", v.guild_name)
        .field("race_mask", v.race_mask)
        .field("class_mask", v.class_mask)
        .field("zones", v.zones)
        .field("search_terms", v.search_terms);
}
void put(std::string& o, const command_ops::EmblemDesign& v) {
    Record(o, "EmblemDesign")
        .field("emblem_style", v.emblem_style)
        .field("emblem_color", v.emblem_color)
        .field("border_style", v.border_style)
        .field("border_color", v.border_color)
        .field("background_color", v.background_color);
}
// Has no members to show, so the bare name is the whole form.
void put(std::string& o, const item_use::SelfImplicit&) { o += "SelfImplicit"; }
void put(std::string& o, const item_use::UnitTarget& v) { Record(o, "UnitTarget").field("guid", v.guid); }
void put(std::string& o, const item_use::ObjectTarget& v) { Record(o, "ObjectTarget").field("guid", v.guid); }
void put(std::string& o, const item_use::DestTarget& v) { Record(o, "DestTarget").field("point", v.point); }
void put(std::string& o, const item_use::ItemTarget& v) { Record(o, "ItemTarget").field("guid", v.guid); }
void put(std::string& o, const item_use::SourceTarget& v) { Record(o, "SourceTarget").field("point", v.point); }
void put(std::string& o, const item_use::CorpseTargetOf& v) {
    Record(o, "CorpseTargetOf").field("kind", v.kind).field("guid", v.guid);
}

// Names come from the comma-separated text in info.fields and values from the tuple, matched by
// position alone. Both must therefore list the fields in the same order. The fields "guid,option"
// with 7 and 2 print as the command's name followed by { guid: 7, option: 2 }.
template <class Args>
void debug_of(std::string& o, const ClientCommandInfo& info, const std::any& fields) {
    o += info.name;
    const Args* a = std::any_cast<Args>(&fields);
    // The pointer form of any_cast gives null for another type instead of throwing. In that case,
    // and for a command without fields, the name stands alone without braces.
    if (!a || std::tuple_size_v<Args> == 0) return;
    std::string_view names = info.fields;
    o += " { ";
    bool first = true;
    std::apply(
        [&](const auto&... v) {
            // Unused when the tuple is empty, since this body is compiled for such commands as
            // well.
            [[maybe_unused]] auto one = [&](const auto& x) {
                // Takes one name off the front. "guid,option" has its comma at 4, giving "guid"
                // and leaving "option"; the next search finds none, so the rest is the name and
                // nothing remains. The fold over the comma operator runs left to right, which
                // keeps names and values in step.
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
    // Requires that `fields` holds exactly CommandArgs<K>, the type that defaults_of stores for
    // the same kind. For another type the cast yields null and there are no arguments to call
    // with.
    return D::Traits::template call<D::value>(w, *std::any_cast<CommandArgs<K>>(&fields));
}

template <ClientCommandKind K>
std::any defaults_of() {
    // Value-initialised: numbers are 0, flags false, optionals and strings empty.
    return CommandArgs<K>{};
}

// Plain function pointers hide the field types, so rows of different commands fit in one array.
struct Row {
    ClientCommandInfo info;
    Op op;
    Debug debug;
    std::any (*defaults)();
};

// Rows follow the order of QUARNEL_CLIENT_COMMANDS and are looked up by size_t(kind), so the enum
// must have that same order. A command added to the list gets its name, op, debug form and
// defaults from this one macro.
constexpr Row kRows[] = {
#define QUARNEL_CC_ROW(name, op, fields) \
    {{#name, fields}, &op_of<ClientCommandKind::name>, &debug_of<CommandArgs<ClientCommandKind::name>>, \
     &defaults_of<ClientCommandKind::name>},
    QUARNEL_CLIENT_COMMANDS(QUARNEL_CC_ROW)
#undef QUARNEL_CC_ROW
};

// The infos lie between function pointers in kRows, but a span needs them side by side, so they
// are copied once on the first call. The table is static, which keeps the span from
// client_command_table valid for the rest of the program.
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

// Kind and field type are set together from one row, which is the pairing that op_of relies on.
ClientCommand ClientCommand::with_defaults(ClientCommandKind kind) {
    return ClientCommand(kind, kRows[size_t(kind)].defaults());
}

std::string ClientCommand::debug() const {
    std::string out;
    const Row& row = kRows[size_t(kind_)];
    row.debug(out, row.info, fields_);
    return out;
}

// The command is taken by value, so its fields live until the writer returns and text views into
// them stay valid for the call. The writer's result goes back to the caller unchanged.
Result<void> dispatch_command(WorldWriter& writer, ClientCommand command) {
    return kRows[size_t(command.kind_)].op(writer, command.fields_);
}

}  // namespace quarnel_app::net
