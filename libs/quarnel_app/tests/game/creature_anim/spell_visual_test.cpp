// Spell visual routing and kit playback over small made-up catalogs: what each cast event,
// spell-go, kit push and channel change writes, in order per message kind, and the holds it
// leaves on the caster; the kit player's options and slot mapping; the impact's weapon fallback;
// the ranged weapon's visual; the start-up loader.
#include <gtest/gtest.h>
#include <unistd.h>

#include "quarnel_app/tests/game/recording.hpp"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/app/app.hpp"
#include "engine/core/channel.hpp"
#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/creature_anim/spell_visual.hpp"
#include "quarnel_app/game/creature_anim/spell_visual_route.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_assets/trace.hpp"
#include "quarnel_formats/items.hpp"
#include "quarnel_formats/spells/catalog.hpp"
#include "tests/fixtures/dbc_writer.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace game_creature_anim_spell_visual_test_file {

namespace {

namespace ca = quarnel_app::creature_anim;
namespace sv = quarnel_formats::spell_visual;
namespace net = quarnel_app::net;
using namespace ca::spell_visual;
using app_test::Recording;
using quarnel_app::entities::dest_fx::GroundBurst;
using quarnel_app::weapon_trail::TrailArm;
using quarnel_formats::spells::SpellDisplay;
using quarnel_protocol::messages::update_object::fields::ObjectFields;

// ---- the made-up catalogs ------------------------------------------------------------------------

enum Kit : uint32_t {
    // Ids count up from 1 because 0 stands for no kit. Expected texts further down spell the
    // numbers out, such as kit=7 for kWandCast, so a new name belongs at the end.
    kPrecast = 1, kCast, kImpact, kState, kChannel, kArea, kWandCast, kWandImpact, kGlow, kPathless, kStillPre
};
// kWandVis is 4 and kShootVis is 5; both appear as plain numbers in the expected missile and trace
// lines.
enum Visual : uint32_t { kBoltVis = 1, kChannelVis, kAreaVis, kWandVis, kShootVis, kHealVis, kStillVis, kOddMissileVis };
enum Spell : uint32_t {
    // Counted from 10, so the journal's spell numbers read: 11 kHeal, 12 and 13 the channels, 15
    // kShoot, 16 kNoVisual, 18 kOddMissile, 19 kHurl.
    kBolt = 10, kHeal, kChannelA, kChannelB, kIceStorm, kShoot, kNoVisual, kStill, kOddMissile, kHurl
};
enum Effect : uint32_t { kHandFx = 901, kHeadFx, kGroundFx, kBoltModel, kIceStormModel, kWandModel, kChestFx, kNoPath };

// The first parameter comes out as the number of the chain effect: 2.0 here is the "effect 2" of
// the journal lines.
sv::CharProc chain_proc() { return sv::CharProc{{2.0f, 1.0f, 1.0f, 0.0f}, 0}; }
// The parameters give the colour, the duration in ms and the alpha. 200 is 0xc8 and becomes the
// top byte over 0x203040, which makes the 0xc8203040 in the journal. The colour is below 2^24, so
// a float holds it exactly.
sv::CharProc trail_proc() { return sv::CharProc{{0x203040, 0.0f, 500.0f, 200.0f}, 8}; }

sv::SpellVisualCatalog catalog() {
    sv::SpellVisualCatalog::Kits kits;
    const auto kit = [&](uint32_t id, std::optional<uint16_t> anim, std::optional<uint32_t> sound,
                         std::optional<uint32_t> shake, std::function<void(sv::VisualKit&)> more = {}) {
        sv::VisualKit k;
        k.anim = anim;
        k.sound = sound;
        k.shake = shake;
        // The default is an empty std::function, and calling that would throw.
        if (more) more(k);
        kits.insert(id, k);
    };
    kit(kPrecast, 51, 100, 5, [](sv::VisualKit& k) {
        k.effects_by_slot[3] = kHandFx;
        k.procs[0] = chain_proc();  // a precast kit's chain, trail and shake are not used
        k.procs[1] = trail_proc();
    });
    // The slot index isn't the attachment point: slot 0 shows up as point 20 in the journal, and
    // slot 3 of the precast kit as 21.
    kit(kCast, 52, 101, 7, [](sv::VisualKit& k) { k.effects_by_slot[0] = kHeadFx; });
    // Animation 9 is the one that turns into a wound message. A world effect has no slot, so the
    // journal shows it at 65535.
    kit(kImpact, 9, 102, std::nullopt, [](sv::VisualKit& k) { k.world_effect = kGroundFx; });
    // The model in slot 1 must not appear when an impact plays this kit: the state kit is held for
    // its base animation and sound, without models.
    kit(kState, 60, 103, std::nullopt, [](sv::VisualKit& k) { k.effects_by_slot[1] = kChestFx; });
    // The animation goes into the hold rather than into an emote, and the shake isn't played. The
    // chain and the trail, which a precast kit drops, are played here.
    kit(kChannel, 70, 105, 8, [](sv::VisualKit& k) {
        k.effects_by_slot[1] = kChestFx;
        k.procs[0] = chain_proc();
        k.procs[1] = trail_proc();
    });
    kit(kArea, std::nullopt, 106, 9);
    kit(kWandCast, 53, 107, std::nullopt);
    kit(kWandImpact, std::nullopt, 108, std::nullopt);
    kit(kGlow, std::nullopt, 110, std::nullopt, [](sv::VisualKit& k) { k.effects_by_slot[2] = kHeadFx; });
    kit(kPathless, std::nullopt, std::nullopt, std::nullopt, [](sv::VisualKit& k) { k.effects_by_slot[0] = kNoPath; });
    kit(kStillPre, std::nullopt, 111, std::nullopt);

    sv::SpellVisualCatalog::Stages stages;
    sv::VisualStages bolt;
    bolt.precast_kit = kPrecast;
    bolt.cast_kit = kCast;
    bolt.impact_kit = kImpact;
    bolt.state_kit = kState;
    bolt.has_missile = 1;
    bolt.missile_model = kBoltModel;
    // An index into the attachment table, not a point: 0 resolves to point 20, and the wand's 1
    // below to point 34.
    bolt.missile_attachment = 0;
    // Comes out as the flight sound of the missile.
    bolt.optional_f10 = 104;
    bolt.ground_effect = kIceStormModel;  // no burst: the visual has a missile
    stages.insert(kBoltVis, bolt);
    sv::VisualStages channel;
    channel.channel_kit = kChannel;
    stages.insert(kChannelVis, channel);
    // Used by two spells: kIceStorm with speed 0 and kHurl with speed 15. The ground effect is the
    // burst at the destination; the ground impact kit waits for its own event.
    sv::VisualStages area;
    area.ground_effect = kIceStormModel;
    area.ground_impact_kit = kArea;
    stages.insert(kAreaVis, area);
    // No spell below names this visual. It is reached through the ranged weapon's item display.
    sv::VisualStages wand;
    wand.cast_kit = kWandCast;
    wand.impact_kit = kWandImpact;
    wand.has_missile = 1;
    wand.missile_model = kWandModel;
    wand.missile_attachment = 1;
    wand.optional_f10 = 109;
    wand.ground_effect = kIceStormModel;  // never taken from the weapon
    stages.insert(kWandVis, wand);
    // The stages exist but are empty, so all that a shot shows comes from the weapon's visual.
    stages.insert(kShootVis, sv::VisualStages{});
    sv::VisualStages heal;
    heal.impact_kit = kGlow;
    stages.insert(kHealVis, heal);
    sv::VisualStages still;
    still.precast_kit = kStillPre;
    stages.insert(kStillVis, still);
    sv::VisualStages odd;
    odd.has_missile = 1;
    // An id without a path and an index past the end of the attachment table. The first falls back
    // to the error cube, the second to no attachment.
    odd.missile_model = kNoPath;
    odd.missile_attachment = 11;
    stages.insert(kOddMissileVis, odd);

    // kNoPath gets no entry. A missile with such a model still flies as the error cube, while a
    // kit effect without a path is left out.
    sv::SpellVisualCatalog::Paths paths;
    paths.insert(kHandFx, "Spells\\Hand.mdx");
    paths.insert(kHeadFx, "Spells\\Head.mdx");
    paths.insert(kGroundFx, "Spells\\Ground.mdx");
    paths.insert(kBoltModel, "Spells\\Bolt.mdx");
    paths.insert(kIceStormModel, "Spells\\IceStorm.mdx");
    paths.insert(kWandModel, "Spells\\WandBolt.mdx");
    paths.insert(kChestFx, "Spells\\Chest.mdx");
    return sv::SpellVisualCatalog::from_tables_with_paths(std::move(stages), std::move(kits), std::move(paths));
}

quarnel_formats::spells::SpellCatalog spells() {
    quarnel_formats::spells::Displays rows;
    const auto spell = [&](uint32_t id, uint32_t visual, float speed, bool harmful, uint32_t attributes = 0,
                           uint32_t attributes_ex2 = 0) {
        SpellDisplay s;
        s.id = id;
        s.visual = visual;
        // Decides what a spell-go does: with speed 0 the impacts play on the hits at once,
        // otherwise a missile is sent.
        s.speed = speed;
        // One of two flags is set. In the routing tests the impact of the harmful kBolt adds a
        // wound, while the hits of kHeal show none.
        s.target_flags = harmful ? 0x80 : 0x100;
        s.attributes = attributes;
        s.attributes_ex2 = attributes_ex2;
        rows.insert(id, s);
    };
    spell(kBolt, kBoltVis, 20.0f, true);
    spell(kHeal, kHealVis, 0.0f, false);
    spell(kChannelA, kChannelVis, 0.0f, true);
    spell(kChannelB, kChannelVis, 0.0f, true);
    spell(kIceStorm, kAreaVis, 0.0f, true);
    // The one spell here with the ranged attribute, and so the one for which the weapon's visual
    // is consulted.
    spell(kShoot, kShootVis, 30.0f, true, kRangedAttribute, kAutoRepeatAttribute);
    // Visual 99 isn't among the stages, which makes this a spell with a row but nothing to show.
    spell(kNoVisual, 99, 0.0f, true);
    spell(kStill, kStillVis, 0.0f, false);
    spell(kOddMissile, kOddMissileVis, 10.0f, true);
    // The area visual has no missile, yet the speed of 15 makes the spell fly.
    spell(kHurl, kAreaVis, 15.0f, true);
    return quarnel_formats::spells::SpellCatalog::from_displays(std::move(rows));
}

quarnel_app::ui_action::Spells spell_table() {
    quarnel_app::ui_action::Spells table;
    table.catalog = spells();
    return table;
}

// ItemDisplayInfo with the wand (display 300, spell visual kWandVis) and a plain bow (301).
quarnel_formats::items::ItemDisplayCatalog item_displays() {
    quarnel_fixtures::DbcWriter w(23);
    // The eleventh column holds the spell visual. A 0 there, as in the bow's row, means that the
    // weapon has none.
    w.row({300u, "", "", "", "", "", 0u, 0u, 0u, 0u, uint32_t(kWandVis)});
    w.row({301u, "", "", "", "", "", 0u, 0u, 0u, 0u, 0u});
    quarnel_fixtures::MemoryChain chain({{"DBFilesClient\\ItemDisplayInfo.dbc", w.bytes()}});
    // The chain is a local and is gone when the caller gets the catalog, so the catalog has to own
    // its rows.
    return quarnel_formats::items::load_item_display_catalog(chain.chain()).value();
}

// ---- what the routing writes, one line per message, grouped by kind ------------------------------

struct Journal {
    Recording<SpellKitSound> sounds;
    Recording<SpellKitFx> fx;
    Recording<ca::EmoteAnim> emotes;
    Recording<ca::WoundAnim> wounds;
    Recording<ca::BaseAnimRecompute> bases;
    Recording<SpellKitShake> shakes;
    Recording<ChainProcPlay> chains;
    Recording<TrailArm> trails;
    Recording<ca::SheathRequest> sheaths;
    Recording<MissileSpawn> missiles;
    Recording<GroundBurst> bursts;
    std::map<engine::Entity, std::string> names;

    // An entity without a name is printed by its bits, so a message on an unexpected unit still
    // gives a readable mismatch.
    std::string name(engine::Entity e) const {
        const auto it = names.find(e);
        return it == names.end() ? fmt::format("#{}", e.bits()) : it->second;
    }
    static std::string point(glm::vec3 p) { return fmt::format("({}, {}, {})", p.x, p.y, p.z); }

    // The queues are drained in a fixed order, so the lines show the order within one kind of
    // message. They say nothing about whether, for example, a sound was written before a model.
    std::vector<std::string> take(engine::World& w) {
        std::vector<std::string> out;
        for (const auto& m : sounds.take(w)) {
            // The message is a variant holding one alternative, so at most one of these four tests
            // adds a line.
            if (const auto* p = std::get_if<SpellKitSound::Play>(&m.v)) out.push_back(fmt::format("sound {} on {}", p->sound, name(p->unit)));
            if (const auto* s = std::get_if<SpellKitSound::StopAll>(&m.v)) out.push_back("sounds off " + name(s->unit));
            if (const auto* a = std::get_if<SpellKitSound::PlayAt>(&m.v)) out.push_back(fmt::format("sound {} at {}", a->sound, point(a->pos)));
            if (const auto* s = std::get_if<SpellKitSound::Stop>(&m.v)) out.push_back(fmt::format("sound {} off {}", s->sound, name(s->unit)));
        }
        for (const auto& m : fx.take(w)) {
            if (const auto* p = std::get_if<SpellKitFx::Play>(&m.v)) {
                std::string slots;
                for (const auto& s : p->slots) slots += fmt::format(" {}@{}", s.path, s.slot);
                out.push_back(fmt::format("models{} on {} spell {}{} stage {} life {}", slots, name(p->unit), p->spell,
                                          p->persistent ? " persistent" : "", p->stage, p->life));
            }
            if (const auto* s = std::get_if<SpellKitFx::Stop>(&m.v))
                out.push_back(fmt::format("models off {} spell {} stage {}", name(s->unit), s->spell, s->stage));
        }
        for (const auto& m : emotes.take(w)) out.push_back(fmt::format("emote {} on {} seq {}", m.anim, name(m.entity), m.seq));
        for (const auto& m : wounds.take(w)) out.push_back("wound " + name(m.entity));
        for (const auto& m : bases.take(w)) out.push_back(fmt::format("base {} on {}", m.anim, name(m.entity)));
        for (const auto& m : shakes.take(w)) {
            if (const auto* u = std::get_if<SpellKitShake::OnUnit>(&m.v)) out.push_back(fmt::format("shake {} on {}", u->shake, name(u->unit)));
            if (const auto* a = std::get_if<SpellKitShake::PlayAt>(&m.v)) out.push_back(fmt::format("shake {} at {}", a->shake, point(a->pos)));
        }
        for (const auto& m : chains.take(w))
            out.push_back(fmt::format("chain on {} spell {} effect {}", name(m.unit), m.spell, m.chain.count));
        for (const auto& m : trails.take(w))
            out.push_back(fmt::format("trail on {} colour {:#x} for {} ms", name(m.unit), m.trail.colour, m.trail.duration));
        for (const auto& m : sheaths.take(w)) out.push_back(fmt::format("sheath {} {}", name(m.entity), m.state));
        for (const auto& m : missiles.take(w)) {
            // Hits and misses share one list; a miss carries its number, printed as (miss 4).
            // Optional values that are absent are printed as a dash.
            std::string targets;
            for (const auto& [e, miss] : m.targets) targets += " " + name(e) + (miss ? fmt::format("(miss {})", *miss) : "");
            out.push_back(fmt::format("missile {} from {} to{}{} model {} attach {} sound {} weapon {} ammo {} speed {}{}",
                                      m.spell, name(m.caster), targets,
                                      m.dest.ground_target ? " ground " + point(m.dest.point) : "",
                                      m.model.value_or("-"), m.attach ? std::to_string(*m.attach) : "-",
                                      m.missile_sound ? std::to_string(*m.missile_sound) : "-",
                                      m.weapon_visual ? std::to_string(*m.weapon_visual) : "-",
                                      m.ammo_display ? std::to_string(*m.ammo_display) : "-", m.speed,
                                      m.wait_release ? " waits" : ""));
        }
        for (const auto& m : bursts.take(w)) out.push_back(fmt::format("burst {} at {}", m.path, point(m.pos)));
        return out;
    }
};

// Only the routing system is added, so what the journal reads comes straight from it. The three
// resources are what it looks up: kits and stages, spells, and weapon displays.
struct RouteApp {
    engine::App app;
    Journal journal;
    engine::Entity caster, wolf, fox, bear, hunter;

    RouteApp() {
        // Registers the message queues. They have to exist before a test writes an event or the
        // journal reads one.
        add_visual_messages(app.world());
        app.add_systems(engine::Update, engine::system<&route_cast_visuals>("route_cast_visuals"));
        w().insert_resource(SpellVisuals{catalog()});
        w().insert_resource(spell_table());
        quarnel_app::entities::ItemDisplays displays;
        displays.catalog = item_displays();
        w().insert_resource(std::move(displays));
        caster = unit("caster");
        wolf = unit("wolf");
        fox = unit("fox");
        bear = unit("bear");
        // A creature whose ranged virtual item is the wand.
        hunter = unit("hunter", ObjectFields::from_pairs({{39, 300}}));
    }
    engine::World& w() { return app.world(); }
    // Each unit gets an object store, even an empty one, because channel() below dereferences it
    // without a check.
    engine::Entity unit(std::string name, ObjectFields fields = {}) {
        const auto e = w().spawn(net::NetEntity{net::EntityKind::Unit, 1u, 1.0f}, net::ObjectStore{std::move(fields)});
        journal.names[e] = std::move(name);
        return e;
    }
    void channel(engine::Entity e, uint32_t spell) {
        // Replaces all the fields, not just 144. On the hunter this would also remove field 39 and
        // with it the wand.
        w().get_mut<net::ObjectStore>(e)->fields = ObjectFields::from_pairs({{144, spell}});
    }
    std::vector<std::string> frame() {
        app.update();
        return journal.take(w());
    }
    // Only writes the event; it takes effect in the next frame(). Several casts can be queued for
    // one frame, and seq comes back as the number of the emote.
    void cast(ca::CastEvent::Kind kind, engine::Entity who, uint32_t spell, uint64_t seq = 0) {
        ca::CastEvent ev;
        ev.kind = kind;
        ev.caster = who;
        ev.spell = spell;
        ev.cast = seq;
        w().write(ev);
    }
    // Returns a copy, so the result stays usable after later frames change or remove the
    // component.
    std::optional<ca::CastHold> hold(engine::Entity e) {
        const auto* h = w().get<ca::CastHold>(e);
        return h ? std::optional(*h) : std::nullopt;
    }
};

using Lines = std::vector<std::string>;
using K = ca::CastEvent::Kind;

// ---- routing -----------------------------------------------------------------------------------

TEST(SpellVisualRoute, InputsToMessages) {
    struct Case {
        const char* what;
        std::function<void(RouteApp&)> input;
        Lines want;
    };
    const Case cases[] = {
        {"a precast start: the models persist, the precast kit's shake, chain and trail are not used",
         [](RouteApp& t) { t.cast(K::Start, t.caster, kBolt, 3); },
         {"sounds off caster", "sound 100 on caster",
          "models Spells\\Hand.mdx@21 on caster spell 10 persistent stage 0 life 2"}},
        {"start and go in one frame",
         [](RouteApp& t) {
             // Animation 51 of the start gives no emote line, since it goes into the hold, which
             // the go releases in the same frame. The cast animation 52 is an emote and carries
             // the number 4 of the go.
             t.cast(K::Start, t.caster, kBolt, 3);
             t.cast(K::Go, t.caster, kBolt, 4);
         },
         {"sounds off caster", "sound 100 on caster", "sounds off caster", "sound 101 on caster",
          "models Spells\\Hand.mdx@21 on caster spell 10 persistent stage 0 life 2",
          "models off caster spell 10 stage 0", "models Spells\\Head.mdx@20 on caster spell 10 stage 0 life 0",
          "emote 52 on caster seq 4", "shake 7 on caster"}},
        {"a failed cast stops the sounds and the persistent models",
         [](RouteApp& t) { t.cast(K::Fail, t.caster, kBolt); },
         {"sounds off caster", "models off caster spell 10 stage 0"}},
        {"an impact: the wound, the impact kit (animation 9 is a wound too), the state kit held without models",
         [](RouteApp& t) { t.cast(K::Impact, t.wolf, kBolt, 8); },
         {"sound 102 on wolf", "sound 103 on wolf", "models Spells\\Ground.mdx@65535 on wolf spell 10 stage 0 life 0",
          "wound wolf", "wound wolf", "base 60 on wolf"}},
        {"a ground impact plays the area kit's sound and shake at the point",
         [](RouteApp& t) {
             ca::CastEvent ev;
             ev.kind = K::GroundImpact;
             ev.caster = t.caster;
             ev.spell = kIceStorm;
             // The kit plays at this point and not on a unit, which is why its sound and shake use
             // the "at" form.
             ev.pos = {1, 2, 3};
             t.w().write(ev);
         },
         {"sound 106 at (1, 2, 3)", "shake 9 at (1, 2, 3)"}},
        {"a ground impact of a unit that is gone plays nothing",
         [](RouteApp& t) {
             ca::CastEvent ev;
             ev.kind = K::GroundImpact;
             ev.caster = t.bear;
             ev.spell = kIceStorm;
             t.w().despawn(t.bear);
             t.w().write(ev);
         },
         {}},
        {"a spell without stages only stops what it had",
         [](RouteApp& t) {
             // The start stops the sounds once. The go stops them again and also ends the models
             // of spell 16, which makes the three lines.
             t.cast(K::Start, t.caster, kNoVisual);
             t.cast(K::Go, t.caster, kNoVisual);
         },
         {"sounds off caster", "sounds off caster", "models off caster spell 16 stage 0"}},
        {"a kit push plays the kit once with spell 0; an unknown kit plays nothing",
         [](RouteApp& t) {
             // One wound, from animation 9 of the kit. The impact of a harmful spell shows two,
             // because the harm adds one of its own before the kit.
             t.w().write(KitPush{t.fox, 6, kImpact});
             t.w().write(KitPush{t.fox, 7, 4242});
         },
         {"sound 102 on fox", "models Spells\\Ground.mdx@65535 on fox spell 0 stage 0 life 0", "wound fox"}},
        {"an instant heal plays its impact on every hit without a wound, nothing on the misses",
         [](RouteApp& t) {
             ca::SpellGoTargets go;
             go.caster = t.caster;
             go.spell = kHeal;
             go.hits = {t.wolf, t.fox, t.bear};
             // The missed units get no line at all: with speed 0 there is no missile that could
             // carry them.
             go.misses = {{t.hunter, 2}, {t.caster, 3}};
             t.w().write(go);
         },
         {"sound 110 on wolf", "sound 110 on fox", "sound 110 on bear",
          "models Spells\\Head.mdx@19 on wolf spell 11 stage 0 life 0",
          "models Spells\\Head.mdx@19 on fox spell 11 stage 0 life 0",
          "models Spells\\Head.mdx@19 on bear spell 11 stage 0 life 0"}},
        {"an area spell without a missile bursts at its destination before its impacts",
         [](RouteApp& t) {
             ca::SpellGoTargets go;
             go.caster = t.caster;
             go.spell = kIceStorm;
             // The burst is all the spell-go gives. The area kit's sound 106 and shake 9 belong to
             // the ground impact event tested above.
             go.destination = glm::vec3(4, 5, 6);
             t.w().write(go);
         },
         {"burst Spells\\IceStorm.mdx at (4, 5, 6)"}},
        {"a flying spell whose visual has no missile bursts too, and sends a missile without a model",
         [](RouteApp& t) {
             ca::SpellGoTargets go;
             go.caster = t.caster;
             // The visual sets no attachment, so the missile shows point 20, that of index 0. It
             // doesn't wait: this spell has no cast kit, whereas both waiting missiles in this
             // table have one with an animation.
             go.spell = kHurl;
             go.hits = {t.wolf};
             go.destination = glm::vec3(4, 5, 6);
             t.w().write(go);
         },
         {"missile 19 from caster to wolf model - attach 20 sound - weapon - ammo - speed 15",
          "burst Spells\\IceStorm.mdx at (4, 5, 6)"}},
        {"a missile spell: hits then misses, the model, head attachment, flight sound, waiting for the release",
         [](RouteApp& t) {
             ca::SpellGoTargets go;
             go.caster = t.caster;
             go.spell = kBolt;
             go.hits = {t.wolf};
             go.misses = {{t.fox, 4}};
             // With targets present the destination isn't used for the missile, and as the visual
             // has a missile there is no burst either, although the visual names a ground effect.
             go.destination = glm::vec3(7, 8, 9);
             go.ammo = 55;
             t.w().write(go);
         },
         {"missile 10 from caster to wolf fox(miss 4) model Spells\\Bolt.mdx attach 20 sound 104 weapon - ammo 55 "
          "speed 20 waits"}},
        {"a missile with neither targets nor a destination is not written",
         [](RouteApp& t) {
             ca::SpellGoTargets go;
             go.caster = t.caster;
             go.spell = kBolt;
             t.w().write(go);
         },
         {}},
        {"a missile to the ground; a model without a path is the error cube; index 11 is no attachment",
         [](RouteApp& t) {
             ca::SpellGoTargets go;
             go.caster = t.caster;
             go.spell = kOddMissile;
             go.destination = glm::vec3(1, 0, 1);
             t.w().write(go);
         },
         {"missile 18 from caster to ground (1, 0, 1) model Spells\\ErrorCube.mdx attach - sound - weapon - ammo - "
          "speed 10"}},
        {"a ranged shot takes the wand's cast kit, and the wand's missile, attachment and sound but not its area",
         [](RouteApp& t) {
             // Field 39 of the hunter leads to display 300, visual 4 and kit 7, hence sound 107
             // and animation 53. The missile takes its model, point 34 and sound 109 from the same
             // visual, but keeps the spell's own speed of 30.
             t.cast(K::Go, t.hunter, kShoot, 5);
             ca::SpellGoTargets go;
             go.caster = t.hunter;
             go.spell = kShoot;
             go.hits = {t.wolf};
             // With a destination given, a burst would appear if the weapon's ground effect were
             // taken over.
             go.destination = glm::vec3(0, 0, 0);
             t.w().write(go);
         },
         {"sounds off hunter", "sound 107 on hunter", "models off hunter spell 15 stage 0", "emote 53 on hunter seq 5",
          "sheath hunter 2",
          "missile 15 from hunter to wolf model Spells\\WandBolt.mdx attach 34 sound 109 weapon 4 ammo - speed 30 waits"}},
        {"a ranged start draws the ranged weapon even without a precast kit",
         [](RouteApp& t) { t.cast(K::Start, t.caster, kShoot); },
         {"sounds off caster", "sheath caster 2"}},
    };
    for (const Case& c : cases) {
        // A new app for each case, so no hold, channel or unread message carries over.
        RouteApp t;
        c.input(t);
        EXPECT_EQ(t.frame(), c.want) << c.what;
    }
}

TEST(SpellVisualRoute, PrecastHoldsUntilItsSpellResolves) {
    RouteApp t;
    // Start and go in one frame: the go sees the queued hold and releases it.
    t.cast(K::Start, t.caster, kBolt);
    t.cast(K::Go, t.caster, kBolt);
    // The lines aren't compared here, but the call still drains the journal, so the next
    // comparison sees its own frame alone.
    t.frame();
    EXPECT_FALSE(t.hold(t.caster));

    t.cast(K::Start, t.caster, kBolt);
    t.frame();
    ASSERT_TRUE(t.hold(t.caster));
    EXPECT_EQ(t.hold(t.caster)->spell, uint32_t(kBolt));
    EXPECT_EQ(t.hold(t.caster)->anim, 51);
    // kBolt lacks the ranged attribute, so neither the flag in the hold nor the separate marker
    // component may be set.
    EXPECT_FALSE(t.hold(t.caster)->ranged);
    EXPECT_FALSE(t.w().has<ca::RangedHold>(t.caster));

    // Another spell's start stops the held spell's models but keeps the hold; a go of another
    // spell keeps it too.
    t.cast(K::Start, t.caster, kStill);
    // kStill's kit has a sound but no animation, so there is nothing to hold in place of animation
    // 51. The models of spell 10 are stopped all the same.
    EXPECT_EQ(t.frame(), (Lines{"sounds off caster", "sound 111 on caster", "models off caster spell 10 stage 0"}));
    t.cast(K::Go, t.caster, kHeal);
    t.frame();
    ASSERT_TRUE(t.hold(t.caster));
    EXPECT_EQ(t.hold(t.caster)->spell, uint32_t(kBolt));

    // A failure of the held spell itself does release the hold, unlike the start and go of other
    // spells above.
    t.cast(K::Fail, t.caster, kBolt);
    t.frame();
    EXPECT_FALSE(t.hold(t.caster));

    // A ranged cast leaves the ranged marker, a later spell's kit takes it away.
    t.cast(K::Go, t.hunter, kShoot);
    t.frame();
    EXPECT_TRUE(t.w().has<ca::RangedHold>(t.hunter));
    // The hunter still carries the wand. What removes the marker is that kBolt isn't a ranged
    // spell.
    t.cast(K::Go, t.hunter, kBolt);
    t.frame();
    EXPECT_FALSE(t.w().has<ca::RangedHold>(t.hunter));
}

TEST(SpellVisualRoute, ChannelStartChangeAndEnd) {
    RouteApp t;
    // A channel is read from the unit's fields and not from an event, so the router has to notice
    // by itself that the value differs from the frame before.
    t.channel(t.caster, kChannelA);
    // The kit's slot 1 is point 34, and its models persist with life 1, where those of a precast
    // have life 2. The kit's animation 70 and shake 8 produce no line.
    EXPECT_EQ(t.frame(), (Lines{"sounds off caster", "sound 105 on caster",
                                "models Spells\\Chest.mdx@34 on caster spell 12 persistent stage 0 life 1",
                                "chain on caster spell 12 effect 2", "trail on caster colour 0xc8203040 for 500 ms"}))
        << "no shake and no emote of the channel kit";
    ASSERT_TRUE(t.hold(t.caster));
    EXPECT_EQ(t.hold(t.caster)->spell, uint32_t(kChannelA));
    EXPECT_EQ(t.frame(), Lines{}) << "an unchanged channel writes nothing";

    // Both spells share kChannelVis, so it is the change of spell that restarts the kit. Spell
    // 12's models are stopped before those of 13 start.
    t.channel(t.caster, kChannelB);
    EXPECT_EQ(t.frame(), (Lines{"sounds off caster", "sound 105 on caster", "models off caster spell 12 stage 0",
                                "models Spells\\Chest.mdx@34 on caster spell 13 persistent stage 0 life 1",
                                "chain on caster spell 13 effect 2", "trail on caster colour 0xc8203040 for 500 ms"}));
    EXPECT_EQ(t.hold(t.caster)->spell, uint32_t(kChannelB));

    // Field 144 at 0 ends the channel: the sounds and models stop and the hold goes.
    t.channel(t.caster, 0);
    EXPECT_EQ(t.frame(), (Lines{"sounds off caster", "models off caster spell 13 stage 0"}));
    EXPECT_FALSE(t.hold(t.caster));
}

TEST(SpellVisualRoute, NothingWithoutTheCatalogs) {
    // Either catalog alone isn't enough, so each is taken away in turn.
    for (const bool drop_visuals : {true, false}) {
        RouteApp t;
        if (drop_visuals) {
            t.w().remove_resource<SpellVisuals>();
        } else {
            t.w().remove_resource<quarnel_app::ui_action::Spells>();
        }
        t.cast(K::Start, t.caster, kBolt);
        t.w().write(KitPush{t.fox, 1, kImpact});
        t.channel(t.caster, kChannelA);
        EXPECT_EQ(t.frame(), Lines{});
        // The events of those frames are read and dropped, not played later.
        t.w().insert_resource(SpellVisuals{catalog()});
        t.w().insert_resource(spell_table());
        const auto later = t.frame();
        // Counted rather than compared as a list, because the channel adds lines of its own. The
        // start was read in the frame without catalogs and must not return; field 144 still holds
        // the channel and is seen now.
        EXPECT_EQ(std::ranges::count(later, "sound 100 on caster"), 0);
        EXPECT_EQ(std::ranges::count(later, "sound 105 on caster"), 1) << "the channel is state, seen when it comes";
    }
}

TEST(SpellVisualRoute, KitResolutionTraceLines) {
    // The process id keeps test runs that go on at the same time from writing to one file.
    const auto path = std::filesystem::temp_directory_path() / ("quarnel-fx-trace-" + std::to_string(::getpid()));
    std::string text;
    RouteApp t;
    {
        // The variables are set for this block only. The trace is reset after they are set, and
        // again after the block, so other tests don't go on with this file.
        engine::env::ScopedEnv env({{"QUARNEL_MOVE_TRACE", path.string()}, {"QUARNEL_MOVE_TRACE_TAGS", "fx"}});
        quarnel_assets::trace::reset_for_tests();
        // Four casts in one frame, one for each trace line below: a plain precast, a shot with a
        // weapon, a shot without one, and a spell without stages.
        t.cast(K::Start, t.caster, kBolt);
        t.cast(K::Go, t.hunter, kShoot);
        t.cast(K::Start, t.caster, kShoot);
        t.cast(K::Go, t.caster, kNoVisual);
        t.frame();
        quarnel_assets::trace::reset_for_tests();  // closes the file
        // Read only after the reset above has closed the file; before that, lines might not have
        // been written out.
        std::ifstream f(path);
        text.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
        std::filesystem::remove(path);
    }
    quarnel_assets::trace::reset_for_tests();
    const auto c = fmt::format("{}v{}", t.caster.index, t.caster.gen), h = fmt::format("{}v{}", t.hunter.index, t.hunter.gen);
    // Each line is searched for on its own, so their order isn't tested. "not-consulted" is for
    // spells that aren't ranged, "none" for a ranged spell whose caster has no weapon display.
    for (const std::string& want : {
             fmt::format("kit precast unit={} spell=10 own_visual=1 ranged_slot=false weapon=not-consulted kit=1 "
                         "anim=Some(51)\n", c),
             fmt::format("kit cast unit={} spell=15 own_visual=5 ranged_slot=true weapon=4 kit=7 anim=Some(53)\n", h),
             fmt::format("kit precast unit={} spell=15 own_visual=5 ranged_slot=true weapon=none kit=0 anim=None\n", c),
             fmt::format("kit cast unit={} spell=16 own_visual=99 ranged_slot=false weapon=not-consulted kit=0 "
                         "anim=None\n", c)})
        EXPECT_NE(text.find(want), std::string::npos) << want << "in\n" << text;
}

TEST(SpellVisualRoute, MergedStagesOfARangedGo) {
    sv::VisualStages own;
    // 0 counts as not set, so the weapon's kit 20 takes its place. The impact kit 7 and the ground
    // effect 3 are set and have to survive the merge.
    own.cast_kit = 0;
    own.impact_kit = 7;
    own.ground_effect = 3;
    sv::VisualStages weapon;
    weapon.cast_kit = 20;
    weapon.has_missile = 1;
    weapon.missile_model = 21;
    weapon.missile_attachment = 4;
    weapon.optional_f10 = 22;
    weapon.ground_effect = 23;

    // Without a weapon visual the spell's stages come back unchanged; with neither there is no
    // result at all.
    EXPECT_EQ(merged_go_stages(&own, nullptr), own);
    EXPECT_FALSE(merged_go_stages(nullptr, nullptr));
    auto stand_in = weapon;
    // Even when the weapon's stages stand in for the whole spell, the ground effect is cleared and
    // 23 never comes through.
    stand_in.ground_effect = 0;
    EXPECT_EQ(merged_go_stages(nullptr, &weapon), stand_in);
    // The cast kit, the missile flag, the model, the attachment and the sound come from the
    // weapon. The ground effect stays at the spell's 3, not the weapon's 23.
    auto filled = own;
    filled.cast_kit = 20;
    filled.has_missile = 1;
    filled.missile_model = 21;
    filled.missile_attachment = 4;
    filled.optional_f10 = 22;
    EXPECT_EQ(merged_go_stages(&own, &weapon), filled);
    auto full = own;
    full.cast_kit = 1;
    full.has_missile = 1;
    full.missile_model = 2;
    full.missile_attachment = 3;
    full.optional_f10 = 4;
    EXPECT_EQ(merged_go_stages(&full, &weapon), full) << "the spell's own values stay";
}

TEST(SpellVisualRoute, DestinationAttachments) {
    // The indices 0 to 10 have a point. 11 is the first one past the end and 4294967295 the
    // largest 32-bit value, so the upper bound is tested at both extremes.
    const std::pair<uint32_t, std::optional<uint16_t>> cases[] = {
        {0, 20}, {1, 34}, {2, 19}, {3, 21}, {4, 22}, {5, 17}, {6, 23}, {7, 24}, {8, 25}, {9, 15}, {10, 16},
        {11, std::nullopt}, {4294967295u, std::nullopt}};
    for (const auto& [index, want] : cases) EXPECT_EQ(destination_point(index), want) << index;
}

// Both runs go through the same startup system. A complete set of tables gives the resource and
// one line with row counts; a set without the kit table gives no resource and one warning.
TEST(SpellVisualRoute, LoaderInsertsTheCatalogOrWarnsOnce) {
    const auto run = [](std::vector<quarnel_fixtures::NamedBytes> files) {
        quarnel_fixtures::MemoryChain chain(std::move(files));
        engine::App app;
        app.world().insert_resource(quarnel_assets::WorldAssets(chain.shared()));
        app.add_systems(engine::Startup, engine::system<&load_spell_visuals>("load_spell_visuals"));
        // The filter is lowered to Info for the one frame and put back before any check runs, so a
        // failed check can't leave it changed.
        const auto old = engine::log::filter();
        engine::log::set_level(engine::log::Level::Info);
        engine::log::clear_recent();
        app.update();
        engine::log::set_filter(old);
        std::vector<std::string> lines;
        for (const auto& l : engine::log::recent())
            if (l.find("anim: ") != std::string::npos) lines.push_back(l);
        // The lines and the flag are copied out, since the app and the chain end with the lambda.
        return std::pair(app.world().has_resource<SpellVisuals>(), lines);
    };
    // The number is the column count of each table. The chain table gets no rows, and an empty
    // table still loads.
    quarnel_fixtures::DbcWriter visuals(16), kits(35), effects(5), chains(8);
    visuals.row({1u, 2u});
    visuals.row({2u});
    kits.row({2u});
    effects.row({1u, "Name", "Spells\\A.mdx"});
    const auto [loaded, lines] = run({{"DBFilesClient\\SpellVisual.dbc", visuals.bytes()},
                                      {"DBFilesClient\\SpellVisualKit.dbc", kits.bytes()},
                                      {"DBFilesClient\\SpellVisualEffectName.dbc", effects.bytes()},
                                      {"DBFilesClient\\SpellChainEffects.dbc", chains.bytes()}});
    EXPECT_TRUE(loaded);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("anim: 2 SpellVisual / 1 SpellVisualKit rows"), std::string::npos) << lines[0];

    // The structured bindings need new names here because loaded and lines are still in scope.
    const auto [missing, warned] = run({{"DBFilesClient\\SpellVisual.dbc", visuals.bytes()}});
    EXPECT_FALSE(missing);
    ASSERT_EQ(warned.size(), 1u);
    EXPECT_NE(warned[0].find("anim: SpellVisual/SpellVisualKit failed to load: "), std::string::npos) << warned[0];
}

// ---- kit playback ------------------------------------------------------------------------------

struct SinkWorld {
    // Declared before unit, whose initialiser spawns into it; members are initialised in
    // declaration order.
    engine::World w;
    Journal journal;
    // Spawned without any component: the kit player only needs an entity to name in its messages.
    engine::Entity unit = w.spawn();
    SinkWorld() {
        add_visual_messages(w);
        journal.names[unit] = "unit";
    }
    template <class M>
    engine::MessageWriter<M> writer() {
        // Works on the queue inside the world, so add_visual_messages has to run first and a
        // writer mustn't outlive this object.
        return engine::MessageWriter<M>(w.res_mut<engine::Messages<M>>());
    }
    KitSinks sinks() {
        return KitSinks{writer<ca::EmoteAnim>(),     writer<ca::WoundAnim>(),      writer<SpellKitSound>(),
                        writer<SpellKitFx>(),        writer<ChainProcPlay>(),      writer<SpellKitShake>(),
                        writer<TrailArm>(),          writer<ca::BaseAnimRecompute>()};
    }
    Lines take() { return journal.take(w); }
};

TEST(SpellVisualKitPlay, OptionsAndOrder) {
    const auto c = catalog();
    sv::VisualKit wound_kit;
    wound_kit.anim = 9;
    sv::VisualKit busy;  // a shake, a chain, a trail, a sound and a model
    busy.anim = 77;
    busy.sound = 12;
    busy.shake = 13;
    // The catalog's kits use positions 0 and 1. Here the procs sit in 2 and 3, so they have to be
    // found by their type, wherever they stand.
    busy.procs[2] = chain_proc();
    busy.procs[3] = trail_proc();
    busy.effects_by_slot[4] = kHeadFx;
    sv::VisualKit pathless;
    // Both ways to name a model, a slot and the world effect, lead to an id without a path. The
    // kit then writes no message, not even one with an empty list.
    pathless.effects_by_slot[0] = kNoPath;
    pathless.world_effect = kNoPath;
    struct Case {
        const char* what;
        const sv::VisualKit* kit;
        PlayOptions options;
        Lines want;
    };
    // The options decide what becomes of the kit's animation: a one-shot turns 9 into a wound and
    // 77 into an emote, while a held state makes 9 the base animation. The shake, the chain and
    // the trail go out whether or not sound and models do.
    const Case cases[] = {
        {"animation 9 is a wound, not an emote", &wound_kit, kOneShotKit, {"wound unit"}},
        {"held, animation 9 is the base", &wound_kit, kStateKit, {"base 9 on unit"}},
        {"a one-shot kit",
         &busy,
         kOneShotKit,
         {"sound 12 on unit", "models Spells\\Head.mdx@22 on unit spell 5 stage 0 life 0", "emote 77 on unit seq 40",
          "shake 13 on unit", "chain on unit spell 5 effect 2", "trail on unit colour 0xc8203040 for 500 ms"}},
        {"neither sound nor models: the shake, chain and trail still go out",
         &busy,
         PlayOptions{false, false, false, false, 0},
         {"emote 77 on unit seq 40", "shake 13 on unit", "chain on unit spell 5 effect 2",
          "trail on unit colour 0xc8203040 for 500 ms"}},
        {"persistence and life pass through", &busy, PlayOptions{true, false, false, true, 2},
         {"models Spells\\Head.mdx@22 on unit spell 5 persistent stage 0 life 2", "emote 77 on unit seq 40",
          "shake 13 on unit", "chain on unit spell 5 effect 2", "trail on unit colour 0xc8203040 for 500 ms"}},
        {"effects without model paths write no models", &pathless, kOneShotKit, {}},
    };
    for (const Case& k : cases) {
        SinkWorld s;
        auto sinks = s.sinks();
        // 5 is the spell and 40 the sequence number; both reappear in the expected lines.
        play_kit(s.unit, 5, *k.kit, k.options, 40, c, sinks);
        EXPECT_EQ(s.take(), k.want) << k.what;
    }
}

TEST(SpellVisualKitPlay, SlotsMapToAttachmentPoints) {
    sv::VisualKit kit;
    sv::SpellVisualCatalog::Paths paths;
    // Each slot gets its own id, 500 plus the slot, so the result shows which slot went to which
    // point: slot 5 has id 505 and point 17.
    for (uint32_t s = 0; s < 9; ++s) {
        kit.effects_by_slot[s] = 500 + s;
        paths.insert(500 + s, fmt::format("m{}.mdx", s));
    }
    // 506 still has a path but is no longer named by the kit, so the result goes from 505 straight
    // to 507.
    kit.effects_by_slot[6] = 999;  // no path: left out
    kit.world_effect = 509;
    paths.insert(509, "world.mdx");
    // The stages and kits are empty, as resolving a kit's effects needs nothing but the paths.
    const auto c = sv::SpellVisualCatalog::from_tables_with_paths({}, {}, std::move(paths));
    std::vector<std::pair<uint32_t, uint16_t>> got;
    for (const FxSlot& s : resolve_kit_effects(kit, c)) {
        got.emplace_back(s.effect, s.slot);
        // The slot carries the path itself, so it must agree with what the catalog gives for the
        // same id.
        EXPECT_EQ(*c.effect_path(s.effect), s.path);
    }
    EXPECT_EQ(got, (std::vector<std::pair<uint32_t, uint16_t>>{
                       {500, 20}, {501, 34}, {502, 19}, {503, 21}, {504, 22}, {505, 17}, {507, 24}, {508, 25}, {509, 65535}}));
    // The list starts with room for four, so a kit of up to four effects is collected in one allocation.
    EXPECT_GE(resolve_kit_effects(sv::VisualKit{}, c).capacity(), 4u);
}

TEST(SpellVisualKitPlay, ImpactsAndTheWeaponsImpactKit) {
    const auto c = catalog();
    const auto book = spells();
    struct Case {
        const char* what;
        // The first member is the weapon's visual, if there is one, and the last says whether the
        // impact wounds.
        ImpactRecord impact;
        Lines want;
    };
    // The wound follows the record, not the spell: kShoot and kChannelA are harmful in the book,
    // but their records say false and no wound appears. The bolt has two, one from the record and
    // one from animation 9. kWandVis leads to kWandImpact and its sound 108 only for the ranged
    // spell.
    const Case cases[] = {
        {"a harmful impact: wound first, the impact kit, the state kit held without models",
         {std::nullopt, 9, kBolt, true},
         {"sound 102 on unit", "sound 103 on unit", "models Spells\\Ground.mdx@65535 on unit spell 10 stage 0 life 0",
          "wound unit", "wound unit", "base 60 on unit"}},
        {"a friendly impact: no wound of its own", {std::nullopt, 9, kHeal, false},
         {"sound 110 on unit", "models Spells\\Head.mdx@19 on unit spell 11 stage 0 life 0"}},
        {"a ranged spell without an impact kit plays its weapon's", {kWandVis, 9, kShoot, false}, {"sound 108 on unit"}},
        {"a ranged spell without a weapon visual plays nothing", {std::nullopt, 9, kShoot, false}, {}},
        {"a melee spell never consults the weapon", {kWandVis, 9, kChannelA, false}, {}},
        {"an unknown spell plays only the wound", {std::nullopt, 9, 4242, true}, {"wound unit"}},
    };
    for (const Case& k : cases) {
        SinkWorld s;
        auto sinks = s.sinks();
        play_impact(s.unit, k.impact, book, c, sinks);
        EXPECT_EQ(s.take(), k.want) << k.what;
    }
    EXPECT_EQ(held_strike_sound(book, c, kBolt), std::nullopt);
    EXPECT_EQ(held_strike_sound(book, c, 4242), std::nullopt);
}

TEST(SpellVisualKitPlay, RangedWeaponVisual) {
    const auto displays = item_displays();
    struct Sent {
        std::pair<engine::Sender<net::ClientCommand>, engine::Receiver<net::ClientCommand>> channel =
            engine::unbounded<net::ClientCommand>();
        // Initialised from channel, so it has to be declared after it.
        net::NetCommands commands{channel.first};
        size_t count() {
            // Counting drains the queue, so a second call reports only what was sent since the
            // first.
            size_t n = 0;
            while (channel.second.try_recv()) ++n;
            return n;
        }
    } sent;
    quarnel_app::items::Items items;
    const auto creature = ObjectFields::from_pairs({{39, 300}});
    const auto bowman = ObjectFields::from_pairs({{39, 301}});
    // 260 + 12 * 17 is field 464. It holds the item's entry, 7001, and not a display id as field
    // 39 of a creature does, so the display has to come from the item's template.
    const auto player = ObjectFields::from_pairs({{260 + 12 * 17, 7001}});
    EXPECT_EQ(ranged_weapon_visual(net::EntityKind::Unit, creature, &items, &sent.commands, &displays), uint32_t(kWandVis));
    EXPECT_EQ(ranged_weapon_visual(net::EntityKind::Unit, bowman, &items, &sent.commands, &displays), std::nullopt)
        << "a display without a spell visual";
    EXPECT_EQ(ranged_weapon_visual(net::EntityKind::Unit, creature, &items, &sent.commands, nullptr), std::nullopt);
    // The same fields give nothing for a game object: the entity's kind decides which field is
    // read.
    EXPECT_EQ(ranged_weapon_visual(net::EntityKind::GameObject, creature, &items, &sent.commands, &displays), std::nullopt);
    // The creature's display is in its own fields, so none of the calls above had to ask the
    // server.
    EXPECT_EQ(sent.count(), 0u);

    // A player's ranged item: unknown until its template arrives, asked for once.
    EXPECT_EQ(ranged_weapon_visual(net::EntityKind::Player, player, &items, &sent.commands, &displays), std::nullopt);
    EXPECT_EQ(ranged_weapon_visual(net::EntityKind::Player, player, &items, &sent.commands, &displays), std::nullopt);
    // Two calls, one request: the second must notice that the first is still waiting for an
    // answer.
    EXPECT_EQ(sent.count(), 1u);
    quarnel_protocol::messages::items::ItemInfo wand;
    wand.display_info_id = 300;
    // With the template present the chain is complete: entry 7001, display 300, visual 4. Without
    // the item store, in the last check, it breaks at the first step.
    items.insert_template(7001, wand);
    EXPECT_EQ(ranged_weapon_visual(net::EntityKind::Player, player, &items, &sent.commands, &displays), uint32_t(kWandVis));
    EXPECT_EQ(ranged_weapon_visual(net::EntityKind::Player, player, nullptr, &sent.commands, &displays), std::nullopt);
}

}  // namespace
}  // namespace game_creature_anim_spell_visual_test_file
