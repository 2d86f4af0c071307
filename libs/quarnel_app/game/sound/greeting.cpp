/*
 * Gives characters their spoken lines: greetings on clicks, annoyed lines after many clicks, and a
 * greeting or farewell when an interaction window opens or closes. Both paths resolve the entity
 * to its kits through the greeting catalog, choose a line with a pure function (click_line or
 * window_change) and end in play_line. Every voice is tagged with its speaker, and that tag keeps
 * a character from talking over itself, tells the click path whether a line really started, and
 * lets a despawn cut the line off. The catalog is loaded once at start-up, and without it all of
 * this stays silent.
 */
#include "quarnel_app/game/sound/greeting.hpp"

#include <utility>

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/sound.hpp"
#include "quarnel_app/game/sound/kit.hpp"
#include "quarnel_app/game/ui_gossip/gossip.hpp"
#include "quarnel_app/game/ui_merchant/merchant.hpp"
#include "quarnel_app/game/ui_quest/giver.hpp"
#include "quarnel_app/game/ui_trainer/trainer.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/schedule.hpp"
#include "quarnel_world/view.hpp"

namespace quarnel_app::sound::greeting {

namespace {

const engine::log::Target kGreetingLog{"quarnel_app::sound::greeting"};

using Speakers = engine::Query<const net::NetEntity&, const engine::Transform&, engine::Opt<const net::ObjectStore>>;
using WorldCameras =
    engine::Query<const engine::Transform&, engine::With<quarnel_world::view::WorldCamera>, engine::Without<net::NetEntity>>;

// The listener of every line: the one world camera, or the origin with none or several.
glm::vec3 greeting_listener(const WorldCameras& cameras) {
    if (const auto one = cameras.single()) return std::get<0>(*one).translation;
    return glm::vec3(0.0f);
}

// A living unit with an NPCSounds row; players, game objects and the dead never speak here.
std::optional<ResolvedSpeaker> resolve(engine::Entity entity, const Speakers& speakers,
                                       const quarnel_formats::npc_greeting::NpcGreetingCatalog& catalog) {
    const auto found = speakers.get(entity);
    if (!found) return std::nullopt;
    const auto& [body, transform, store] = *found;
    if (body.kind != net::EntityKind::Unit) return std::nullopt;
    // A unit without an object store passes as living, since only a store can say that it is dead.
    if (store && store->fields.unit_is_dead()) return std::nullopt;
    if (!body.display) return std::nullopt;
    const auto* row = catalog.for_display(*body.display);
    if (!row) return std::nullopt;
    // The position is copied from the transform at this moment, so it holds for the line about to
    // be played and is not kept between frames.
    return ResolvedSpeaker{row->sound_kits[0], row->sound_kits[1], row->sound_kits[2], transform.translation};
}

// What the greeting systems need of the sound plug-in.
struct LineDeps {
    engine::Option<engine::Res<NpcGreetings>> greetings;
    engine::Option<engine::ResMut<kit::SoundKits>> kits;
    engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets;
    engine::Option<engine::NonSendMut<SoundOutput>> output;
    engine::Option<engine::Res<SoundConfig>> config;
    using bundle = engine::Bundle<decltype(greetings), decltype(kits), decltype(assets), decltype(output), decltype(config)>;

    // Must be true before line() is called, which dereferences the options unchecked. The
    // greetings are included because callers read the catalog right after this test.
    [[nodiscard]] bool ready() const { return greetings && kits && assets && output && config; }
    void line(engine::Entity speaker, std::uint32_t kit, std::optional<std::size_t> variation, glm::vec3 at,
              glm::vec3 listener) {
        play_line(speaker, kit, variation, at, listener, (*kits).edit(), **assets, (*output).edit(), **config);
    }
};

}  // namespace

// Pure choice of the line for one click; the caller stores next_count only if the line starts.
// With N = kGreetingsBeforeAnnoyed and two annoyed files, counts 0 to N-1 greet, N plays file 0,
// N+1 plays file 1, and N+2 greets and returns the count to 0. A speaker without an annoyed kit
// already starts over at N.
ClickLine click_line(std::uint32_t count, const ResolvedSpeaker& speaker, std::size_t annoyed_files) {
    if (count < kGreetingsBeforeAnnoyed) return {speaker.greeting, std::nullopt, count + 1};
    // Cannot wrap, as smaller counts have returned above.
    const std::size_t index = count - kGreetingsBeforeAnnoyed;
    if (speaker.annoyed != 0 && index < annoyed_files) return {speaker.annoyed, index, count + 1};
    return {speaker.greeting, std::nullopt, 0};
}

// Compares last frame's window character with this frame's. Going from none to 5 greets 5, from 5
// to none says farewell to 5, and from 5 to 7 greets 7 without a farewell for 5. The same
// character twice gives no line.
WindowChange window_change(std::optional<std::uint64_t> remembered, std::optional<std::uint64_t> open) {
    if (open && remembered != open) return {WindowLine::Greet, *open};
    if (!open && remembered) return {WindowLine::Farewell, *remembered};
    return {};
}

void play_line(engine::Entity speaker, std::uint32_t kit, std::optional<std::size_t> variation, glm::vec3 position,
               glm::vec3 listener, kit::SoundKits& kits, const quarnel_assets::WorldAssets& assets, SoundOutput& output,
               const SoundConfig& config) {
    // Zero means that the speaker has no such line, which is not an error and is not logged.
    if (kit == 0) return;
    // A character never speaks two lines at once.
    if (kit::source_playing(output, speaker)) return;
    kit::KitPlayOptions options;
    options.variation = variation;
    // The source is what source_playing and stop_source look for. Without it lines could overlap,
    // the click count would not advance and a despawn would not silence the speaker.
    options.source = speaker;
    options.voice_kind = kit::VoiceKind::Greeting;
    auto played = kit::play_kit_ext(kits, assets, output, config, listener, kit::KitRef::id(kit), position,
                                    kit::SoundCategory::Sfx, options);
    if (!played) engine::log::warn(kGreetingLog, "npc vocal (kit {}): {}", kit, played.error());
}

void load_npc_greetings(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets) {
    // There is no second attempt: without a chain or after a failed read the NpcGreetings resource
    // stays absent, and LineDeps::ready() remains false.
    if (!assets || !(*assets)->chain) return;
    auto catalog = quarnel_formats::npc_greeting::load_npc_greeting_catalog(*(*assets)->chain);
    if (!catalog) {
        engine::log::warn(kGreetingLog, "sound: NPC greetings failed to load: {}", catalog.error());
        return;
    }
    engine::log::info(kGreetingLog, "sound: {} NPC greeting rows", catalog->greetings.size());
    commands.insert_resource(NpcGreetings{std::move(*catalog)});
}

namespace {

void play_select_greetings(engine::MessageReader<NpcGreetingRequest> requests, LineDeps deps, Speakers speakers,
                           WorldCameras cameras, engine::Local<GreetSeq> seq) {
    if (!deps.ready()) {
        // Those clicks stay silent for good.
        requests.mark_all_read();
        return;
    }
    const glm::vec3 listener = greeting_listener(cameras);
    for (const NpcGreetingRequest* request : requests.read()) {
        const engine::Entity e = request->entity;
        const auto speaker = resolve(e, speakers, (*deps.greetings)->catalog);
        // Skipped before the sequence is touched, so a click on a dead unit or one without a row
        // does not reset the count of the character clicked before.
        if (!speaker) continue;
        // One sequence serves all characters. Clicking A, then B, then A again starts A from 0.
        // The change of entity is noted even if the new character is already speaking and the
        // click is otherwise ignored.
        if (seq->entity != e) *seq = GreetSeq{e, 0};
        // A click during a line neither plays nor counts.
        if (kit::source_playing((*deps.output).get(), e)) continue;
        // The number of files in the annoyed kit decides how many annoyed lines are played in a
        // row; without such a kit it is 0 and the lookup is skipped.
        const std::size_t annoyed_files = speaker->annoyed ? (*deps.kits).get().variations(speaker->annoyed) : 0;
        const ClickLine line = click_line(seq->count, *speaker, annoyed_files);
        if (line.kit == 0) continue;
        // Returns nothing, so whether the line started is read from the output afterwards.
        deps.line(e, line.kit, line.variation, speaker->position, listener);
        // A line the kit player refused is tried again with the same count at the next click.
        if (kit::source_playing((*deps.output).get(), e)) seq->count = line.next_count;
    }
}

// The character whose window is open: vendor, then gossip, then quest giver, then trainer.
std::optional<std::uint64_t> open_window_npc(const ui_merchant::MerchantOpen* merchant, const ui_gossip::GossipState* gossip,
                                             const ui_quest::QuestGiver* quest, const ui_trainer::TrainerOpen* trainer) {
    // The order matters when several windows name a character in one frame: the first match is
    // taken, so the rest cannot cause a greeting of their own.
    if (merchant && merchant->vendor) return merchant->vendor;
    if (gossip && gossip->npc) return gossip->npc;
    if (quest && quest->npc) return quest->npc;
    if (trainer && trainer->trainer) return trainer->trainer;
    return std::nullopt;
}

template <class R>
const R* res_ptr(const engine::Option<engine::Res<R>>& r) {
    // Null stands for a missing resource, which open_window_npc treats the same as a closed
    // window.
    return r ? &**r : nullptr;
}

struct OpenWindows {
    engine::Option<engine::Res<ui_merchant::MerchantOpen>> merchant;
    engine::Option<engine::Res<ui_gossip::GossipState>> gossip;
    engine::Option<engine::Res<ui_quest::QuestGiver>> quest;
    engine::Option<engine::Res<ui_trainer::TrainerOpen>> trainer;
    using bundle = engine::Bundle<decltype(merchant), decltype(gossip), decltype(quest), decltype(trainer)>;

    [[nodiscard]] std::optional<std::uint64_t> npc() const {
        return open_window_npc(res_ptr(merchant), res_ptr(gossip), res_ptr(quest), res_ptr(trainer));
    }
};

void play_window_greetings(OpenWindows windows, engine::Option<engine::Res<net::GuidIndex>> guids, LineDeps deps,
                           Speakers speakers, WorldCameras cameras, engine::Local<std::optional<std::uint64_t>> speaker) {
    const std::optional<std::uint64_t> open = windows.npc();
    // The local starts empty, so the first window seen in a run counts as newly opened.
    const WindowChange change = window_change(*speaker, open);
    // Stored before any resource check, so the comparison stays right while the sound data are missing.
    *speaker = open;
    if (change.line == WindowLine::None || !deps.ready() || !guids) return;
    // The window knows its character by guid, and for a farewell this is the remembered one. If
    // the character has left the index meanwhile, the line is dropped.
    const auto entity = (*guids)->find(change.guid);
    if (!entity) return;
    const auto resolved = resolve(*entity, speakers, (*deps.greetings)->catalog);
    if (!resolved) return;
    const std::uint32_t kit = change.line == WindowLine::Greet ? resolved->greeting : resolved->farewell;
    // If the character is still speaking, play_line returns without a sound. A farewell that meets
    // an unfinished greeting is therefore lost, not queued, as the change has already been stored.
    deps.line(*entity, kit, std::nullopt, resolved->position, greeting_listener(cameras));
}

void stop_on_despawn(engine::RemovedComponents<net::NetEntity> removed, engine::Option<engine::NonSendMut<SoundOutput>> output) {
    if (removed.is_empty()) return;
    // Read before the output is checked, so removals are consumed even when there is nothing to
    // stop and do not pile up for a later frame.
    const auto gone = removed.read();
    if (!output || (*output).get().channels.empty()) return;
    for (const engine::Entity e : gone) kit::stop_source((*output).edit(), e);
}

}  // namespace

void plugin(engine::App& app) {
    // Added only if no other plug-in has registered the message first.
    if (!app.world().has_resource<engine::Messages<NpcGreetingRequest>>()) app.add_message<NpcGreetingRequest>();
    namespace ws = quarnel_world::schedule::WorldStage;
    // Ordered after the asset set because the loader takes the archive chain from WorldAssets and
    // runs only once.
    app.add_systems(engine::Startup, engine::system<&load_npc_greetings>("sound::greeting::load_npc_greetings")
                                         .after(quarnel_assets::AssetSet));
    app.add_systems(engine::Update,
                    engine::system<&play_select_greetings>("sound::greeting::play_select_greetings").in_set(ws::Present));
    app.add_systems(engine::Update,
                    engine::system<&play_window_greetings>("sound::greeting::play_window_greetings").in_set(ws::Present));
    app.add_systems(engine::Update, engine::system<&stop_on_despawn>("sound::greeting::stop_on_despawn").in_set(ws::Present));
}

}  // namespace quarnel_app::sound::greeting
