/*
 * Runs the dressing room once per frame, turning interface verbs into room state and room state
 * into the look of the preview. The steps depend on their order: verbs first, then the
 * hidden-frame check, then templates, and last the scene, which is built from the room the earlier
 * steps left. Both the room and the preview are edited only when something differs, so change
 * detection stays meaningful.
 */
#include "quarnel_app/interface/ui_dressup/feed.hpp"

#include <tuple>
#include <vector>

#include "quarnel_app/session/net/objects.hpp"
#include "quarnel_app/interface/ui_dressup/scene.hpp"
#include "quarnel_app/game/ui_guild/state.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/dressup/state.hpp"

namespace quarnel_app::ui_dressup {

namespace {

using quarnel_ui::script::UiScript;
using quarnel_ui::script::dressup::DressupIntent;
using quarnel_ui::script::dressup::DressupKind;

bool room_shown(const UiScript& ui) {
    for (const std::string_view frame : kRoomFrames)
        if (ui.frame_visible(frame)) return true;
    return false;
}

// Runs after the verbs, so a verb that opens the room while both frames are hidden is undone in
// the same frame.
void close_when_hidden(const UiScript& ui, engine::ResMut<DressUpRoom>& room) {
    if (!room.get().open || room_shown(ui)) return;
    room.edit().close();
}

void follow_facing(const UiScript& ui, engine::ResMut<portrait::dressup::DressUpPreview>& preview) {
    // Compared before writing, since an edit on every frame would mark the preview changed even
    // when the model stands still.
    const float facing = ui.model_pane_facing(kModelFrame);
    if (preview.get().facing != facing) preview.edit().facing = facing;
}

}  // namespace

// Order decides the result: a try-on followed by Dress is lost, because dress() empties the
// pending list, while Dress followed by a try-on keeps it.
void apply_intents(DressUpRoom& room, const std::vector<DressupIntent>& intents) {
    for (const DressupIntent& intent : intents) {
        switch (intent.kind) {
            case DressupKind::Dress: room.dress(); break;
            case DressupKind::Undress: room.undress(); break;
            case DressupKind::TryOn: room.try_on(intent.item_id); break;
        }
    }
}

void feed_dressup(ScriptHost vm, engine::ResMut<DressUpRoom> room,
                  engine::ResMut<portrait::dressup::DressUpPreview> preview,
                  engine::Option<engine::Res<items::Items>> items,
                  engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>> commands, SelfObject self,
                  engine::Option<engine::Res<ui_guild::GuildState>> guilds) {
    if (!vm) return;
    UiScript& ui = (*vm).bypass_change_detection();
    ::quarnel_app::net::NetCommands* out = commands ? &(*commands).bypass_change_detection() : nullptr;
    // Null without the item resource; pending try-ons then simply wait for a later frame.
    const items::Items* cache = items ? &(*items).get() : nullptr;

    // 1. The model's verbs, in call order.
    if (auto intents = ui.take_dressup_intents(); !intents.empty()) apply_intents(room.edit(), intents);
    // 2. Hiding both frames ends the visit.
    close_when_hidden(ui, room);
    // 3. The model turns as the interface turns it.
    follow_facing(ui, preview);
    // 4. Try-ons whose template arrived.
    if (cache && !room.get().pending.empty()) room.edit().resolve_pending(*cache, out);
    // 5-8. The scene from the room and the player's object.
    const auto mine = self.single();
    const ObjectFields* player = mine ? &std::get<0>(*mine).fields : nullptr;
    const std::optional<uint32_t> display = mine ? std::get<1>(*mine).display : std::nullopt;
    // A try-on whose template is already cached shows in the frame it was asked for. With the room
    // closed this yields no scene, which clears the preview's look.
    auto scene = dressup_scene(room.get(), player, display, cache, guilds ? &(*guilds).get() : nullptr, out);
    // 9. Replaced only when it changed, so the preview rebuilds only then.
    if (preview.get().look != scene) preview.edit().look = std::move(scene);
}

}  // namespace quarnel_app::ui_dressup
