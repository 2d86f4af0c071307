// The guild charter as the interface sees it. Every frame the feed shows the charter's queued lines,
// pushes a fresh charter snapshot (signer names, the record, the registrar's price, whether the
// player may sign) and fires the registrar's and the charter's SHOW and CLOSED events when what this
// interpreter last saw changed. A charter is announced only once its record and every signer's name
// are known. Beside it, the drain of the interface's charter requests (requests.hpp).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/interface/ui_action/errors.hpp"
#include "quarnel_app/interface/ui_petition/state.hpp"
#include "quarnel_app/game/ui_script/vm_memo.hpp"
#include "quarnel_ui/script/petition/state.hpp"

namespace quarnel_app::names {
struct NameCache;
}
namespace quarnel_app::net {
struct NetCommands;
struct ObjectStore;
struct SelfGuid;
struct SelfPlayer;
}  // namespace quarnel_app::net
namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::ui_petition::feed {

using PetitionSnapshot = quarnel_ui::script::petition::PetitionState;
using PetitionRecordView = quarnel_ui::script::petition::PetitionRecordView;

// What the snapshot reads besides the two states. Names missing from the cache are asked for once
// through `commands`.
struct SnapshotSources {
    const names::NameCache* names = nullptr;  // none: every name reads as unknown
    ::quarnel_app::net::NetCommands* commands = nullptr;
    uint64_t self = 0;      // the player's GUID, 0 while unknown
    bool in_guild = false;  // the player's guild id is set
};

// The record as the charter window shows it: none while no charter is shown or its record is not
// known. The originator's name is the owner's the signatures message named.
std::optional<PetitionRecordView> record_view(const PetitionState& state, const SnapshotSources& from);

// Whether the player may sign: always with no charter shown; never a guild charter while in a guild,
// once it has all its signatures, or as its originator; never a charter he signed already.
bool can_sign(const PetitionState& state, const std::optional<PetitionRecordView>& record, const SnapshotSources& from);

PetitionSnapshot build_snapshot(const PetitionState& state, const GuildRegistrarState& registrar,
                                const SnapshotSources& from);

// What the interface last saw of the registrar and the charter.
struct FedPetition {
    bool registrar_shown = false;
    uint64_t registrar_npc = 0;
    bool petition_shown = false;  // the charter was ready (record and every name known)
    uint64_t petition = 0;
    std::vector<std::optional<std::string>> signer_names;
    std::optional<PetitionRecordView> record;
    bool operator==(const FedPetition&) const = default;
};

// The memo a snapshot leaves: the registrar window as it is, the charter as it is now ready or not.
FedPetition fed_now(const PetitionSnapshot& snapshot, const PetitionState& state, const GuildRegistrarState& registrar);

// The events that tell the interface what changed since `last` about one window, in firing order.
// `drop_close_intents`: the window moved to another NPC or charter, so the close requests the
// interface's closed handler queued for the old one are dropped once these events have fired.
struct WindowEvents {
    std::vector<std::string_view> events;
    bool drop_close_intents = false;
    bool operator==(const WindowEvents&) const = default;
};
WindowEvents registrar_events(const FedPetition& last, const FedPetition& now);
WindowEvents charter_events(const FedPetition& last, const FedPetition& now);

// The shown charter's tables besides the states.
struct PetitionFeedSources {
    engine::Option<engine::Res<names::NameCache>> names;
    engine::Option<engine::Res<::quarnel_app::net::SelfGuid>> self;
    engine::Query<const ::quarnel_app::net::ObjectStore&, engine::With<::quarnel_app::net::SelfPlayer>> player;
    using bundle = engine::Bundle<decltype(names), decltype(self), decltype(player)>;
};

// Once per frame while an interface exists: the queued lines under "ui_petition", the snapshot, then
// the events against this interpreter's memo.
void feed_petition(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host,
                   engine::Res<GuildRegistrarState> registrar, engine::ResMut<PetitionState> charter,
                   PetitionFeedSources sources, engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>> commands,
                   ui_action::MessageSink sink, engine::Local<ui_script::VmMemo<FedPetition>> memo);

}  // namespace quarnel_app::ui_petition::feed
