/*
 * Turns game paths into decoded pixels, GPU image handles and model materials, and remembers the
 * results. A path is first put into one spelling, then looked for in the patch chain and, for
 * sprites and raw file reads, in an optional folder of loose addon files; world textures and
 * cursors come from the chain alone. The free functions do the lookup and decoding without keeping
 * anything, while the WorldAssets methods add the caches and hand images to the caller's store.
 * Sprite-like caches also record failures, so changing the loose folder has to clear those records
 * before new files can show up.
 */
#include "quarnel_assets/world_assets.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/core/log.hpp"
#include "quarnel_assets/blp.hpp"
#include "quarnel_assets/gpu_blp.hpp"
#include "quarnel_assets/world_assets/any_case.hpp"
#include "quarnel_assets/world_assets/images.hpp"
#include "quarnel_bytes/ascii_case.hpp"
#include "quarnel_formats/blp.hpp"
#include "quarnel_formats/chain.hpp"
#include "quarnel_formats/tga.hpp"

namespace quarnel_assets::world_assets {

namespace fs = std::filesystem;

namespace {

// Spelled as normalize_path writes paths, lower-case with backslashes; the part after it is what
// gets looked up below the loose folder.
constexpr std::string_view kAddonPrefix = "interface\\addons\\";
const engine::log::Target kTarget{"quarnel_assets::world_assets"};

// The running seed feeds into each step, so the order of the mixed values matters: repeat flags
// (1, 0) and (0, 1) are not folded in alike.
void mix(size_t& seed, size_t v) { seed ^= v + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2); }

// Whether `p` lies inside `root`, both already resolved (component by component).
bool within(const fs::path& root, const fs::path& p) {
    auto r = root.begin(), q = p.begin();
    for (; r != root.end(); ++r, ++q) {
        if (r->empty()) continue;  // a trailing separator of the root
        if (q == p.end() || *r != *q) return false;
    }
    return true;
}

std::optional<std::vector<uint8_t>> read_whole(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    // The extra parentheses around the first iterator stop the line from being parsed as a
    // function declaration. An empty file gives an empty vector, which is still a result and not a
    // miss.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

std::optional<DecodedImage> decode_by_content(std::span<const uint8_t> bytes) {
    // The content decides, not the name: addons ship TGA files under .blp names and the other way round.
    const bool blp = bytes.size() > 3 && bytes[0] == 'B' && bytes[1] == 'L' && bytes[2] == 'P' && bytes[3] == '2';
    // TGA has no signature at its start to test for, so whatever lacks the four BLP2 bytes goes to
    // the TGA decoder, and its refusal is what reports unknown content.
    auto img = blp ? quarnel_formats::blp_to_rgba(bytes) : quarnel_formats::tga::tga_to_rgba(bytes);
    if (!img) return std::nullopt;
    return DecodedImage{img->width, img->height, std::move(img->pixels)};
}

// A missing chain counts as a miss, so callers can go on to the loose folder without testing the
// pointer themselves.
std::optional<std::vector<uint8_t>> read_chain(const quarnel_formats::chain::Chain* chain, std::string_view path) {
    if (!chain) return std::nullopt;
    auto bytes = chain->read(path);
    if (!bytes) return std::nullopt;
    return std::move(*bytes);
}

}  // namespace

size_t TextureKeyHash::operator()(const TextureKey& k) const {
    size_t h = std::hash<std::string>{}(k.path);
    mix(h, k.repeat_u);
    mix(h, k.repeat_v);
    return h;
}

// Builds the cache key from rounded values, so nearly equal requests meet in one material. A
// cutoff of 0.5 gives 127.5 and is stored as 128; a far distance of 100.4 is stored as 100. An
// absent cutoff stands for 224/255 and is stored as 224.
MaterialKey MaterialKey::make(std::optional<std::string> path, uint8_t blend, bool two_sided,
                              std::optional<float> alpha_cutoff, std::optional<float> clutter_far, bool wmo,
                              bool fade_twin, bool repeat_u, bool repeat_v) {
    const float cutoff = alpha_cutoff.value_or(224.0f / 255.0f);
    // Saturating conversions: NaN becomes 0, out-of-range values the nearest bound.
    auto quant = [](float v, float max) { return std::isnan(v) ? 0.0f : std::clamp(std::round(v), 0.0f, max); };
    // The cutoff enters the key for blend 1 only; with another blend it is stored as 0, so
    // requests differing just in cutoff share a key.
    const uint8_t cutoff_q = blend == 1 ? uint8_t(quant(cutoff * 255.0f, 255.0f)) : 0;
    const uint16_t fade_q = clutter_far ? uint16_t(quant(*clutter_far, 65535.0f)) : 0;
    // Without a texture there is nothing to repeat, so both repeat flags are dropped and requests
    // that differ only in them share one key.
    if (!path) return {Untextured{blend, two_sided, cutoff_q, fade_q, wmo, fade_twin}};
    Textured t;
    t.path = std::move(*path);
    t.blend = blend;
    t.two_sided = two_sided;
    t.cutoff = cutoff_q;
    t.fade = fade_q;
    t.wmo = wmo;
    t.fade_twin = fade_twin;
    t.repeat_u = repeat_u;
    t.repeat_v = repeat_v;
    return {std::move(t)};
}

size_t MaterialKeyHash::operator()(const MaterialKey& k) const {
    // Seeding with the variant's index gives a textured and an untextured key with the same
    // settings different starting points.
    size_t h = k.key.index();
    if (const auto* t = std::get_if<MaterialKey::Textured>(&k.key)) {
        mix(h, std::hash<std::string>{}(t->path));
        for (size_t v : {size_t(t->blend), size_t(t->two_sided), size_t(t->cutoff), size_t(t->fade), size_t(t->wmo),
                         size_t(t->fade_twin), size_t(t->repeat_u), size_t(t->repeat_v)})
            mix(h, v);
    } else {
        const auto& u = std::get<MaterialKey::Untextured>(k.key);
        for (size_t v : {size_t(u.blend), size_t(u.two_sided), size_t(u.cutoff), size_t(u.fade), size_t(u.wmo), size_t(u.fade_twin)})
            mix(h, v);
    }
    return h;
}

// Gives one spelling to paths that name the same file: "Interface/Icons/A.BLP" becomes
// "interface\icons\a.blp". Only ASCII letters are folded, other bytes pass unchanged, and doubled
// separators are kept.
std::string normalize_path(std::string_view path) {
    std::string out(path);
    for (char& c : out) {
        if (c == '/') c = '\\';
        else if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return out;
}

// Finds an addon path below `root`, or gives none. It expects backslash separators, as
// normalize_path produces: "interface\addons\foo\bar.tga" is split into "foo" and "bar.tga". The
// name checks come before the disk is touched, and the link check comes last because it needs an
// existing file.
std::optional<fs::path> loose_addon_file(const fs::path& root, std::string_view p) {
    if (!quarnel_bytes::ascii_starts_with_ci(p, kAddonPrefix)) return std::nullopt;
    std::string_view rest = p.substr(kAddonPrefix.size());
    std::vector<std::string_view> pieces;
    for (;;) {
        const auto at = rest.find('\\');
        // On the last piece `at` is npos and substr takes all that remains. A doubled or trailing
        // separator yields an empty piece, which ends the search with no file.
        const std::string_view piece = rest.substr(0, at);
        // A name that begins with a dot (and so "." and "..") is never looked for.
        if (piece.empty() || piece.front() == '.') return std::nullopt;
        const fs::path name(piece);
        // One plain name: no root, no drive, no further separators ('/' was turned into '\').
        if (name.has_root_path() || name.has_parent_path() || piece.find('\0') != std::string_view::npos)
            return std::nullopt;
        pieces.push_back(piece);
        if (at == std::string_view::npos) break;
        rest.remove_prefix(at + 1);
    }
    const auto found = find_ignoring_case(root, pieces);
    // The overloads taking an error code report an unreadable entry as a miss, where the plain
    // ones would throw.
    std::error_code ec;
    if (!found || !fs::is_regular_file(*found, ec)) return std::nullopt;
    // Addon folders come from outside (an unpacked addon archive may carry symbolic links) and
    // their scripts name the paths read here, so the pieces alone do not keep a read inside the
    // folder: a link may point anywhere. The file must resolve inside the resolved root.
    const fs::path real = fs::canonical(*found, ec);
    if (ec) return std::nullopt;
    // The root is resolved as well, since it may itself be reached through a link; comparing a
    // resolved file with an unresolved root would then refuse files that do lie inside.
    const fs::path real_root = fs::canonical(root, ec);
    if (ec || !within(real_root, real)) return std::nullopt;
    return found;
}

// The chain wins over a loose file of the same name. It receives the path as given, while the
// loose lookup needs the normalised form.
std::optional<std::vector<uint8_t>> read_chain_or_loose(const quarnel_formats::chain::Chain* chain,
                                                        const std::optional<fs::path>& root, std::string_view path) {
    if (auto bytes = read_chain(chain, path)) return bytes;
    if (!root) return std::nullopt;
    auto file = loose_addon_file(*root, normalize_path(path));
    if (!file) return std::nullopt;
    return read_whole(*file);
}

// Drops an extension of three characters, whatever it is, so "icon.blp", "icon.tga" and "icon" all
// give "icon", whereas "icon.jpeg" stays whole. The size test keeps the index from wrapping below
// zero on short paths.
std::string sprite_key(std::string_view path) {
    std::string key = normalize_path(path);
    if (key.size() > 3 && key[key.size() - 4] == '.') key.resize(key.size() - 4);
    return key;
}

// Both formats are tried whatever the caller asked for. Only a request ending in .tga puts that
// one first; "icon" and "icon.blp" both start with "icon.blp".
std::array<std::string, 2> sprite_candidates(std::string_view path) {
    const std::string key = sprite_key(path);
    if (normalize_path(path).ends_with(".tga")) return {key + ".tga", key + ".blp"};
    return {key + ".blp", key + ".tga"};
}

// Tries each candidate in the chain and then in the loose folder before moving to the next, so for
// "icon.blp" a loose icon.blp beats an icon.tga in the chain. A file that is found but does not
// decode does not end the search.
std::optional<DecodedImage> decode_sprite(const quarnel_formats::chain::Chain* chain,
                                          const std::optional<fs::path>& root, std::string_view path) {
    const auto candidates = sprite_candidates(path);
    for (const auto& c : candidates) {
        if (auto bytes = read_chain(chain, c))
            if (auto img = decode_by_content(*bytes)) return img;
        if (root)
            if (auto file = loose_addon_file(*root, c))
                if (auto bytes = read_whole(*file))
                    if (auto img = decode_by_content(*bytes)) return img;
    }
    // Reached only after every candidate failed. Looking the names up a second time tells a file
    // that exists but is refused from one that is nowhere, and the log words the two cases
    // differently.
    std::vector<std::string> resolving;
    for (const auto& c : candidates)
        if (read_chain(chain, c) || (root && loose_addon_file(*root, c))) resolving.push_back(c);
    if (!resolving.empty()) {
        std::string list;
        for (const auto& r : resolving) list += (list.empty() ? "" : ", ") + r;
        engine::log::warn(kTarget, "texture miss: '{}' RESOLVES but will not decode ({}) \u2014 the file is there and the "
                          "decoder refused it",
                          path, list);
    } else {
        engine::log::warn(kTarget, "texture miss: '{}' does not resolve in the patch chain{} (tried {}, {})", path,
                          root ? " or the AddOns folder" : "", candidates[0], candidates[1]);
    }
    return std::nullopt;
}

// Decodes the whole image just to learn its size and keeps nothing, so a repeated call pays the
// full cost again, and a miss logs its warning again.
std::optional<std::pair<uint32_t, uint32_t>> sprite_dimensions(const quarnel_formats::chain::Chain* chain,
                                                               const std::optional<fs::path>& root,
                                                               std::string_view path) {
    auto img = decode_sprite(chain, root, path);
    if (!img) return std::nullopt;
    return std::pair{img->width, img->height};
}

}  // namespace quarnel_assets::world_assets

namespace quarnel_assets {

using namespace world_assets;

std::optional<std::vector<uint8_t>> WorldAssets::read_file_or_loose(std::string_view path) const {
    return read_chain_or_loose(chain.get(), loose_addon_root, path);
}

// An unchanged root returns early and leaves the recorded failures alone. On a real change,
// sprites missed under the old root must be looked for again, while entries that hold a handle
// stay, so images already in use are not loaded twice.
void WorldAssets::set_loose_addon_root(std::optional<std::filesystem::path> root) {
    if (!loose_addon_root && !root) return;
    if (loose_addon_root && root && *loose_addon_root == *root) return;
    loose_addon_root = std::move(root);
    // In these caches an entry with an empty value is a remembered miss.
    auto drop_failures = [](auto& cache) { std::erase_if(cache, [](const auto& kv) { return !kv.second; }); };
    drop_failures(sprites);
    drop_failures(portraits);
    drop_failures(masks);
    drop_failures(wrapped_sprites);
}

// Loads a world texture once per path and repeat pair, because the repeat modes are built into the
// image. A failure is not recorded, so a missing texture is looked for again on each call.
std::optional<WorldAssets::Handle> WorldAssets::texture(std::string_view path, bool repeat_u, bool repeat_v,
                                                        Images& images) {
    TextureKey key{normalize_path(path), repeat_u, repeat_v};
    if (auto hit = textures.fetch(key)) return hit;
    if (!chain) return std::nullopt;
    auto mips = quarnel_formats::read_texture_native_chain(*chain, key.path);
    if (!mips || mips->levels.empty()) return std::nullopt;
    // The block-compression decision (made once the device exists) keeps DXT blocks as they are.
    engine::Image img = blp::world_art_image(gpu_blp::for_upload(std::move(*mips)), key.repeat_u, key.repeat_v);
    // The label must be copied here, before the key is moved into the cache below.
    img.desc.label = key.path;
    auto handle = images.add(std::move(img));
    textures.insert(std::move(key), handle);
    return handle;
}

// Gives one shared material per key. Since the key is rounded but the material takes the exact
// cutoff and far distance, the first request to create an entry settles those values for later
// ones with the same key.
world_assets::ModelMaterialHandle WorldAssets::model_material(std::optional<std::string_view> texture_path, uint8_t blend,
                                                              bool two_sided, std::optional<float> alpha_cutoff,
                                                              std::optional<float> clutter_far, bool wmo, bool fade_twin,
                                                              bool repeat_u, bool repeat_v, Images& images,
                                                              world_assets::ModelMaterials& store) {
    std::optional<Handle> tex;
    if (texture_path) tex = texture(*texture_path, repeat_u, repeat_v, images);
    const float cutoff = alpha_cutoff.value_or(224.0f / 255.0f);
    // The key depends on whether the texture loaded, not on whether one was asked for. Requests
    // whose textures are missing thus share an untextured material, and one made after the texture
    // becomes readable gets a textured key of its own.
    auto key = MaterialKey::make(tex ? std::optional(normalize_path(*texture_path)) : std::nullopt, blend, two_sided,
                                 alpha_cutoff, clutter_far, wmo, fade_twin, repeat_u, repeat_v);
    if (auto hit = materials.fetch(key)) return *hit;
    world_assets::ModelMaterial m;
    if (tex) {
        m.base.base_color_texture = *tex;
        // Blend 0 is opaque, 2 to 4 are blended, and 1 as well as anything above 4 is
        // alpha-tested.
        if (blend == 0) {
            m.base.alpha = engine::AlphaMode::Opaque;
        } else if (blend >= 2 && blend <= 4) {
            m.base.alpha = engine::AlphaMode::Blend;
        } else {
            m.base.alpha = engine::AlphaMode::Mask;
            m.base.cutoff = cutoff;  // the unquantised value
        }
        m.base.double_sided = two_sided;
        m.base.cull_back = !two_sided;
    } else {
        // The untextured fallback is opaque and culls back faces even when `two_sided` was
        // requested.
        m.base.alpha = engine::AlphaMode::Opaque;
        m.base.double_sided = false;
        m.base.cull_back = true;
    }
    auto& e = m.ext;
    // A far distance of 100 gives (75, 100, 0, 1); the last component is 1 only when a distance
    // was given, which tells this apart from the all-zero vector for no fade.
    e.clutter_fade = clutter_far ? glm::vec4(0.75f * *clutter_far, *clutter_far, 0.0f, 1.0f) : glm::vec4(0.0f);
    e.model_flags = glm::vec4(wmo ? 1.0f : 0.0f, fade_twin ? 1.0f : 0.0f, 0.0f, 0.0f);
    e.sun_scale = glm::vec4(1.0f, 0.0f, 0.0f, 0.0f);
    e.tint = glm::vec4(1.0f);
    e.sidn = glm::vec4(0.0f);
    e.anim_slots = glm::vec4(0.0f);
    auto handle = store.add(std::move(m));
    materials.insert(std::move(key), handle);
    return handle;
}

std::optional<DecodedImage> WorldAssets::decode_rgba(std::string_view path) const {
    return decode_sprite(chain.get(), loose_addon_root, path);
}

namespace {

// A generator or resampler that gives pixels of the wrong size gets one transparent texel instead.
engine::Image or_blank(engine::Result<engine::Image> made) {
    if (made) return std::move(*made);
    // Four zero bytes are exactly one RGBA texel, so the size matches and the result is
    // dereferenced without a test.
    return std::move(*images::sprite_image(1, 1, std::vector<uint8_t>(4, 0)));
}

// Shared path of the sprite-like lookups: cache, then decode, then `make`, which turns pixels into
// an image. The key only identifies the entry; decoding uses the caller's full path, whose
// extension decides which format is tried first.
template <class Cache, class Key, class Make>
std::optional<WorldAssets::Handle> cached_image(const WorldAssets& wa, Cache& cache, const Key& key, std::string_view path,
                                                Images& images, Make&& make) {
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    std::optional<WorldAssets::Handle> value;
    if (auto img = wa.decode_rgba(path))
        if (auto made = make(std::move(*img))) value = images.add(std::move(*made));  // a refused image stays absent
    // Stored even when empty, so a missing file is neither read nor warned about again until its
    // entry is dropped.
    cache.emplace(key, value);
    return value;
}

}  // namespace

// The key has no extension, so "icon.blp" and "icon.tga" share one entry, and whichever is asked
// for first decides which file is shown for both.
std::optional<WorldAssets::Handle> WorldAssets::sprite_texture(std::string_view path, Images& images) {
    return cached_image(*this, sprites, sprite_key(path), path, images,
                        [](DecodedImage d) { return images::sprite_image(d.width, d.height, std::move(d.pixels)); });
}

// The wrap flags belong to the key because they are built into the image; the same picture with
// other flags needs its own handle.
std::optional<WorldAssets::Handle> WorldAssets::sprite_texture_wrapped(std::string_view path, bool u, bool v,
                                                                       Images& images) {
    return cached_image(*this, wrapped_sprites, std::tuple{sprite_key(path), u, v}, path, images, [&](DecodedImage d) {
        return images::sprite_image_wrapped(d.width, d.height, std::move(d.pixels), u, v);
    });
}

// Masks have a cache of their own because the same path may also be wanted as a plain sprite, and
// the two are converted differently.
std::optional<WorldAssets::Handle> WorldAssets::mask_texture(std::string_view path, Images& images) {
    return cached_image(*this, masks, sprite_key(path), path, images,
                        [](DecodedImage d) { return images::mask_image(d.width, d.height, std::move(d.pixels)); });
}

std::optional<WorldAssets::Handle> WorldAssets::portrait_texture(std::string_view path, Images& images) {
    return cached_image(*this, portraits, sprite_key(path), path, images,
                        [](DecodedImage d) { return images::portrait_image(d.width, d.height, std::move(d.pixels)); });
}

std::optional<WorldAssets::Handle> WorldAssets::emblem_mask_texture(std::string_view path, Images& images) {
    // The prefix keeps the whitened picture apart from the plain sprite of the same path, as both
    // live in `sprites`. Being there, its recorded misses are also cleared when the loose folder
    // changes.
    return cached_image(*this, sprites, "emblem-mask:" + sprite_key(path), path, images, [](DecodedImage d) {
        images::whiten(d.pixels);
        return images::sprite_image(d.width, d.height, std::move(d.pixels));
    });
}

// Nothing is cached here: each successful call adds another image, so the caller should keep the
// handle. The path keeps its extension, and no other format or folder is tried.
std::optional<WorldAssets::Handle> WorldAssets::decode_cursor(std::string_view path, Images& images) const {
    if (!chain) return std::nullopt;
    auto img = quarnel_formats::read_texture_rgba(*chain, normalize_path(path));
    if (!img) return std::nullopt;
    auto cursor = images::cursor_image(img->width, img->height, std::move(img->pixels));
    if (!cursor) return std::nullopt;
    return images.add(std::move(*cursor));
}

// `pixels` runs only on the first request for a name; later calls return the stored handle without
// looking at it, so a name must stand for one picture. A picture of the wrong size is stored as
// the blank texel.
WorldAssets::Handle WorldAssets::generated_sprite(const std::string& name, const std::function<DecodedImage()>& pixels,
                                                  Images& images) {
    if (auto it = generated_sprites.find(name); it != generated_sprites.end()) return it->second;
    DecodedImage d = pixels();
    auto handle = images.add(or_blank(images::sprite_image(d.width, d.height, std::move(d.pixels))));
    generated_sprites.emplace(name, handle);
    return handle;
}

// Works in two stages: the decoded source is kept per path and the finished image per path and
// size. Asking for 64x64 and then 32x32 decodes the file once and resamples it twice. The path is
// used exactly as given, so two spellings of one file are decoded and stored separately.
std::optional<WorldAssets::Handle> WorldAssets::resampled_sprite(const std::string& path, uint32_t width,
                                                                 uint32_t height, const Resampler& resample,
                                                                 Images& images) {
    const auto key = std::tuple{path, width, height};
    if (auto it = resampled_sprites.find(key); it != resampled_sprites.end()) return it->second;
    auto src = resample_sources.find(path);
    // A failed decode is stored too, as an empty source, so other sizes of the same path fail
    // without reading the file again.
    if (src == resample_sources.end()) src = resample_sources.emplace(path, decode_rgba(path)).first;
    if (!src->second) {
        resampled_sprites.emplace(key, std::nullopt);
        return std::nullopt;
    }
    const auto& s = *src->second;
    auto handle = images.add(or_blank(images::sprite_image(width, height, resample(s.pixels, s.width, s.height, width, height))));
    resampled_sprites.emplace(key, handle);
    return handle;
}

}  // namespace quarnel_assets
