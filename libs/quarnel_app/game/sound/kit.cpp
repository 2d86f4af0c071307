/*
 * Turns a sound kit, or a bare file path, into a playing channel and looks after it until it ends.
 * play_kit_ext applies the limits, chooses a file, decodes it through the cache, works out the
 * gain and claims a voice before the mixer starts the sound. The shared state is output.channels:
 * playing appends to it, pump refreshes its gains and positions and drops ended entries, the stop
 * functions remove from it, and claim_voice counts it against the budget. The systems at the end
 * load the catalog at start-up and drive the rest from Update and the exit from the world.
 */
#include "quarnel_app/game/sound/kit.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <compare>
#include <numeric>
#include <type_traits>

#include <fmt/format.h>

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/audio/decode.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/ecs/state.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/char_select/state.hpp"
#include "quarnel_app/game/sound.hpp"
#include "quarnel_app/game/sound/math.hpp"
#include "quarnel_app/game/sound/probe.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/dev_state.hpp"
#include "quarnel_world/schedule.hpp"
#include "quarnel_world/terrain/state.hpp"

namespace quarnel_app::sound::kit {

const char* category_name(SoundCategory category) {
    switch (category) {
        case SoundCategory::Sfx: return "sfx";
        case SoundCategory::Music: return "music";
        case SoundCategory::Ambience: return "ambience";
    }
    // Reached just by a value outside the enumerators; it keeps the function from returning
    // nothing.
    return "sfx";
}

// The master switch silences music and ambience as well as effects. A muted category gives a gain
// of 0 rather than a refusal, so a loop started while muted still holds a channel, and pump raises
// it once the setting is turned on.
float category_volume(const SoundConfig& config, SoundCategory category) {
    if (!config.master_sound_effects) return 0.0f;
    switch (category) {
        case SoundCategory::Sfx: return config.sound_volume;
        case SoundCategory::Music: return config.enable_music ? config.music_volume : 0.0f;
        case SoundCategory::Ambience: return config.enable_ambience ? config.ambience_volume : 0.0f;
    }
    return 0.0f;
}

std::optional<std::uint32_t> bus_cap(Bus bus) {
    // Bus 0 and numbers past the table have no cap; the caller treats nullopt as "do not count".
    if (bus == 0 || bus >= BUS_CAPS.size()) return std::nullopt;
    return BUS_CAPS[bus];
}

std::uint32_t KitRandom::next() {
    // A 32-bit xorshift step. State 0 maps to itself, so the seed must be nonzero or each draw is
    // 0; a nonzero state stays nonzero. From state 1 the result is 270369.
    std::uint32_t x = state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    state = x;
    return x;
}

// Draws without replacement, like dealing from a deck: with weights {2, 1}, three draws from a
// fresh deck give file 0 twice and file 1 once, in random order, and then the deck is refilled. A
// single file uses up neither the deck nor a random number. An empty list also yields 0, so the
// caller must check that there is a file to index.
std::size_t pick_variation(std::optional<PickState>& deck, const std::vector<std::uint32_t>& weights, KitRandom& random) {
    if (weights.size() == 1) return 0;
    if (!deck) deck = PickState{weights};
    // Summed in 64 bits: frequencies come from the table and may be large.
    auto sum = [](const std::vector<std::uint32_t>& w) { return std::accumulate(w.begin(), w.end(), std::uint64_t{0}); };
    std::uint64_t total = sum(deck->remaining);
    // The deck is used up, so it is refilled. If the total is still 0, all the weights are 0 and
    // the first file is taken, which also avoids the modulo by zero below.
    if (total == 0) {
        deck->remaining = weights;
        total = sum(deck->remaining);
        if (total == 0) return 0;
    }
    const std::uint64_t r = random.next() % total;
    std::uint64_t running = 0;
    for (std::size_t i = 0; i < deck->remaining.size(); ++i) {
        running += deck->remaining[i];
        // The strict comparison skips spent entries, so the decrement cannot wrap below 0. With
        // {2, 0, 1} left the total is 3: r of 0 or 1 picks index 0, and r of 2 picks index 2.
        if (running > r) {
            --deck->remaining[i];
            return i;
        }
    }
    return 0;
}

int volume_jitter_step(std::uint32_t draw) {
    // The high half of the 64-bit product scales the draw to 0..30 without a modulo, giving steps
    // of -15 to 15. Draw 0 gives -15, 0x80000000 gives 0 and 0xFFFFFFFF gives 15. In 32 bits the
    // product would overflow.
    return static_cast<int>((static_cast<std::uint64_t>(draw) * 31u) >> 32) - 15;
}

std::uint32_t jitter_rate_hz(std::uint32_t draw) {
    const std::uint32_t k = static_cast<std::uint32_t>((static_cast<std::uint64_t>(draw) * 31u) >> 32);
    // Integer form of 22050 Hz plus or minus 15 percent in steps of one percent: k = 0 gives
    // 18742, k = 15 gives 22050 and k = 30 gives 25357, with fractions cut off.
    return (22050u * k + 1874250u) / 100u;
}

using quarnel_formats::sound_entries::SoundKit;

namespace {
// Folds ASCII case so that spellings of one path differing in case share a cache entry. Slashes
// are left alone, so the same path written with "/" and with "\" makes two entries.
std::string kit_cache_key(std::string_view path) {
    std::string key(path);
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return key;
}
}  // namespace

// Counts the decoded frames alone, not the entry's own overhead. insert and trim both use it,
// which keeps the running byte total consistent.
std::size_t effect_bytes(const engine::audio::StaticSoundData& data) {
    return data.frames ? data.frames->size() * sizeof(engine::audio::Frame) : 0;
}

const engine::audio::StaticSoundData* EffectCache::find(const std::string& key) {
    const auto hit = index_.find(key);
    if (hit == index_.end()) return nullptr;
    // Moves the hit to the front, the most recently used end. splice relinks the node without
    // invalidating iterators, so the one stored in index_ stays right.
    entries_.splice(entries_.begin(), entries_, hit->second);
    return &hit->second->second;
}

void EffectCache::insert(std::string key, engine::audio::StaticSoundData data) {
    // An old entry under the same key has to go first: emplace would not replace its index entry,
    // and its bytes would stay in the total.
    if (const auto old = index_.find(key); old != index_.end()) {
        bytes_ -= effect_bytes(old->second->second);
        entries_.erase(old->second);
        index_.erase(old);
    }
    bytes_ += effect_bytes(data);
    // The list takes a copy of the key because the index moves from it on the next line; trim
    // needs the list's copy to find the index entry.
    entries_.emplace_front(key, std::move(data));
    index_.emplace(std::move(key), entries_.begin());
    trim();
}

void EffectCache::trim() {
    // The newest entry is about to play: only older ones are candidates. An effect whose frames
    // are shared beyond the cache's own copy is playing.
    auto it = entries_.end();
    // Walks from the least recently used end. With a budget of 100 and sizes 40, 50, 30 from
    // newest to oldest, the 30 is dropped and the walk stops at 90. Since shared entries are
    // passed over and the front one is kept, the total can stay above the budget, for instance
    // with one effect larger than all of it.
    while (bytes_ > budget_ && it != entries_.begin()) {
        --it;
        if (it == entries_.begin()) break;
        const auto& frames = it->second.frames;
        if (frames && frames.use_count() > 1) continue;
        bytes_ -= effect_bytes(it->second);
        index_.erase(it->first);
        // erase returns the entry on the older side, so the decrement at the top of the loop lands
        // on the next newer one.
        it = entries_.erase(it);
    }
}

void EffectCache::clear() {
    entries_.clear();
    index_.clear();
    bytes_ = 0;
}

std::size_t SoundKits::variations(std::uint32_t id) const {
    const SoundKit* kit = catalog.get(id);
    return kit ? kit->files.size() : 0;
}

// One deck per kit id, created on the first draw and shared by pick_stream and play_kit_ext, so
// both use up the same cards. The kit must have at least one file, as callers index with the
// result.
std::size_t SoundKits::draw(const SoundKit& kit) {
    std::vector<std::uint32_t> weights;
    weights.reserve(kit.files.size());
    for (const auto& f : kit.files) weights.push_back(f.weight);
    return pick_variation(decks[kit.id], weights, random);
}

// Gives back a path and the kit's volume without reading or decoding the file. The call still
// spends a card from the deck, so it is not a mere query.
std::optional<std::pair<std::string, float>> SoundKits::pick_stream(std::uint32_t id) {
    const SoundKit* kit = catalog.get(id);
    if (!kit || kit->files.empty()) return std::nullopt;
    return std::pair{kit->files[draw(*kit)].path, kit->volume};
}

engine::Result<engine::audio::StaticSoundData> SoundKits::sfx(const quarnel_assets::WorldAssets& assets,
                                                              std::string_view path) {
    std::string key = kit_cache_key(path);
    // Returned by value: the caller changes volume, rate and loop settings on its own copy, and
    // the cached entry keeps the decoded defaults.
    if (const auto* hit = cache.find(key)) return *hit;
    // A failure is not kept: the next play of the file reads it again.
    const auto bytes = assets.read_file_or_loose(path);
    if (!bytes) return std::unexpected(engine::Error::format("reading {}", path));
    auto decoded = engine::audio::decode_static(*bytes);
    if (!decoded) return std::unexpected(std::move(decoded.error()).with_context("decoding sfx"));
    // The copy goes in while decoded still holds the same frames, and trim runs inside insert.
    cache.insert(std::move(key), *decoded);
    return std::move(*decoded);
}

void SoundKits::evict() {
    cache.clear();
}

std::optional<std::string> kit_name(const SoundKits& kits, std::uint32_t id) {
    const SoundKit* kit = kits.catalog.get(id);
    if (!kit) return std::nullopt;
    return kit->name;
}

bool kit_looping(const SoundKits& kits, std::uint32_t id) {
    const SoundKit* kit = kits.catalog.get(id);
    return kit && (kit->flags & KIT_LOOPING) != 0;
}

namespace {
void kit_fade_out(ActiveChannel& channel) { channel.handle.stop(engine::audio::Tween{}); }

// Streams are counted though they are not in channels, so they use up the budget but cannot be
// chosen as a victim by claim_voice.
std::size_t kit_voices_in_use(const SoundOutput& output) {
    return output.channels.size() + output.zone_stream_voices + output.glue_stream_voices +
           output.narration_stream_voices;
}

// Loops, greetings, unit voices and object sounds keep their voice once they have it. Other
// one-shots, an emote voice for example, may be cut off for a louder sound.
bool kit_stealable(const ActiveChannel& c) {
    return !c.looping && c.voice_kind != VoiceKind::Greeting && c.voice_kind != VoiceKind::UnitVoice &&
           c.voice_kind != VoiceKind::ObjectSound;
}

float kit_squared_distance(glm::vec3 a, glm::vec3 b) {
    const glm::vec3 d = a - b;
    return glm::dot(d, d);
}

// Stops and removes the channels that match, keeping the order of the rest.
template <class Match>
std::size_t kit_stop_where(SoundOutput& output, Match match) {
    std::size_t stopped = 0;
    std::erase_if(output.channels, [&](ActiveChannel& c) {
        if (!match(c)) return false;
        kit_fade_out(c);
        ++stopped;
        return true;
    });
    return stopped;
}

bool kit_from(const ActiveChannel& c, engine::Entity source) { return c.source && *c.source == source; }
}  // namespace

// Makes room for one more voice, trying the cheapest way first: free budget, then channels that
// have ended since the last pump, then the quietest stealable one. Nothing is reserved, so the
// caller has to append its channel before the next claim.
bool claim_voice(SoundOutput& output, float gain) {
    if (kit_voices_in_use(output) < VOICE_BUDGET) return true;
    std::erase_if(output.channels,
                  [](const ActiveChannel& c) { return c.handle.state() == engine::audio::PlaybackState::Stopped; });
    if (kit_voices_in_use(output) < VOICE_BUDGET) return true;
    std::optional<std::size_t> victim;
    for (std::size_t i = 0; i < output.channels.size(); ++i) {
        const ActiveChannel& c = output.channels[i];
        if (!kit_stealable(c)) continue;
        // Total order, so a NaN gain is ranked and never wins by accident.
        if (!victim || std::strong_order(c.current_gain, output.channels[*victim].current_gain) < 0) victim = i;
    }
    // The newcomer must be strictly louder. With stealable gains of 0.2, 0.5 and 0.9, a request at
    // 0.3 replaces the 0.2, while one at 0.2 is denied, so equal sounds do not keep cutting each
    // other off.
    if (victim && std::strong_order(gain, output.channels[*victim].current_gain) > 0) {
        kit_fade_out(output.channels[*victim]);
        // Fills the gap with the last channel instead of shifting the rest, so list positions held
        // from before this call may be stale. The test avoids moving an element onto itself.
        if (*victim + 1 != output.channels.size()) output.channels[*victim] = std::move(output.channels.back());
        output.channels.pop_back();
        ++output.voices_stolen;
        return true;
    }
    ++output.voices_denied;
    return false;
}

// True means a channel was started, and false means a rule withheld the sound, which callers can
// treat as normal silence. An error is left for an unknown kit, a file that cannot be read or
// decoded, or a mixer failure. The limits come before the draw, so a sound they refuse spends no
// card and reads no file.
engine::Result<bool> play_kit_ext(SoundKits& kits, const quarnel_assets::WorldAssets& assets, SoundOutput& output,
                                  const SoundConfig& config, glm::vec3 listener, const KitRef& ref,
                                  std::optional<glm::vec3> at, SoundCategory category, const KitPlayOptions& options) {
    if (config.world_hold) return false;
    const SoundKit* kit = std::visit(
        [&](const auto& v) -> const SoundKit* {
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::uint32_t>)
                return kits.catalog.get(v);
            else
                return kits.catalog.by_name(v);
        },
        ref.kit);
    if (!kit) return engine::fail("unknown sound kit");
    // A cutoff of 0 means no limit. A listener exactly at the cutoff counts as out of range; pump
    // uses the same test, so a sound is not started just to be dropped on the next pump.
    if (at && kit->distance_cutoff > 0 &&
        kit_squared_distance(listener, *at) >= kit->distance_cutoff * kit->distance_cutoff)
        return false;
    if (kit->files.empty()) return false;
    if (const auto cap = bus_cap(options.bus)) {
        // Counts list entries, including sounds that have ended but have not been pumped out yet.
        const auto on_bus = std::ranges::count_if(output.channels, [&](const ActiveChannel& c) { return c.bus == options.bus; });
        if (static_cast<std::uint64_t>(on_bus) >= *cap) return false;
    }
    if (!options.allow_overlap) {
        const auto copies = std::ranges::count_if(output.channels, [&](const ActiveChannel& c) { return c.kit_id == kit->id; });
        // Copies are counted by kit id whatever their source: two creatures sharing a kit share
        // the limit. A single-instance kit allows one and other kits two; a third is dropped and
        // tallied.
        if ((kit->flags & KIT_SINGLE_INSTANCE) != 0 && copies >= 1) return false;
        if (copies >= 2) {
            ++output.copies_dropped;
            return false;
        }
    }
    std::size_t file = 0;
    if (options.variation) {
        // A fixed variation bypasses the deck, so it does not alter the order of later random
        // draws. An index past the last file plays nothing and is no error.
        if (*options.variation >= kit->files.size()) return false;
        file = *options.variation;
    } else {
        file = kits.draw(*kit);
    }
    auto sound = kits.sfx(assets, kit->files[file].path);
    if (!sound) return std::unexpected(std::move(sound.error()));

    double base = static_cast<double>(kit->volume) * options.gain;
    // The step is worth 0.01 of volume and is added before the option gain scales it: volume 0.5
    // with step -15 and gain 2 gives 0.35 * 2 = 0.7.
    if ((kit->flags & KIT_VOLUME_JITTER) != 0)
        base = (static_cast<double>(kit->volume) + volume_jitter_step(kits.random.next()) * 0.01) * options.gain;
    // Clamps to 0..1. Written as a negated comparison so that NaN also becomes 0.
    const float base_gain = !(base > 0.0) ? 0.0f : base >= 1.0 ? 1.0f : static_cast<float>(base);
    const float distance = at ? math::distance_gain(std::sqrt(kit_squared_distance(listener, *at)), kit->min_distance,
                                                    kit->distance_cutoff)
                              : 1.0f;
    // The product is what the mixer gets, while base_gain is also stored on the channel by itself,
    // so that pump can redo the sum with a new distance or volume setting.
    const float gain = distance * category_volume(config, category) * base_gain;
    engine::audio::StaticSoundData data = std::move(*sound);
    data.settings.volume_db = math::db_from_gain(gain);
    if ((kit->flags & KIT_PITCH_JITTER) != 0 && data.sample_rate != 0)
        data.settings.playback_rate = static_cast<double>(jitter_rate_hz(kits.random.next())) / data.sample_rate;
    const bool looping = (kit->flags & KIT_LOOPING) != 0 || options.force_loop;
    if (looping) data.settings.loop_region = engine::audio::LoopRegion{};

    // Claimed after decoding, so a file that cannot be read does not cost another sound its voice.
    if (!claim_voice(output, gain) || !output.mixer) return false;
    ActiveChannel channel;
    const bool wet = kit->eax_def != 0;
    if (at) {
        auto spatial = output.mixer->play_3d(std::move(data), *at, wet);
        if (!spatial) return std::unexpected(std::move(spatial.error()));
        channel.handle = spatial->sound;
        // The channel owns the spatial track, through which pump later moves the sound.
        channel.track = std::move(spatial->track);
    } else {
        auto handle = output.mixer->play_2d(std::move(data));
        if (!handle) return std::unexpected(std::move(handle.error()));
        channel.handle = *handle;
    }
    const char* mode = !at ? "2d" : wet ? "3d wet" : "3d dry";
    engine::log::debug("sound: play kit {} ({}) {} {}", kit->id, kit->name, category_name(category), mode);
    if (output.probe) output.probe->note_play(kit->id, kit->name, category_name(category), mode);
    channel.position = at;
    channel.source = options.source;
    channel.kit_id = kit->id;
    channel.min_distance = kit->min_distance;
    channel.distance_cutoff = kit->distance_cutoff;
    channel.base_gain = base_gain;
    channel.current_gain = gain;
    channel.voice_kind = options.voice_kind;
    channel.voice_state = options.voice_state;
    // Just loops track their source; a one-shot stays where it was started even if the source
    // walks on.
    channel.follows_source = options.source.has_value() && looping;
    channel.looping = looping;
    channel.category = category;
    channel.bus = options.bus;
    output.channels.push_back(std::move(channel));
    return true;
}

engine::Result<bool> play_kit(SoundKits& kits, const quarnel_assets::WorldAssets& assets, SoundOutput& output,
                              const SoundConfig& config, glm::vec3 listener, const KitRef& kit,
                              std::optional<glm::vec3> at, SoundCategory category) {
    return play_kit_ext(kits, assets, output, config, listener, kit, at, category, KitPlayOptions{});
}

// Plays a path outside the catalog, so no distance, bus or copy limit applies, but it still needs
// a voice. Success does not prove that something sounded: a world hold, a refused voice or an
// absent mixer also return without error.
engine::Result<void> play_file(SoundKits& kits, const quarnel_assets::WorldAssets& assets, SoundOutput& output,
                               const SoundConfig& config, std::string_view path, SoundCategory category) {
    if (config.world_hold) return {};
    auto sound = kits.sfx(assets, path);
    if (!sound) return std::unexpected(std::move(sound.error()));
    const float gain = category_volume(config, category);
    if (!claim_voice(output, gain) || !output.mixer) return {};
    engine::audio::StaticSoundData data = std::move(*sound);
    data.settings.volume_db = math::db_from_gain(gain);
    auto handle = output.mixer->play_2d(std::move(data));
    if (!handle) return std::unexpected(std::move(handle.error()));
    if (output.probe) output.probe->note_play(0, path, "sfx", "2d");
    ActiveChannel channel;
    channel.handle = *handle;
    channel.current_gain = gain;
    channel.category = category;
    output.channels.push_back(std::move(channel));
    return {};
}

// Refreshes the channels in one pass: ended ones go first, then followers move, and then the gain
// is worked out from the new position. The gain is rebuilt from its factors instead of adjusted,
// so volume settings and gain_scale reach sounds already playing.
void pump(SoundOutput& output, const SoundConfig& config, glm::vec3 listener, SourcePosition where,
          const void* context) {
    std::erase_if(output.channels, [&](ActiveChannel& c) {
        if (c.handle.state() == engine::audio::PlaybackState::Stopped) return true;
        if (c.follows_source && c.source && where) {
            // A source without a position now leaves the channel where it last was.
            if (const auto now = where(context, *c.source); now && (!c.position || *c.position != *now)) {
                c.position = *now;
                if (c.track) mixer::set_track_position(*c.track, *now);
            }
        }
        float gain = category_volume(config, c.category) * c.base_gain * c.gain_scale;
        if (c.position) {
            const float d2 = kit_squared_distance(listener, *c.position);
            // Out of range removes the channel for good instead of muting it; a loop has to be
            // started again when the listener comes back.
            if (c.distance_cutoff > 0 && d2 >= c.distance_cutoff * c.distance_cutoff) {
                kit_fade_out(c);
                return true;
            }
            gain *= math::distance_gain(std::sqrt(d2), c.min_distance, c.distance_cutoff);
        }
        // Sends the mixer a volume change when the value differs, so steady channels cost no
        // command.
        if (gain != c.current_gain) {
            c.current_gain = gain;
            c.handle.set_volume(math::db_from_gain(gain), engine::audio::Tween{});
        }
        return false;
    });
}

std::size_t stop_source(SoundOutput& output, engine::Entity source) {
    return kit_stop_where(output, [&](const ActiveChannel& c) { return kit_from(c, source); });
}

std::size_t stop_source_kit(SoundOutput& output, engine::Entity source, std::uint32_t kit_id) {
    return kit_stop_where(output, [&](const ActiveChannel& c) { return kit_from(c, source) && c.kit_id == kit_id; });
}

std::size_t stop_unit_voice(SoundOutput& output, engine::Entity source) {
    return kit_stop_where(output,
                          [&](const ActiveChannel& c) { return kit_from(c, source) && c.voice_kind == VoiceKind::UnitVoice; });
}

std::size_t stop_older_emote_voices(SoundOutput& output, std::size_t keep, engine::Entity source) {
    std::size_t index = 0;
    return kit_stop_where(output, [&](const ActiveChannel& c) {
        // Counts channels whether they match or not, so `keep` refers to positions as they were
        // before this call removes some.
        const std::size_t at = index++;
        return at != keep && kit_from(c, source) && c.voice_kind == VoiceKind::EmoteVoice;
    });
}

// Answers for greeting lines alone: other sounds from the same source do not count. An ended line
// counts until it is removed from the list.
bool source_playing(const SoundOutput& output, engine::Entity source) {
    return std::ranges::any_of(output.channels, [&](const ActiveChannel& c) {
        return kit_from(c, source) && c.voice_kind == VoiceKind::Greeting;
    });
}

std::optional<std::uint8_t> unit_voice_state(const SoundOutput& output, engine::Entity source) {
    for (const auto& c : output.channels)
        if (kit_from(c, source) && c.voice_kind == VoiceKind::UnitVoice) return c.voice_state;
    return std::nullopt;
}

bool source_kit_playing(const SoundOutput& output, engine::Entity source, std::uint32_t kit_id) {
    return std::ranges::any_of(output.channels,
                               [&](const ActiveChannel& c) { return kit_from(c, source) && c.kit_id == kit_id; });
}

bool object_sound_playing(const SoundOutput& output, engine::Entity source) {
    return std::ranges::any_of(output.channels, [&](const ActiveChannel& c) {
        return kit_from(c, source) && c.voice_kind == VoiceKind::ObjectSound;
    });
}

void set_source_kit_gain(SoundOutput& output, engine::Entity source, std::uint32_t kit_id, float gain) {
    // A NaN gain falls to 0 like any gain below the range.
    const float clamped = gain >= 1.0f ? 1.0f : gain > 0.0f ? gain : 0.0f;
    // Stores the scale without touching the mixer; the change is heard when pump next works out
    // the gain. It covers channels that exist now, so a copy started later is unaffected.
    for (auto& c : output.channels)
        if (kit_from(c, source) && c.kit_id == kit_id) c.gain_scale = clamped;
}

// Ends protected kinds and loops too, but not the streams, which are counted apart from this list.
std::size_t stop_all(SoundOutput& output) {
    for (auto& c : output.channels) kit_fade_out(c);
    const std::size_t n = output.channels.size();
    output.channels.clear();
    return n;
}

namespace {
// A kit given as text: an unsigned 32-bit decimal (one leading "+" allowed) is an id, else a name.
KitRef kit_ref_from_text(std::string_view text) {
    std::string_view digits = text;
    if (digits.starts_with('+')) digits.remove_prefix(1);
    std::uint32_t id = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
    // The whole text must be consumed: "12" and "+12" are id 12, while "12a", "-3", "+" and
    // 4294967296, which overflows, are names. The name keeps its leading plus.
    if (!digits.empty() && ec == std::errc{} && end == digits.data() + digits.size()) return KitRef::id(id);
    return KitRef::name(std::string(text));
}

std::string_view kit_trim(std::string_view text) {
    constexpr std::string_view space = " \t\r\n\f\v";
    const auto first = text.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}
}  // namespace

void audition(SoundKits* kits, const quarnel_assets::WorldAssets* assets, SoundOutput& output, const SoundConfig& config,
              glm::vec3 listener, std::string_view request, std::uint32_t repeat) {
    if (!kits || !assets) {
        engine::log::warn("sound debug: kit catalog not loaded");
        return;
    }
    const std::string_view text = kit_trim(request);
    // A slash of either kind marks the request as a file path; other text is taken as a kit.
    if (text.find_first_of("/\\") != std::string_view::npos) {
        auto played = play_file(*kits, *assets, output, config, text, SoundCategory::Sfx);
        if (played)
            engine::log::info("sound debug: file \"{}\" played", text);
        else
            engine::log::warn("sound debug: file \"{}\" — {}", text, played.error());
        return;
    }
    const KitRef ref = kit_ref_from_text(text);
    const std::uint32_t count = std::max<std::uint32_t>(repeat, 1);
    // A withheld play returns false, not an error, so the loop goes on and the logged count is the
    // number of attempts. An error ends it at once, and a repeat of 0 is raised to 1.
    for (std::uint32_t i = 0; i < count; ++i) {
        auto played = play_kit_ext(*kits, *assets, output, config, listener, ref, std::nullopt, SoundCategory::Sfx, {});
        if (!played) {
            engine::log::warn("sound debug: kit \"{}\" — {}", text, played.error());
            return;
        }
    }
    engine::log::info("sound debug: kit \"{}\" played x{}", text, count);
}

namespace {
void load_sound_kits(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets) {
    // Without an asset chain or a readable table the SoundKits resource is not inserted, which is
    // why the systems below take it as an Option.
    if (!assets || !(*assets)->chain) return;
    auto catalog = quarnel_formats::sound_entries::load_sound_kit_catalog(*(*assets)->chain);
    if (!catalog) {
        engine::log::warn("sound: SoundEntries failed to load — kits disabled: {}", catalog.error());
        return;
    }
    engine::log::info("sound: {} kits loaded", catalog->kits.size());
    SoundKits kits;
    kits.catalog = std::move(*catalog);
    commands.insert_resource(std::move(kits));
}

using KitSources = engine::Query<const engine::Transform&, engine::Without<engine::Camera3d>>;

// The callback pump uses to locate a source. The context must point to a KitSources query, and one
// that outlives the call. Camera entities are excluded by the query, so they yield no position.
std::optional<glm::vec3> kit_source_translation(const void* context, engine::Entity source) {
    const auto item = static_cast<const KitSources*>(context)->get(source);
    if (!item) return std::nullopt;
    return std::get<0>(*item).translation;
}

void pump_channels(engine::Option<engine::NonSendMut<SoundOutput>> output, engine::Option<engine::Res<SoundConfig>> config,
                   engine::Option<engine::Res<AudioListener>> listener, KitSources sources) {
    // Looks through the read-only access first and asks for edit() just when there are channels to
    // pump.
    if (!output || !config || (*output).get().channels.empty()) return;
    const glm::vec3 at = listener ? (*listener)->position : glm::vec3(0.0f);
    pump((*output).edit(), **config, at, &kit_source_translation, &sources);
}

void evict_kit_cache(engine::MessageReader<quarnel_world::terrain::MapChange> changes,
                     engine::Option<engine::ResMut<SoundKits>> kits) {
    // Several map changes in one frame clear the cache once. Channels and decks are left alone, so
    // playing sounds go on and the draw order is kept.
    if (changes.read().empty()) return;
    if (kits) (*kits)->evict();
}

void apply_kit_debug(engine::Option<engine::ResMut<quarnel_world::dev_state::DebugState>> debug,
                     engine::Option<engine::ResMut<SoundKits>> kits,
                     engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets,
                     engine::Option<engine::NonSendMut<SoundOutput>> output, engine::Option<engine::Res<SoundConfig>> config,
                     engine::Option<engine::Res<AudioListener>> listener) {
    if (!debug || !(*debug).get().sound.play) return;
    auto& request = (*debug).edit().sound;
    // Cleared before the checks below, so a request made without output or config is dropped
    // instead of being tried again each frame.
    request.play = false;
    if (!output || !config) return;
    audition(kits ? &(*kits).edit() : nullptr, assets ? &**assets : nullptr, (*output).edit(), **config,
             listener ? (*listener)->position : glm::vec3(0.0f), request.kit, request.repeat);
}

void stop_all_channels(engine::Option<engine::NonSendMut<SoundOutput>> output) {
    if (!output || (*output).get().channels.empty()) return;
    const std::size_t n = stop_all((*output).edit());
    engine::log::info("sound: {} kit channel(s) stopped (left world)", n);
}
}  // namespace

void plugin(engine::App& app) {
    app.add_message<quarnel_world::terrain::MapChange>();
    // Must follow AssetSet: load_sound_kits looks for WorldAssets once, at start-up, and would
    // leave kits disabled if it ran before they were there.
    app.add_systems(engine::Startup,
                    engine::system<&load_sound_kits>("sound::kit::load_sound_kits").after(quarnel_assets::AssetSet));
    app.add_systems(engine::Update, engine::system<&pump_channels>(std::string(PUMP_CHANNELS.name))
                                        .in_set(quarnel_world::schedule::WorldStage::Present));
    app.add_systems(engine::Update, engine::system<&evict_kit_cache>("sound::kit::evict_kit_cache"));
    app.add_systems(engine::Update, engine::system<&apply_kit_debug>("sound::kit::apply_kit_debug"));
    app.add_systems(engine::OnExit(char_select::ClientState::InWorld),
                    engine::system<&stop_all_channels>("sound::kit::stop_all_channels"));
}

}  // namespace quarnel_app::sound::kit
