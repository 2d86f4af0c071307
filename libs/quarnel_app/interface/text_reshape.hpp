// Engine-drawn texts whose last child went away: the node's children list is removed with it, and
// the layout does not take that removal for a change of the text, so the old layout would stay on
// screen. Touching the text component makes the layout shape it again.
#pragma once

#include <string>

#include "engine/app/plugin.hpp"
#include "engine/ecs/mut.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/ui/node.hpp"

namespace quarnel_app::text_reshape {

// Every frame in PostUpdate, before the interface layout: each entity that lost its children list
// since the last run and still carries a text is marked changed, its value untouched.
void reshape_emptied_text_roots(engine::RemovedComponents<engine::Children> emptied,
                                engine::Query<engine::Mut<engine::Text>> texts);

struct TextReshapePlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::text_reshape::TextReshapePlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::text_reshape
