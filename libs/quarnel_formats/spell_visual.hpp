// The look of spells: spell visuals (SpellVisual.dbc) name a visual kit per cast stage, kits
// (SpellVisualKit.dbc) name an animation, effect models, a sound, a camera shake and character
// procedures, effects (SpellVisualEffectName.dbc) are model files, and chain effects
// (SpellChainEffects.dbc) are the beams drawn between units.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quarnel_formats/table.hpp"

namespace quarnel_formats::spell_visual {

struct VisualStages {
    uint32_t precast_kit = 0;
    uint32_t cast_kit = 0;
    uint32_t impact_kit = 0;
    uint32_t state_kit = 0;
    uint32_t channel_kit = 0;
    uint32_t has_missile = 0;
    uint32_t missile_model = 0;
    uint32_t missile_attachment = 0;
    std::optional<uint32_t> optional_f10;
    uint32_t ground_effect_switch = 0;
    uint32_t ground_effect = 0;
    uint32_t ground_impact_kit = 0;
    std::optional<uint32_t> strike_sound;
    bool operator==(const VisualStages&) const = default;
};

struct ChainProc {
    uint32_t count = 0;
    uint32_t mode = 0;
    int32_t kind = 0;
    bool flag = false;
    bool operator==(const ChainProc&) const = default;
};

struct TrailProc {
    uint32_t colour = 0;
    int32_t duration = 0;
    bool operator==(const TrailProc&) const = default;
};

struct CharProc {
    std::array<float, 4> params{};
    int32_t kind = 0;

    [[nodiscard]] std::optional<ChainProc> as_chain() const;
    bool operator==(const CharProc&) const = default;
};

// An effect of a kit and where it goes: slots 0..8, or kWorldSlot for the effect planted in the
// world at the unit.
struct KitEffect {
    uint16_t slot = 0;
    uint32_t effect = 0;
    bool operator==(const KitEffect&) const = default;
};
inline constexpr uint16_t kWorldSlot = 65535;

// An effect of a kit on a model attachment point (-1 for none).
struct AttachedEffect {
    int16_t attachment = 0;
    uint32_t effect = 0;
    bool operator==(const AttachedEffect&) const = default;
};

struct VisualKit {
    std::optional<uint16_t> anim;
    std::array<std::optional<uint32_t>, 9> effects_by_slot{};
    std::optional<uint32_t> world_effect;
    std::optional<uint32_t> sound;
    std::optional<uint32_t> shake;
    std::array<std::optional<CharProc>, 4> procs{};

    // The present effects with their slot numbers in slot order, then the world effect.
    [[nodiscard]] std::vector<KitEffect> effects() const;
    // The same effects on the attachment points the spell-visual player plays them on: slots 0..8
    // go to 20, 34, 19, 21, 22, 17, 23, 24, 25 and the further effect to none (-1).
    [[nodiscard]] std::vector<AttachedEffect> attached_effects() const;
    [[nodiscard]] std::optional<ChainProc> chain_proc() const;
    [[nodiscard]] std::optional<TrailProc> trail_proc() const;
    [[nodiscard]] std::optional<float> char_proc_param(int32_t kind) const;
    bool operator==(const VisualKit&) const = default;
};

struct ChainEffect {
    std::string texture;
    float avg_seg_len = 0.0f;
    float half_width = 0.0f;
    float noise_scale = 0.0f;
    float scroll_period = 0.0f;
    uint32_t bolt_life = 0;
    uint32_t bolt_stagger = 0;
    bool operator==(const ChainEffect&) const = default;
};

struct NamedEffect {
    uint32_t id = 0;
    std::string path;
    bool operator==(const NamedEffect&) const = default;
};

class SpellVisualCatalog {
public:
    using Stages = table::IdMap<VisualStages>;
    using Kits = table::IdMap<VisualKit>;
    using Paths = table::IdMap<std::string>;
    using ChainEffects = table::IdMap<ChainEffect>;

    static SpellVisualCatalog from_tables(Stages stages, Kits kits);
    static SpellVisualCatalog from_tables_with_paths(Stages stages, Kits kits, Paths paths);
    [[nodiscard]] SpellVisualCatalog with_hardcoded(std::string name, uint32_t id, std::string path) &&;
    [[nodiscard]] SpellVisualCatalog with_chain_effect(uint32_t id, ChainEffect effect) &&;
    // The catalog over the four parsed tables.
    static SpellVisualCatalog from_records(const table::RecordSet& visuals, const table::RecordSet& kits,
                                           const table::RecordSet& effects, ChainEffects chain_effects);

    [[nodiscard]] const VisualStages* stages(uint32_t id) const { return stages_.get(id); }
    [[nodiscard]] const VisualKit* kit(uint32_t id) const { return kits_.get(id); }
    [[nodiscard]] const std::string* effect_path(uint32_t id) const;
    [[nodiscard]] const ChainEffect* chain_effect(uint32_t id) const { return chain_effects_.get(id); }
    // The named effect whose name equals `name` ignoring ASCII case; of names that differ only in
    // case, the first in file order answers.
    [[nodiscard]] std::optional<NamedEffect> hardcoded_effect(std::string_view name) const;
    [[nodiscard]] std::optional<NamedEffect> loot_art_effect() const { return hardcoded_effect("HARDCODED Loot Art"); }
    [[nodiscard]] std::vector<uint32_t> kit_ids() const;
    [[nodiscard]] size_t visual_count() const { return stages_.size(); }
    [[nodiscard]] size_t kit_count() const { return kits_.size(); }

private:
    // Adds a named effect, replacing one of the same name (exact case).
    void insert_named(std::string name, uint32_t id, std::string path);

    Stages stages_;
    Kits kits_;
    Paths paths_;
    std::vector<std::pair<std::string, NamedEffect>> named_;  // in file order
    ChainEffects chain_effects_;
};


// 512 is added in single precision and bits 14..21 of the sum taken: a parameter from 0 to 256
// reads as its whole part, a fraction within 1/32768 of the next whole number as that number.
uint8_t param_byte(float p);

table::Schema spell_visual_schema();
table::Schema spell_visual_kit_schema();
table::Schema spell_visual_effect_name_schema();
table::Schema spell_chain_effects_schema();

VisualStages stages_from(const table::Record& r);
VisualKit kit_from(const table::Record& r);

namespace chain_effects {
SpellVisualCatalog::ChainEffects from_records(const table::RecordSet& set);
engine::Result<SpellVisualCatalog::ChainEffects> load(const chain::Chain& chain);
}  // namespace chain_effects

engine::Result<SpellVisualCatalog> load_spell_visual_catalog(const chain::Chain& chain);

}  // namespace quarnel_formats::spell_visual
