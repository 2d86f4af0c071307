/*
 * Turns unit events into creature voice sounds. Most systems follow one path: read messages, find
 * the unit, look up its voice row by display, take a column from that row and play the kit stored
 * there, with kit 0 meaning silence. Deaths, aggro and pet acknowledgements go through
 * `play_bark`, which arbitrates per unit, while the rest go through `play_plain`. The body loops
 * are different: they compare the wanted kit with the remembered one on each run instead of
 * waiting for a message. The catalog is loaded once at start-up, and until it exists the systems
 * return early.
 */
#include "quarnel_app/game/sound/creature.hpp"

#include <cmath>
#include <utility>

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/game/entities/mount.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/sound.hpp"
#include "quarnel_app/game/sound/kit.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/schedule.hpp"

namespace quarnel_app::sound::creature {

namespace {

const engine::log::Target kCreatureLog{"quarnel_app::sound::creature"};

using quarnel_formats::creature_sound::CreatureVoice;
using net::NetEntity;
using net::EntityKind;
using entities::mount::MountBody;
using entities::mount::MountChild;

// Takes exactly four characters plus the terminator, which is dropped, so a tag of another length
// does not compile. "$WNG" becomes {'$', 'W', 'N', 'G'}, directly comparable with the tag of an
// animation event.
constexpr std::array<std::uint8_t, 4> voice_tag(const char (&s)[5]) {
    return {std::uint8_t(s[0]), std::uint8_t(s[1]), std::uint8_t(s[2]), std::uint8_t(s[3])};
}

struct TagColumn {
    std::array<std::uint8_t, 4> tag;
    std::size_t column;
};
constexpr std::array<TagColumn, 7> kAnimVocals{{
    {voice_tag("$FD1"), 14},
    {voice_tag("$FD2"), 15},
    {voice_tag("$FD3"), 16},
    {voice_tag("$FD4"), 17},
    {voice_tag("$FDX"), kStandColumn},
    {voice_tag("$WNG"), 11},
    {voice_tag("$WGG"), 12},
}};

// Only the pet acknowledgements and the body loops filter by kind. The other systems let the
// display lookup decide, so a non-unit with a known display would pass there.
bool voiced_kind(const NetEntity& n) { return n.kind == EntityKind::Player || n.kind == EntityKind::Unit; }

// What every vocal system needs of the sound plug-in; a run ends at once while any is missing.
struct VoiceDeps {
    engine::Option<engine::Res<CreatureVoices>> voices;
    engine::Option<engine::ResMut<kit::SoundKits>> kits;
    engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets;
    engine::Option<engine::NonSendMut<SoundOutput>> output;
    engine::Option<engine::Res<SoundConfig>> config;
    // Not part of `ready()`, because `context()` has a fallback for it.
    engine::Option<engine::Res<AudioListener>> listener;
    using bundle = engine::Bundle<decltype(voices), decltype(kits), decltype(assets), decltype(output), decltype(config),
                                  decltype(listener)>;

    // Must be true before `catalog()` or `context()` is called, since both dereference these
    // options without a test of their own.
    [[nodiscard]] bool ready() const { return voices && kits && assets && output && config; }
    const quarnel_formats::creature_sound::CreatureVoiceCatalog& catalog() const { return (*voices)->catalog; }
    // Bundles references into the resources, so a context should not outlive the system run that
    // built it. Without a listener, the origin stands in as the listening point.
    BarkContext context() {
        return BarkContext{(*kits).edit(), **assets, (*output).edit(), **config,
                           listener ? (*listener)->position : glm::vec3(0.0f)};
    }
};

// A unit's voice row: its display id must be known and name a sound set.
const CreatureVoice* voice_of(const VoiceDeps& deps, const NetEntity& unit) {
    return unit.display ? deps.catalog().for_display(*unit.display) : nullptr;
}

// A plain one-shot: no source, never a bark.
void play_plain(BarkContext& ctx, std::uint32_t kit, glm::vec3 at, const char* what) {
    auto played = kit::play_kit_ext(ctx.kits, ctx.assets, ctx.output, ctx.config, ctx.listener, kit::KitRef::id(kit), at,
                                    kit::SoundCategory::Sfx, kit::KitPlayOptions{});
    if (!played) engine::log::warn(kCreatureLog, "{} (kit {}): {}", what, kit, played.error());
}

using Units = engine::Query<const NetEntity&, const engine::Transform&>;

}  // namespace

// Column numbers do not follow importance: pet attack outranks pet order (state 2 against 1) yet
// has the lower column (27 against 28). Compare states, never columns.
std::optional<std::size_t> bark_column(std::uint8_t state) {
    switch (state) {
        case kBarkAggro: return kAggroColumn;
        case kBarkPetOrder: return 28;
        case kBarkPetAttack: return 27;
        case kBarkDeath: return kDeathColumn;
        default: return std::nullopt;
    }
}

bool is_death(const quarnel_app::net::FieldChanged& change) {
    if (change.object_type != 3 && change.object_type != 4) return false;
    // Only the flag switching on counts. 0x00 to 0x20 is a death, while 0x20 to 0x21 is not,
    // because the unit already had the flag. One death can show up here and again as a health
    // change; the equal-state test in `play_bark` keeps the second from restarting a cry that is
    // still running.
    if (change.field == kDynamicFlagsField)
        return (change.old_value & kDeadDynamicFlag) == 0 && (change.new_value & kDeadDynamicFlag) != 0;
    if (change.field == kHealthField) return change.old_value != 0 && change.new_value == 0;
    return false;
}

std::optional<std::size_t> anim_vocal_column(const std::array<std::uint8_t, 4>& tag) {
    for (const auto& t : kAnimVocals)
        if (t.tag == tag) return t.column;
    return std::nullopt;
}

bool is_stand_vocal(const std::array<std::uint8_t, 4>& tag) { return tag == voice_tag("$FDX"); }

// The draw comes first, so the generator advances even during the cooldown, and swapping the two
// tests would change the sequence other users of that generator see. A refusal leaves `last`
// alone. With `last` at 100.0, a winning draw at 109.9 is refused and one at 110.0 passes, moving
// `last` to 110.0.
bool stand_vocal_passes(kit::KitRandom& random, std::optional<double>& last, double now) {
    if (random.next() > kStandVocalChance) return false;
    if (last && now < *last + kStandVocalCooldownSeconds) return false;
    last = now;
    return true;
}

void play_bark(BarkContext& ctx, engine::Entity unit, glm::vec3 position, const CreatureVoice& voice, std::uint8_t state) {
    // A sound the server played on the unit keeps the unit quiet.
    if (kit::object_sound_playing(ctx.output, unit)) return;
    // Equal states lose too, so a repeated order does not restart its own bark. A running pet
    // attack (2) holds back a pet order (1) and a second attack (2), but death (4) gets through.
    if (const auto running = kit::unit_voice_state(ctx.output, unit); running && state <= *running) return;
    // Comes before the column and kit are known, so a more important state silences the running
    // bark even when it has nothing to play itself.
    kit::stop_unit_voice(ctx.output, unit);
    const auto column = bark_column(state);
    if (!column) return;
    const std::uint32_t kit = voice.column(*column);
    // The older bark has been stopped all the same.
    if (kit == 0) return;
    kit::KitPlayOptions options;
    // Source, kind and state tag the new sound as this unit's bark. The state is what the next
    // call compares against, so leaving it out would break the ranking.
    options.source = unit;
    options.voice_kind = kit::VoiceKind::UnitVoice;
    options.voice_state = state;
    auto played = kit::play_kit_ext(ctx.kits, ctx.assets, ctx.output, ctx.config, ctx.listener, kit::KitRef::id(kit),
                                    position, kit::SoundCategory::Sfx, options);
    if (!played) engine::log::warn(kCreatureLog, "creature bark state {} (kit {}): {}", state, kit, played.error());
}

std::uint32_t wanted_body_loop(const CreatureVoice* voice, std::optional<std::uint32_t> health, bool reads_dead) {
    // Any sign of death is enough: a unit with health 500 that reads dead gets no loop, and
    // neither does one with health 0 that does not read dead yet. A missing health value is
    // treated like 0.
    if (!voice || !health || *health == 0 || reads_dead) return 0;
    return voice->column(kBodyLoopColumn);
}

void load_creature_voices(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets) {
    // The loader is registered for start-up only, so returning here or on a failed load leaves
    // `CreatureVoices` absent. `ready()` then stays false unless something else inserts the
    // resource.
    if (!assets || !(*assets)->chain) return;
    auto catalog = quarnel_formats::creature_sound::load_creature_voice_catalog(*(*assets)->chain);
    if (!catalog) {
        engine::log::warn(kCreatureLog, "sound: creature voices failed to load: {}", catalog.error());
        return;
    }
    // The row count has to be read before the next line moves the catalog away.
    engine::log::info(kCreatureLog, "sound: {} creature voice rows", catalog->voices.size());
    commands.insert_resource(CreatureVoices{std::move(*catalog)});
}

namespace {

void death_vocals(engine::MessageReader<net::FieldChanged> changes, VoiceDeps deps, Units units) {
    if (!deps.ready()) return;
    for (const net::FieldChanged* change : changes.read()) {
        if (!is_death(*change)) continue;
        // The entity may be gone, or lack a body or transform, by the time the message is read;
        // the query then yields nothing and the message is dropped.
        const auto unit = units.get(change->entity);
        if (!unit) continue;
        const auto& [body, transform] = *unit;
        const CreatureVoice* voice = voice_of(deps, body);
        if (!voice) continue;
        BarkContext ctx = deps.context();
        play_bark(ctx, change->entity, transform.translation, *voice, kBarkDeath);
    }
}

void pet_talk_vocals(engine::MessageReader<net::PetTalkMessage> talks, VoiceDeps deps, Units units) {
    if (!deps.ready()) return;
    for (const net::PetTalkMessage* talk : talks.read()) {
        const std::uint32_t action = talk->action;
        // Only actions 0 and 1 have a voice. Action 0 becomes state 1 and plays column 28; action
        // 1 becomes state 2 and plays column 27, so an attack acknowledgement can cut off an order
        // but not the reverse.
        if (action > 1) continue;
        const std::uint8_t state = action == 0 ? kBarkPetOrder : kBarkPetAttack;
        const auto unit = units.get(talk->entity);
        if (!unit) continue;
        const auto& [body, transform] = *unit;
        if (!voiced_kind(body)) continue;
        const CreatureVoice* voice = voice_of(deps, body);
        if (!voice) continue;
        BarkContext ctx = deps.context();
        play_bark(ctx, talk->entity, transform.translation, *voice, state);
    }
}

using Riders = engine::Query<const NetEntity&, const engine::Transform&, engine::Opt<const MountChild>>;
using MountBodies = engine::Query<const NetEntity&, engine::With<MountBody>>;

// The display whose voice answers for a unit: its mount's when it rides one that carries a display.
std::optional<std::uint32_t> voice_display(const NetEntity& unit, const MountChild* mount, const MountBodies& mounts) {
    // Falls through to the unit's own display at each step that fails: no mount, a mount entity
    // the query does not find, or a mount body without a display.
    if (mount)
        if (const auto body = mounts.get(mount->mount))
            if (const auto& [mount_net] = *body; mount_net.display) return mount_net.display;
    return unit.display;
}

// The flag splits two different sounds. Aggro is a bark in the unit's own voice; an alert is a
// plain one-shot that takes the mount's voice when there is one.
void ai_reaction_vocals(engine::MessageReader<net::AiReactionMessage> reactions, VoiceDeps deps, Riders units,
                        MountBodies mounts) {
    if (!deps.ready()) return;
    for (const net::AiReactionMessage* reaction : reactions.read()) {
        const bool aggro = reaction->aggro;
        const engine::Entity entity = reaction->entity;
        const auto unit = units.get(entity);
        if (!unit) continue;
        const auto& [body, transform, mount] = *unit;
        const auto display = aggro ? body.display : voice_display(body, mount, mounts);
        if (!display) continue;
        const CreatureVoice* voice = deps.catalog().for_display(*display);
        if (!voice) continue;
        BarkContext ctx = deps.context();
        if (aggro) {
            play_bark(ctx, entity, transform.translation, *voice, kBarkAggro);
            continue;
        }
        const std::uint32_t kit = voice->column(kAlertColumn);
        if (kit == 0) continue;
        // `play_plain` lacks the object-sound test that `play_bark` makes, so it is done here.
        // Players are exempt: their alert sounds even over a running object sound.
        if (body.kind != EntityKind::Player && kit::object_sound_playing(ctx.output, entity)) continue;
        play_plain(ctx, kit, transform.translation, "alert vocal");
    }
}

void pet_dismiss_sounds(engine::MessageReader<net::PetDismissSoundMessage> dismissals, VoiceDeps deps) {
    if (!deps.ready()) return;
    for (const net::PetDismissSoundMessage* dismissal : dismissals.read()) {
        // Model and position both come from the message, so no entity is looked up and the sound
        // does not depend on the pet still existing.
        const CreatureVoice* voice = deps.catalog().for_model(dismissal->model);
        if (!voice) continue;
        const std::uint32_t kit = voice->column(kPetDismissColumn);
        if (kit == 0) continue;
        const glm::vec3 at(dismissal->x, dismissal->y, dismissal->z);
        // A position the server garbled is not a place to put a voice.
        if (!std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(at.z)) continue;
        BarkContext ctx = deps.context();
        play_plain(ctx, kit, at, "pet dismiss sound");
    }
}

void fall_landing_vocals(engine::MessageReader<creature_anim::HardLanding> landings, VoiceDeps deps, Units units) {
    if (!deps.ready()) return;
    for (const creature_anim::HardLanding* landing : landings.read()) {
        // Written as a negated "greater than" so that a NaN height is skipped as well; `height <=
        // kHardFallYards` would let it through. 13.0 is silent, 13.5 cries.
        if (!(landing->height > kHardFallYards)) continue;
        const auto unit = units.get(landing->entity);
        if (!unit) continue;
        const auto& [body, transform] = *unit;
        const CreatureVoice* voice = voice_of(deps, body);
        if (!voice) continue;
        const std::uint32_t kit = voice->column(kFallLandingColumn);
        if (kit == 0) continue;
        BarkContext ctx = deps.context();
        play_plain(ctx, kit, transform.translation, "fall-landing vocal");
    }
}

using Models = engine::Query<const NetEntity&, const engine::GlobalTransform&, engine::Opt<const net::SelfPlayer>>;

void creature_anim_vocals(engine::MessageReader<creature_anim::AnimSoundEvent> events, VoiceDeps deps, Models models,
                          engine::Option<engine::Res<engine::VirtualTime>> time,
                          engine::Local<std::optional<double>> stand_cooldown) {
    if (!deps.ready()) return;
    // Without a clock the time stays 0.0, so the first stand vocal to win its draw passes and the
    // cooldown then holds back the rest.
    const double now = time ? (*time)->elapsed_secs_f64() : 0.0;
    for (const creature_anim::AnimSoundEvent* event : events.read()) {
        const auto model = models.get(event->entity);
        if (!model) continue;
        const auto& [body, global, self] = *model;
        const CreatureVoice* voice = voice_of(deps, body);
        if (!voice) continue;
        if (is_stand_vocal(event->tag)) {
            // Skipped ahead of the gate, so the player's own idle events use up neither a draw nor
            // the shared cooldown.
            if (self) continue;
            if (!stand_vocal_passes((*deps.kits).edit().random, *stand_cooldown, now)) continue;
        }
        // Tags outside the table are ignored here; "$DTH", for instance, is handled by the death
        // thuds.
        const auto column = anim_vocal_column(event->tag);
        if (!column) continue;
        const std::uint32_t kit = voice->column(*column);
        if (kit == 0) continue;
        BarkContext ctx = deps.context();
        play_plain(ctx, kit, global.translation(), "creature vocal");
    }
}

using LoopUnits = engine::Query<engine::Entity, const NetEntity&, const net::ObjectStore&, const engine::Transform&,
                                engine::Opt<const MountChild>>;

// Reconciles each voiced unit with the loop it should have. If 500 is remembered and 620 is
// wanted, 500 is stopped, 620 is stored and then started. If 0 is wanted, 500 is stopped and the
// entry erased. Mounting changes the wanted kit through `voice_display`, so the rider then carries
// the mount's loop.
void creature_body_loops(VoiceDeps deps, LoopUnits units, MountBodies mounts, engine::RemovedComponents<NetEntity> gone,
                         engine::Local<BodyLoops> loops) {
    // Entries of units that left are never looked up again; dropping them keeps a long session's
    // map to the units in view. Their loops are stopped by the despawn clean-up.
    for (const engine::Entity e : gone.read()) loops->kits.erase(e);
    if (!deps.ready()) return;
    for (auto [entity, body, store, transform, mount] : units) {
        if (!voiced_kind(body)) continue;
        const auto display = voice_display(body, mount, mounts);
        const CreatureVoice* voice = display ? deps.catalog().for_display(*display) : nullptr;
        const std::uint32_t wanted = wanted_body_loop(voice, store.fields.unit_health(), store.fields.unit_reads_dead());
        const auto held = loops->kits.find(entity);
        if (held != loops->kits.end() && held->second != wanted &&
            kit::source_kit_playing((*deps.output).get(), entity, held->second))
            kit::stop_source_kit((*deps.output).edit(), entity, held->second);
        if (wanted == 0) {
            if (held != loops->kits.end()) loops->kits.erase(held);
            continue;
        }
        // May rehash the map and invalidate `held`, so `held` must not be used below this point.
        loops->kits.insert_or_assign(entity, wanted);
        // The usual case, a loop already running. The test asks the output rather than the map, so
        // a loop that ended or failed to start is tried again on the next run.
        if (kit::source_kit_playing((*deps.output).get(), entity, wanted)) continue;
        BarkContext ctx = deps.context();
        kit::KitPlayOptions options;
        // The source ties the loop to the unit; the playing and stop calls above find it by this
        // entity and its kit.
        options.source = entity;
        options.force_loop = true;
        auto played = kit::play_kit_ext(ctx.kits, ctx.assets, ctx.output, ctx.config, ctx.listener, kit::KitRef::id(wanted),
                                        transform.translation, kit::SoundCategory::Sfx, options);
        if (!played) engine::log::warn(kCreatureLog, "body loop (kit {}): {}", wanted, played.error());
    }
}

template <class M>
void ensure_message(engine::App& app) {
    // Several plugins read the same messages, so whichever is built first registers them and the
    // others leave them alone.
    if (!app.world().has_resource<engine::Messages<M>>()) app.add_message<M>();
}

}  // namespace

void plugin(engine::App& app) {
    ensure_message<net::FieldChanged>(app);
    ensure_message<net::AiReactionMessage>(app);
    ensure_message<net::PetTalkMessage>(app);
    ensure_message<net::PetDismissSoundMessage>(app);
    ensure_message<creature_anim::HardLanding>(app);
    ensure_message<creature_anim::AnimSoundEvent>(app);
    namespace ws = quarnel_world::schedule::WorldStage;
    // The loader reads the asset chain, so it has to wait until the asset set has run.
    app.add_systems(engine::Startup, engine::system<&load_creature_voices>("sound::creature::load_creature_voices")
                                         .after(quarnel_assets::AssetSet));
    // No order is set here among the vocal systems. Barks come out right either way: a death after
    // an aggro bark interrupts it, and an aggro after a death is refused.
    app.add_systems(engine::Update, engine::system<&death_vocals>("sound::creature::death_vocals").in_set(ws::Present));
    app.add_systems(engine::Update,
                    engine::system<&creature_anim_vocals>("sound::creature::creature_anim_vocals").in_set(ws::Present));
    app.add_systems(engine::Update,
                    engine::system<&ai_reaction_vocals>("sound::creature::ai_reaction_vocals").in_set(ws::Present));
    app.add_systems(engine::Update, engine::system<&pet_talk_vocals>("sound::creature::pet_talk_vocals").in_set(ws::Present));
    app.add_systems(engine::Update,
                    engine::system<&pet_dismiss_sounds>("sound::creature::pet_dismiss_sounds").in_set(ws::Present));
    app.add_systems(engine::Update,
                    engine::system<&fall_landing_vocals>("sound::creature::fall_landing_vocals").in_set(ws::Present));
    app.add_systems(engine::Update,
                    engine::system<&creature_body_loops>("sound::creature::creature_body_loops").in_set(ws::Present));
}

}  // namespace quarnel_app::sound::creature
