/*
 * Holds the rules behind the name labels as functions without shared state: who wants a label,
 * which paint and text it gets, how large it is and what its material looks like. The driver fills
 * small fact structs from the world and passes them in, so a rule can be changed here without
 * touching the entity handling. Paints are plain indices into the tables below, with the flash
 * paint as a special value beside them.
 */
#include "quarnel_app/game/nameplates/labels.hpp"

#include <array>

#include "quarnel_app/session/cvars/store.hpp"

namespace quarnel_app::nameplates {

namespace {

// Indexed by the paint's value, as is the colour table, so both must keep the order of
// RingVariant.
constexpr std::array<std::string_view, kRingVariants> kVariantNames{"Hostile", "Unfriendly", "Neutral", "Friendly",
                                                                   "Player",  "Dead",       "Party",   "PartyPvp"};
constexpr std::array<glm::vec4, kRingVariants> kVariantColours{
    glm::vec4{1.0f, 0.0f, 0.0f, 1.0f},     glm::vec4{1.0f, 0.502f, 0.0f, 1.0f},   glm::vec4{1.0f, 1.0f, 0.0f, 1.0f},
    glm::vec4{0.0f, 1.0f, 0.0f, 1.0f},     glm::vec4{0.376f, 0.376f, 1.0f, 1.0f}, glm::vec4{0.498f, 0.498f, 0.498f, 1.0f},
    glm::vec4{0.667f, 0.667f, 1.0f, 1.0f}, glm::vec4{0.667f, 1.0f, 0.667f, 1.0f},
};

struct NameTag {
    uint32_t bit;
    std::string_view text;
};
// The order here is the order on the label: away and game master together read "<AFK><GM>" before
// the name.
constexpr std::array<NameTag, 3> kNameTags{{{kTagAway, "<AFK>"}, {kTagBusy, "<DND>"}, {kTagGameMaster, "<GM>"}}};

// Drawn this far nearer than its depth, so a label is not hidden inside the head it stands on.
constexpr float kLabelDepthBias = 40000.0f;

}  // namespace

std::string paint_debug(NamePaint paint) {
    if (paint.is_flash()) return "Flash";
    if (paint.value < kRingVariants) return "Variant(" + std::string(kVariantNames[paint.value]) + ")";
    return "Variant(" + std::to_string(paint.value) + ")";
}

// The flash paint has no row of its own and starts out in the Hostile red; the driver then
// overwrites its material with the pulse colour. An index out of range gets the same red.
glm::vec4 paint_colour(NamePaint paint) {
    if (paint.is_flash() || paint.value >= kRingVariants) return kVariantColours[0];
    return kVariantColours[paint.value];
}

std::vector<NamePaint> all_paints() {
    std::vector<NamePaint> paints;
    for (uint8_t v = 0; v < kRingVariants; ++v) paints.push_back(NamePaint{v});
    paints.push_back(NamePaint::flash());
    return paints;
}

// Returns whether the change belonged to the name labels; the keys are compared in lower case, and
// other settings leave the config untouched.
bool apply_name_setting(NameConfig& config, const cvars::CvarChanged& change) {
    const std::string key = change.key();
    bool* field = nullptr;
    if (key == "unitnameplayer") {
        field = &config.player;
    } else if (key == "unitnamenpc") {
        field = &config.npc;
    } else if (key == "unitnameown") {
        field = &config.own;
    } else if (key == "unitnameplayerguild") {
        field = &config.guild;
    }
    if (!field) return false;
    *field = change.flag();
    return true;
}

std::string flag_prefix(uint32_t flags) {
    std::string out;
    for (const NameTag& tag : kNameTags)
        if (flags & tag.bit) out += tag.text;
    return out;
}

// Up to a height of 4 the scale is a flat 0.2; above that it grows with the height, so 8 gives 8 *
// 0.25 * 1.5 * 0.2 = 0.6.
float label_scale(float h) { return h <= 4.0f ? 0.2f : h * 0.25f * 1.5f * 0.2f; }

// The top 16 bits decide where the entry sits. For 0xF1300004D2000001 they are 0xF130, so the
// entry is the 24 bits above the lowest 24: 0x0004D2, or 1234. Other prefixes have no entry.
std::optional<uint32_t> creature_entry_of(uint64_t guid) {
    const uint64_t high = guid >> 48;
    if (high == 0xF110 || high == 0xF120 || high == 0xF130) return uint32_t((guid >> 24) & 0xFFFFFFu);
    if (high == 0x1FC0) return uint32_t(guid & 0xFFFFFFFFu);
    return std::nullopt;
}

// Selecting a unit overrides its setting, and a dead unit is labelled only while selected. The own
// label disappears at camera distance 0.
bool wants_label(const LabelWish& wish, const NameConfig& config) {
    switch (wish.kind) {
        case LabelKind::Own: return config.own && (!wish.camera_distance || *wish.camera_distance > 0.0f);
        case LabelKind::Player: return wish.selected || config.player;
        case LabelKind::Unit: return wish.selected || (wish.alive && config.npc);
        case LabelKind::Other: return wish.selected;
    }
    return false;
}

// The first match wins, with the flash above everything. Death greys units but not players; for
// players a rung of 0 or 1 beats both the PvP flag and the group. At rung 4, a flagged group
// member gets PartyPvp and a flagged stranger the Friendly paint.
NamePaint paint_of(const PaintFacts& facts) {
    if (facts.flashing) return NamePaint::flash();
    if (!facts.player) {
        if (facts.dead) return NamePaint::variant(RingVariant::Dead);
        if (facts.rung <= 1) return NamePaint::variant(RingVariant::Hostile);
        if (facts.rung == 2) return NamePaint::variant(RingVariant::Unfriendly);
        if (facts.rung == 3) return NamePaint::variant(RingVariant::Neutral);
        return NamePaint::variant(RingVariant::Friendly);
    }
    if (facts.rung <= 1) return NamePaint::variant(RingVariant::Hostile);
    if (facts.pvp) return NamePaint::variant(facts.grouped ? RingVariant::PartyPvp : RingVariant::Friendly);
    return NamePaint::variant(facts.grouped ? RingVariant::Party : RingVariant::Player);
}

// Tests whether make_lines would give the stored lines again, without building the strings; the
// two must change together.
bool same_lines(const std::vector<std::string>& stored, std::string_view prefix, std::string_view name,
                std::optional<std::string_view> second) {
    if (stored.size() != (second ? 2u : 1u)) return false;
    const std::string_view first = stored[0];
    // The sizes must add up so that prefix and name meet exactly: "<AFK>" and "Ann" need 8
    // characters. Without this, extra text between them would go unnoticed.
    if (first.size() != prefix.size() + name.size() || !first.starts_with(prefix) || !first.ends_with(name)) return false;
    if (!second) return true;
    const std::string_view under = stored[1];
    // The size test comes first and guarantees at least two characters, so front and back never
    // read an empty string.
    return under.size() == second->size() + 2 && under.front() == '<' && under.back() == '>' &&
           under.substr(1, second->size()) == *second;
}

std::vector<std::string> make_lines(std::string_view prefix, std::string_view name, std::optional<std::string_view> second) {
    std::vector<std::string> lines;
    lines.push_back(std::string(prefix) + std::string(name));
    if (second) lines.push_back("<" + std::string(*second) + ">");
    return lines;
}

// Blended for the glyph edges, unlit so that the colour stays the same in the dark, and visible
// from both sides.
engine::StandardMaterial label_material(NamePaint paint, engine::Handle<engine::Image> glyph_sheet) {
    engine::StandardMaterial m;
    m.base_color = paint_colour(paint);
    m.base_color_texture = std::move(glyph_sheet);
    m.alpha = engine::AlphaMode::Blend;
    m.unlit = true;
    m.cull_back = false;
    m.depth_bias = kLabelDepthBias;
    return m;
}

}  // namespace quarnel_app::nameplates
