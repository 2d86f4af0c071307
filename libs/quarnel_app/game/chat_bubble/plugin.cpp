/*
 * Wires the chat bubbles into the app. The build step creates the queue, the switches and the
 * bubble state, then registers an observer that carries setting changes into the switches, a
 * start-up system that loads the textures, and the per-frame pass. The art is the one resource not
 * created there: it comes into being only when loading succeeds, so code that uses it has to cope
 * with its absence.
 */
#include "quarnel_app/game/chat_bubble/plugin.hpp"

#include <optional>

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/assets/assets.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/image.hpp"
#include "quarnel_app/game/chat_bubble/bubbles.hpp"
#include "quarnel_app/game/chat_bubble/drive.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/render2d/ui_pass/quad.hpp"
#include "quarnel_app/game/vplates.hpp"
#include "quarnel_assets/world_assets.hpp"

namespace quarnel_app::chat_bubble {

namespace plugin_detail {

constexpr const char* kBackground = "Interface\\Tooltips\\ChatBubble-Background";
constexpr const char* kBorder = "Interface\\Tooltips\\ChatBubble-Backdrop";
constexpr const char* kTail = "Interface\\Tooltips\\ChatBubble-Tail";

}  // namespace plugin_detail

bool apply_setting(BubbleConfig& config, const cvars::CvarChanged& change) {
    bool* target = nullptr;
    if (change.is("ChatBubbles")) {
        target = &config.chat_bubbles;
    } else if (change.is("ChatBubblesParty")) {
        target = &config.party_bubbles;
    }
    if (!target) return false;
    const bool on = change.flag();
    // Setting a switch to the value it already has counts as no change.
    if (*target == on) return false;
    *target = on;
    return true;
}

void on_cvar(engine::Trigger<cvars::CvarChanged> change, engine::ResMut<BubbleConfig> config) {
    // Works on a copy and calls edit() only once a switch has flipped, so unrelated or repeated
    // settings leave the shared config unwritten.
    BubbleConfig next = config.get();
    if (apply_setting(next, change.event())) config.edit() = next;
}

void load_bubble_art(engine::World& world) {
    using namespace plugin_detail;
    auto* assets = world.res_mut<quarnel_assets::WorldAssets>();
    auto* images = world.res_mut<engine::Assets<engine::Image>>();
    std::optional<engine::Handle<engine::Image>> background, border, tail;
    if (assets && images) {
        background = assets->sprite_texture(kBackground, *images);
        border = assets->sprite_texture_tiled(kBorder, *images);
        tail = assets->sprite_texture(kTail, *images);
    }
    // All or nothing: a single missing texture, or an absent asset resource, leaves no art
    // inserted at all.
    if (!background || !border || !tail) {
        engine::log::warn("chat_bubble: bubble art missing from the patch chain — bubbles will not draw");
        return;
    }
    BubbleArt art{*background, *border, *tail};
    // The border's size comes from the loaded image itself; if the handle yields no image, the art
    // keeps its default sizes.
    if (const engine::Image* loaded = images->get(*border)) {
        art.border_width = loaded->size().x;
        art.border_height = loaded->size().y;
    }
    world.insert_resource(std::move(art));
}

void ChatBubblePlugin::build(engine::App& app) {
    app.init_resource<BubbleQueue>();
    app.init_resource<BubbleConfig>();
    app.init_resource<Bubbles>();
    app.init_resource<BubblesActive>();
    app.add_observer("quarnel_app::chat_bubble::on_cvar", &on_cvar);
    // The loader looks up WorldAssets, so it has to run behind the asset set: it is registered for
    // start-up only, and finding nothing there it returns without a second try.
    app.add_systems(engine::Startup, engine::system<&load_bubble_art>("quarnel_app::chat_bubble::load_bubble_art")
                                         .after(quarnel_assets::AssetSet));
    app.add_systems(engine::Update, engine::system<&drive_bubbles>("quarnel_app::chat_bubble::drive_bubbles")
                                        .after(vplates::VPlateSet)
                                        .in_set(ui_pass::UiQuadAppend)
                                        .in_set(BubbleSet));
}

}  // namespace quarnel_app::chat_bubble
