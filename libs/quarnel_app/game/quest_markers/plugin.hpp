// The quest-giver marks: the server is asked which nearby NPCs have quests for the player (and which
// flight masters' points he lacks), and their art floats over those NPCs.
//   query    query_statuses: when to ask, the player-state hash, hostility
//   markers  the art table and the marker entities: sync_markers, build_markers, pose_markers,
//            bake_seat_scale, re_seat_cards
// Update, chained, no set: query_statuses → sync_markers → build_markers → pose_markers →
// bake_seat_scale. PostUpdate: re_seat_cards after transform propagation, before BillboardPlace.
#pragma once

#include <string>

#include "engine/app/app.hpp"

namespace quarnel_app::quest_markers {

struct QuestMarkersPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::quest_markers::QuestMarkersPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::quest_markers
