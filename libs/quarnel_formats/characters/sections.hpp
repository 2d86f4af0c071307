// CharSections.dbc: the textures of a player character's skin, face, facial hair, hair and
// underwear per race, sex, colour and style; and the plan that composes one character's body
// texture from them, the worn equipment and a guild tabard's emblem.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/core/error.hpp"
#include "quarnel_formats/blp.hpp"
#include "quarnel_formats/dbc.hpp"

namespace quarnel_formats::chain {
class Chain;
}

namespace quarnel_formats::characters::sections {

enum SectionType : uint8_t { Skin = 0, Face = 1, FacialHair = 2, Hair = 3, Underwear = 4 };

inline constexpr size_t kRegions = 8;
inline constexpr size_t kSlots = 8;

struct Rect {
    uint32_t x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
};

// Rectangles of the 256 x 256 body texture, by region: arm upper, arm lower, hand, torso upper,
// torso lower, leg upper, leg lower, foot.
inline constexpr std::array<Rect, kRegions> kRegionRects = {
    Rect{0, 0, 128, 64},    Rect{0, 64, 128, 64},    Rect{0, 128, 128, 32},  Rect{128, 0, 128, 64},
    Rect{128, 64, 128, 32}, Rect{128, 96, 128, 64},  Rect{128, 160, 128, 64}, Rect{128, 224, 128, 32}};
inline constexpr std::array<std::string_view, kRegions> kRegionFolders = {
    "ArmUpperTexture",   "ArmLowerTexture", "HandTexture",     "TorsoUpperTexture",
    "TorsoLowerTexture", "LegUpperTexture", "LegLowerTexture", "FootTexture"};
inline constexpr Rect kUpperFace{0, 160, 128, 32};
inline constexpr Rect kLowerFace{0, 192, 128, 64};

// What a plan reads of one worn item's display row (ItemDisplayInfo): its eight region texture
// names in region order (empty = none), whether GeosetGroup0 and GeosetGroup2 are set, and Flags.
struct ItemLook {
    std::array<std::string, kRegions> region_textures;
    bool geoset_group0 = false;
    bool geoset_group2 = false;
    uint32_t flags = 0;
};
// Body slots: shirt, chest, waist, legs, feet, wrists, hands, tabard.
using Equipment = std::array<std::optional<ItemLook>, kSlots>;

struct GuildEmblem {
    int32_t emblem_style = -1;
    int32_t emblem_color = -1;
    int32_t border_style = -1;
    int32_t border_color = -1;
    int32_t background_color = -1;

    [[nodiscard]] bool is_designed() const;
    bool operator==(const GuildEmblem&) const = default;
};

enum class EmblemLayer : uint8_t { Background, Border, Emblem };
// The emblem texture of a layer; the tag is "TU" (torso upper) or "TL" (torso lower).
std::string emblem_layer_path(EmblemLayer layer, const GuildEmblem& emblem, std::string_view tag);

struct EquipBlit {
    struct Item {
        size_t slot = 0;
        std::string_view name;  // borrowed from the equipment row
    };
    struct Emblem {
        EmblemLayer layer = EmblemLayer::Background;
        GuildEmblem emblem;
    };
    std::variant<Item, Emblem> what;
    size_t region = 0;
    uint8_t layer = 0;

    // The paths to try in order: unisex then gendered for items, the one emblem file for emblems
    // (none outside the two torso regions).
    [[nodiscard]] std::vector<std::string> candidates(uint8_t sex) const;
};

// The item textures of a region: "Item\TextureComponents\<folder>\<name>_U.blp", then _F (sex 1)
// or _M. None for a region index above 7.
std::optional<std::array<std::string, 2>> equip_region_candidates(size_t region, std::string_view name, uint8_t sex);

// By region, then by layer.
std::vector<EquipBlit> equip_blits(const Equipment& equipment, const std::optional<GuildEmblem>& emblem,
                                   bool show_emblem);
// Chest, wrists or hands drawn over the lower arm (the shirt alone does not count).
bool forearm_dressed(const Equipment& equipment);

using TextureLoader = std::function<engine::Result<BlpMipChain>(std::string_view path)>;

struct CompositePlan {
    struct Layer {
        std::vector<std::string> candidates;
        Rect rect;
    };
    std::string base;
    std::vector<Layer> layers;

    // The base texture with every layer drawn whose first loadable candidate loads; only the base
    // failing is an error ("reading base skin '<path>'").
    [[nodiscard]] engine::Result<BlpMipChain> run(const TextureLoader& load) const;
};

// Draws an RGBA8 source into a rectangle of an RGBA8 destination, level by level (the rectangle
// halved per level, at least one pixel), alpha-blended, cut at the rectangle and level edges.
void blit_over(BlpMipChain& destination, const BlpMipChain& source, Rect rect);

dbc::Schema char_sections_schema();

struct CharacterLook {
    uint8_t race = 0, sex = 0, skin_color = 0, face = 0, facial_hair = 0, hair_style = 0, hair_color = 0;
};

class CharSections {
public:
    static engine::Result<CharSections> load(const chain::Chain& chain);
    // Rows of a parsed table, with the keep and flag rules of the loader.
    static CharSections from_records(const dbc::RecordSet& set);

    // None for an absent key, an empty path or a texture index above 2.
    [[nodiscard]] std::optional<std::string_view> tex(uint8_t race, uint8_t sex, uint8_t type, uint8_t variation,
                                                      uint8_t color, size_t index) const;
    [[nodiscard]] std::optional<std::string_view> skin_texture(uint8_t race, uint8_t sex, uint8_t color) const;
    [[nodiscard]] std::optional<std::string_view> skin_extra_texture(uint8_t race, uint8_t sex, uint8_t color) const;
    [[nodiscard]] std::optional<std::string_view> hair_texture(uint8_t race, uint8_t sex, uint8_t style,
                                                               uint8_t color) const;
    // The style's own texture, else hair style 1 in the same colour.
    [[nodiscard]] std::optional<std::string_view> hair_mesh_texture(uint8_t race, uint8_t sex, uint8_t style,
                                                                    uint8_t color) const;

    // None without a base skin.
    [[nodiscard]] std::optional<CompositePlan> composite_plan(const CharacterLook& look, const Equipment& equipment,
                                                              const std::optional<GuildEmblem>& emblem,
                                                              bool show_emblem) const;
    [[nodiscard]] std::optional<engine::Result<BlpMipChain>> composite_body(const chain::Chain& chain,
                                                                            const CharacterLook& look,
                                                                            const Equipment& equipment,
                                                                            const std::optional<GuildEmblem>& emblem,
                                                                            bool show_emblem) const;

    [[nodiscard]] size_t size() const { return rows_.size(); }

private:
    static uint64_t key(uint8_t race, uint8_t sex, uint8_t type, uint8_t variation, uint8_t color);
    std::unordered_map<uint64_t, std::array<std::string, 3>> rows_;
};

}  // namespace quarnel_formats::characters::sections
