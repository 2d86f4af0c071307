/*
 * Four systems, each of which picks a unit and a facing and passes them with its own parameters
 * through show() to sync_body_booth. They share the booths, images, lights and material store,
 * while each keeps its turn cache and test flag in Locals of its own. The booth name passed along
 * is what tells the four calls apart. A pane with no unit still makes the call, with an empty
 * unit.
 */
#include "quarnel_app/game/portrait/panes.hpp"

#include "quarnel_app/game/portrait/registry.hpp"

namespace quarnel_app::portrait {

namespace {

// What the four pane systems share besides their booth request.
struct PaneArgs {
    // The fields are references to the calling system's parameters, so the struct must not outlive
    // that call. The systems fill it by position, so a field added or moved here has to be added
    // or moved in all four braced lists.
    engine::Commands& commands;
    engine::ResMut<Booths>& booths;
    engine::ResMut<PortraitImages>& images;
    engine::ResMut<light::BoothLight>& light;
    PaneCreatures& creatures;
    NetEntities& net_entities;
    DressedLook& dressed_look;
    PanePalettes& palettes;
    PaneMaterials& materials;
    // The callers pass `*turn`, the value inside their own Local, so one pane's turn state does
    // not reach another.
    TurnCache& turn;
    BoothCameraPlaces& cameras;
    BoothFraming& framing;
    PaneAnimData& anim_data;
};

// Taking the arguments by value copies only references; changes made through them land in the
// system's own parameters.
void show(PaneArgs a, std::string_view name, std::optional<engine::Entity> unit, float facing) {
    // Without an aspect resource the default of GxAspect is used, so the booth still gets a number
    // to frame with.
    const float gx_aspect = a.framing.aspect ? (*a.framing.aspect)->v : GxAspect{}.v;
    // The optional resources are passed on as plain pointers, null when the resource is absent;
    // the creatures and the animation data below follow the same pattern.
    const BoothPanes* panes = a.framing.panes ? &(*a.framing.panes).get() : nullptr;
    sync_body_booth(a.palettes, name, unit, facing, a.turn, gx_aspect, a.commands, a.booths, a.images, a.light,
                    a.creatures ? &(*a.creatures).get() : nullptr, a.net_entities, a.dressed_look, a.materials, a.cameras,
                    a.anim_data ? &(*a.anim_data).get() : nullptr, panes);
}

}  // namespace

void sync_paperdoll(engine::Commands commands, engine::ResMut<Booths> booths, engine::ResMut<PortraitImages> images,
                    engine::ResMut<light::BoothLight> light, PaneCreatures creatures, NetEntities net_entities,
                    DressedLook dressed_look, engine::Res<PaperDollBooth> booth, PanePalettes palettes, PaneMaterials materials,
                    engine::Local<PaneTest> test, engine::Local<TurnCache> turn, BoothCameraPlaces cameras,
                    BoothFraming framing, PaneAnimData anim_data, PaperDollPlayers players) {
    // The test comes before the request is read or show() is called, and the other three systems
    // keep the same order.
    if (test_mode(*test)) return;
    const auto player = players.single();
    // An empty unit is passed on and does not end the system early, so sync_body_booth still runs
    // when there is no single player.
    const std::optional<engine::Entity> unit = player ? std::optional(std::get<0>(*player)) : std::nullopt;
    show({commands, booths, images, light, creatures, net_entities, dressed_look, palettes, materials, *turn, cameras, framing,
          anim_data},
         "paperdoll", unit, booth->facing);
}

void sync_inspect_booth(engine::Commands commands, engine::ResMut<Booths> booths, engine::ResMut<PortraitImages> images,
                        engine::ResMut<light::BoothLight> light, PaneCreatures creatures, NetEntities net_entities,
                        DressedLook dressed_look, engine::Res<InspectBooth> booth, PanePalettes palettes,
                        PaneMaterials materials, engine::Local<PaneTest> test, engine::Local<TurnCache> turn,
                        BoothCameraPlaces cameras, BoothFraming framing, PaneAnimData anim_data) {
    if (test_mode(*test)) return;
    // The requested unit goes on as it stands, empty or not; this system does not look at the
    // entity.
    show({commands, booths, images, light, creatures, net_entities, dressed_look, palettes, materials, *turn, cameras, framing,
          anim_data},
         "inspect", booth->unit, booth->facing);
}

void sync_petdoll_booth(engine::Commands commands, engine::ResMut<Booths> booths, engine::ResMut<PortraitImages> images,
                        engine::ResMut<light::BoothLight> light, PaneCreatures creatures, NetEntities net_entities,
                        DressedLook dressed_look, engine::Res<PetDollBooth> booth, PanePalettes palettes,
                        PaneMaterials materials, engine::Local<PaneTest> test, engine::Local<TurnCache> turn,
                        BoothCameraPlaces cameras, BoothFraming framing, PaneAnimData anim_data) {
    if (test_mode(*test)) return;
    // As in the inspect pane, an empty `pet` is passed on too.
    show({commands, booths, images, light, creatures, net_entities, dressed_look, palettes, materials, *turn, cameras, framing,
          anim_data},
         "petdoll", booth->pet, booth->facing);
}

void sync_stable_booth(engine::Commands commands, engine::ResMut<Booths> booths, engine::ResMut<PortraitImages> images,
                       engine::ResMut<light::BoothLight> light, PaneCreatures creatures, NetEntities net_entities,
                       DressedLook dressed_look, engine::Res<StableBooth> booth, PanePalettes palettes,
                       PaneMaterials materials, engine::Local<PaneTest> test, engine::Local<TurnCache> turn,
                       BoothCameraPlaces cameras, BoothFraming framing, PaneAnimData anim_data, engine::Res<StableStandIn> stand_in) {
    if (test_mode(*test)) return;
    const std::optional<engine::Entity> unit = booth->pet ? booth->pet : stand_in->stand_in;
    show({commands, booths, images, light, creatures, net_entities, dressed_look, palettes, materials, *turn, cameras, framing,
          anim_data},
         "stable", unit, booth->facing);
}

}  // namespace quarnel_app::portrait
