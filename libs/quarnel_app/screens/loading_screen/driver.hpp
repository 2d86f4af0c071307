// The loading cover's driver: it raises the cover for its reasons (world entry, transfer, worldport,
// terrain not resident around the player, a long teleport into an unready world), turns it into a
// blackout while the client leaves the world, and drops it on the third consecutive ready frame.
// The decisions are a pure core over one frame's facts; the systems only gather them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/assets/assets.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/state.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/char_select/roster.hpp"
#include "quarnel_app/session/char_select/state.hpp"
#include "quarnel_app/session/loading_screen.hpp"
#include "quarnel_app/screens/loading_screen/cover_tree.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/session/net/state.hpp"
#include "quarnel_app/game/pipe_warm.hpp"
#include "quarnel_app/game/player/player.hpp"
#include "quarnel_app/interface/ui_script/lifecycle.hpp"
#include "quarnel_world/terrain/state.hpp"

namespace quarnel_app::loading_screen {

// One frame's view of the world the cover waits on.
struct Readiness {
    bool in_world = false;
    bool presentable = false;
    bool focus_resident = true;
    // The view focus holds the player's position and follows the player.
    bool focus_on_player = false;
    std::optional<uint32_t> current_map;
    std::optional<glm::vec3> here;  // the local player's position
    bool settling = false;          // the player is held after a snap
    bool warm_released = true;
    std::optional<float> entry_ui_load;  // the entry interface load's fraction, while it is pending
    float world_fraction = 0;
    uint64_t resident = 0, wanted = 0, placements = 0, colliders = 0, merges = 0;
    float now = 0;
    // No game installation: no ground will ever load, so nothing waits on it.
    bool no_world = false;
};

// What the session told the cover this frame, as far as the driver takes it.
struct News {
    // A world entry confirmed, with the picked character's map.
    bool entered = false;
    std::optional<uint32_t> entry_map;
    enum class Transfer : uint8_t { None, ToMap, Riding, Aborted };
    Transfer transfer = Transfer::None;
    uint32_t transfer_map = 0;
    std::vector<uint32_t> worldports;  // destination maps, in arrival order
    bool teleport = false;
    // The reason of a blackout: "session lost", "character login refused" or "logout".
    std::optional<std::string_view> blackout;
};

// The world is presentable: tiles wanted and all resident, the focus ready, no collider, merge or
// undrawn static region pending.
bool presentable(const quarnel_world::terrain::WorldLoadProgress& p);

// Steps of the driver up to the drop, in order; each is one rule of the cover.
void on_world_entry(LoadingScreen& s, const News& n, const Readiness& r);
void on_transfer(LoadingScreen& s, const News& n, const Readiness& r);
void on_worldports(LoadingScreen& s, const News& n, const Readiness& r);
void on_near_teleport(LoadingScreen& s, const News& n);
void on_blackout(LoadingScreen& s, const News& n);
void end_blackout(LoadingScreen& s, const Readiness& r);
void on_focus_not_resident(LoadingScreen& s, const Readiness& r);
void on_long_teleport(LoadingScreen& s, const News& n, const Readiness& r);
void wait_or_drop(LoadingScreen& s, const Readiness& r);
// All of the above in their order.
void advance_cover(LoadingScreen& s, const News& n, const Readiness& r);

// The bar's fraction after this frame (kept while the cover awaits the snap; never lower).
void advance_bar(LoadingScreen& s, const Readiness& r);

struct CoverWorld {
    engine::Res<quarnel_world::terrain::WorldLoadProgress> progress;
    engine::Res<quarnel_world::terrain::ViewFocus> focus;
    engine::Option<engine::Res<quarnel_world::terrain::CurrentMap>> map;
    engine::Option<engine::Res<player::Player>> player;
    engine::Option<engine::Res<pipe_warm::WarmPass>> warm;
    engine::Option<engine::Res<ui_script::lifecycle::PendingEntryUiLoad>> entry_ui;
    engine::Option<engine::Res<engine::State<char_select::ClientState>>> state;
    engine::Res<engine::RealTime> clock;
    engine::Option<engine::Res<quarnel_world::terrain::NoWorldData>> no_data;
    using bundle = engine::Bundle<engine::Res<quarnel_world::terrain::WorldLoadProgress>,
                                  engine::Res<quarnel_world::terrain::ViewFocus>,
                                  engine::Option<engine::Res<quarnel_world::terrain::CurrentMap>>,
                                  engine::Option<engine::Res<player::Player>>,
                                  engine::Option<engine::Res<pipe_warm::WarmPass>>,
                                  engine::Option<engine::Res<ui_script::lifecycle::PendingEntryUiLoad>>,
                                  engine::Option<engine::Res<engine::State<char_select::ClientState>>>,
                                  engine::Res<engine::RealTime>,
                                  engine::Option<engine::Res<quarnel_world::terrain::NoWorldData>>>;
};

struct SessionNews {
    engine::Option<engine::Res<char_select::Roster>> roster;
    engine::Option<engine::Res<net::PendingTransfer>> transfer;
    engine::MessageReader<net::EnteredWorldMessage> entered;
    engine::MessageReader<net::WorldportMessage> worldports;
    engine::MessageReader<net::TeleportMessage> teleports;
    engine::MessageReader<net::LoggedOutMessage> logouts;
    engine::MessageReader<net::DisconnectedMessage> disconnects;
    engine::MessageReader<net::CharacterLoginFailedMessage> refusals;
    using bundle = engine::Bundle<engine::Option<engine::Res<char_select::Roster>>,
                                  engine::Option<engine::Res<net::PendingTransfer>>,
                                  engine::MessageReader<net::EnteredWorldMessage>,
                                  engine::MessageReader<net::WorldportMessage>,
                                  engine::MessageReader<net::TeleportMessage>,
                                  engine::MessageReader<net::LoggedOutMessage>,
                                  engine::MessageReader<net::DisconnectedMessage>,
                                  engine::MessageReader<net::CharacterLoginFailedMessage>>;
};

// The frame's facts, and the session's news taken as the driver consumes it.
Readiness read_readiness(const CoverWorld& world);
News take_news(SessionNews& session);

// Every frame, in the world's Present stage: the cover's rules, then its nodes.
void drive_loading_screen(engine::ResMut<LoadingScreen> cover, CoverWorld world, SessionNews session, CoverArt art,
                          CoverNodes nodes);

// In the first stage of every frame.
void count_entry_cover(engine::Res<LoadingScreen> cover,
                       engine::Option<engine::Res<engine::State<char_select::ClientState>>> state,
                       engine::ResMut<EntryCover> count);

}  // namespace quarnel_app::loading_screen
