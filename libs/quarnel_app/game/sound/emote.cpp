/*
 * Turns received emote messages into character voices. At start-up the emote catalog is loaded
 * into EmoteSounds; each frame emote_sounds drains the new messages, drops those the player should
 * not hear, picks a kit from the emote and the speaker's race and sex, and plays it through
 * play_emote_voice. Without EmoteSounds the frame system does nothing, so a failed load leaves
 * emotes silent.
 */
#include "quarnel_app/game/sound/emote.hpp"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/game/entities/world_units.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/social/social_state.hpp"
#include "quarnel_app/game/sound.hpp"
#include "quarnel_app/game/sound/kit.hpp"
#include "quarnel_app/game/spell/group_relation.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/schedule.hpp"

namespace quarnel_app::sound::emote {

namespace {

constexpr uint8_t kPlayerObject = 4;
// The one message kind that is voiced; emote_sounds skips the others.
constexpr uint8_t kTextEmote = 0;

// Whether the emote of this GUID is heard: never from an ignored character; always the player's
// own; else only from a player character in the player's party.
bool emote_heard(const engine::World& world, uint64_t guid, const net::ObjectStore& store) {
    // The ignore test comes first, so it also silences a member of the player's party. Without a
    // roster only the player's own emotes are heard.
    if (const auto* social = world.res<social::SocialState>(); social && social->is_ignored(guid)) return false;
    if (const auto* self = world.res<net::SelfGuid>(); self && self->guid == guid) return true;
    if (store.fields.object_type() != kPlayerObject) return false;
    const auto* roster = world.res<spell::group_relation::GroupRoster>();
    return roster && std::ranges::find(roster->party, guid) != roster->party.end();
}

// The race and sex the voice speaks with: a morphed character's humanoid creature display first,
// else the unit's own fields.
std::optional<std::pair<uint32_t, uint32_t>> emote_voice_of(const engine::World& world, const net::ObjectStore& store) {
    const auto& f = store.fields;
    // A display id above the signed 32-bit maximum, such as 0xFFFFFFFF, is not looked up. It falls
    // through to the unit's own fields, as does a display for which the creature table gives no
    // race and sex.
    if (const auto display = f.unit_displayid();
        display && *display <= uint32_t(std::numeric_limits<int32_t>::max())) {
        if (const auto* creatures = world.res<entities::Creatures>())
            if (const auto race_sex = creatures->display_race_sex(*display)) return std::pair{uint32_t(race_sex->first), uint32_t(race_sex->second)};
    }
    // Both fields are needed to choose a voice; with either one absent the emote stays silent.
    const auto race = f.unit_race();
    const auto sex = f.unit_gender();
    if (!race || !sex) return std::nullopt;
    return std::pair{uint32_t(*race), uint32_t(*sex)};
}

}  // namespace

void load_emote_sounds(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets) {
    if (!assets || !(*assets)->chain) return;
    auto catalog = quarnel_formats::emotes::load_emote_sound_catalog(*(*assets)->chain);
    if (!catalog) {
        // The resource is left out on failure, and this start-up system does not try again.
        engine::log::warn("sound: emote catalog failed to load: {}", catalog.error());
        return;
    }
    engine::log::info("sound: {} emote commands", catalog->text_ids.size());
    commands.insert_resource(EmoteSounds{std::move(*catalog)});
}

engine::Result<bool> play_emote_voice(kit::SoundKits& kits, const quarnel_assets::WorldAssets& assets, SoundOutput& output,
                                      const SoundConfig& config, glm::vec3 listener, uint32_t kit_id, engine::Entity emoter,
                                      glm::vec3 position) {
    kit::KitPlayOptions options;
    options.source = emoter;
    options.voice_kind = kit::VoiceKind::EmoteVoice;
    // The result has three outcomes: an error, false when no voice started, and true. Only true
    // cuts off the emoter's earlier voice, so a failed attempt lets it finish.
    auto played = kit::play_kit_ext(kits, assets, output, config, listener, kit::KitRef::id(kit_id), position,
                                    kit::SoundCategory::Sfx, options);
    // The new voice is the last channel: every other emote voice of the emoter gives way to it.
    if (played && *played) kit::stop_older_emote_voices(output, output.channels.size() - 1, emoter);
    return played;
}

void emote_sounds(engine::World& world, engine::Local<engine::MessageCursor> cursor) {
    const auto* messages = world.res<engine::Messages<net::EmoteMessage>>();
    const auto* emotes = world.res<EmoteSounds>();
    const auto* assets = world.res<quarnel_assets::WorldAssets>();
    // This return comes before any message is read, so the cursor stays where it is while a
    // resource is absent.
    if (!messages || !emotes || !assets || !world.has_resource<kit::SoundKits>()) return;
    std::vector<net::EmoteMessage> arrived;
    while (const auto* m = messages->next(*cursor)) arrived.push_back(*m);
    // The settings are checked after the messages are drained. Emotes that arrive while the sounds
    // are switched off are thus consumed, and do not all play at once when the option is turned
    // on.
    const auto* config = world.res<SoundConfig>();
    if (arrived.empty() || !config || !config->emote_sounds) return;
    auto* output = world.non_send_mut<SoundOutput>();
    if (!output) return;
    // The pointer is dereferenced without a test because the presence of SoundKits was checked at
    // the top.
    auto& kits = *world.res_mut<kit::SoundKits>();
    const auto* listener = world.res<AudioListener>();
    const glm::vec3 heard_at = listener ? listener->position : glm::vec3(0.0f);
    const entities::world_units::AttachPoints points{world};
    for (const auto& m : arrived) {
        // A message without an entity has no position or unit fields to work from.
        if (m.kind != kTextEmote || !m.entity) continue;
        const auto* store = world.get<net::ObjectStore>(*m.entity);
        const auto* transform = world.get<engine::Transform>(*m.entity);
        if (!store || !transform || !emote_heard(world, m.emote.guid, *store)) continue;
        const auto race_sex = emote_voice_of(world, *store);
        if (!race_sex) continue;
        const auto kit_id = emotes->catalog.voice(m.emote.emote, race_sex->first, race_sex->second);
        // Kit 0 counts as no voice, just like an absent entry.
        if (!kit_id || *kit_id == 0) continue;
        const glm::vec3 at = points.point(*m.entity, EMOTE_VOICE_ATTACHMENT, transform->translation);
        auto played = play_emote_voice(kits, *assets, *output, *config, heard_at, *kit_id, *m.entity, at);
        // A failure ends only this emote; the loop goes on with the next message.
        if (!played) engine::log::warn("emote sound (kit {}): {}", *kit_id, played.error());
    }
}

void plugin(engine::App& app) {
    // Another plugin may have registered the message already; it is added only when absent.
    if (!app.world().has_resource<engine::Messages<net::EmoteMessage>>()) app.add_message<net::EmoteMessage>();
    // The loader reads WorldAssets once and gives up without it, so it has to run after the assets
    // are set up.
    app.add_systems(engine::Startup, engine::system<&load_emote_sounds>("sound::emote::load_emote_sounds")
                                         .after(quarnel_assets::AssetSet));
    app.add_systems(engine::Update, engine::system<&emote_sounds>("sound::emote::emote_sounds")
                                        .in_set(quarnel_world::schedule::WorldStage::Present));
}

}  // namespace quarnel_app::sound::emote
