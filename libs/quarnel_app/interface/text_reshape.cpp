#include "quarnel_app/interface/text_reshape.hpp"

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/ecs/schedule.hpp"

namespace quarnel_app::text_reshape {

void reshape_emptied_text_roots(engine::RemovedComponents<engine::Children> emptied,
                                engine::Query<engine::Mut<engine::Text>> texts) {
    // A despawned entity is in the notices too; the query no longer finds it.
    for (engine::Entity e : emptied.read())
        if (auto text = texts.get(e)) std::get<0>(*text).edit();
}

void TextReshapePlugin::build(engine::App& app) {
    app.add_systems(engine::PostUpdate,
                    engine::system<&reshape_emptied_text_roots>("text_reshape::reshape_emptied_text_roots")
                        .before(engine::labels::UiLayout));
}

}  // namespace quarnel_app::text_reshape
