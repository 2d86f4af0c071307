/*
 * Turns four spell-visual tables into one catalog keyed by id and interprets the character
 * procedures held in its kits. load_spell_visual_catalog reads the tables one after another and
 * stops at the first error; from_records then converts the rows through stages_from and kit_from.
 * These read columns by number and so depend on the field order in the schemas. Stages hold kit
 * ids, kits hold effect ids, and effect_path resolves those to model paths.
 */
#include "quarnel_formats/spell_visual.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace quarnel_formats::spell_visual {

namespace {

// 0 and 0xFFFFFFFF both mean "none" in these tables.
std::optional<uint32_t> optional_id(const table::Record& r, size_t column) {
    auto v = table::integer(r, column);
    if (!v || *v == 0 || *v == 0xFFFFFFFFu) return std::nullopt;
    return v;
}

int32_t to_i32_saturating(float f) {
    // NaN and out-of-range values must be caught before the cast, which is undefined for them. The
    // upper test uses 2^31 because 2147483647 has no exact float; the next float below 2^31 is
    // 2147483520, which fits.
    if (std::isnan(f)) return 0;
    if (f >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
    if (f <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(f);  // drops the fraction toward zero
}

bool ascii_iequal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Only A to Z are folded, so bytes outside ASCII must match exactly.
        auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

// Indexed by the slot number of effects_by_slot, so the order matters: slot 2 plays on attachment
// 19.
constexpr std::array<int16_t, 9> kSlotAttachments = {20, 34, 19, 21, 22, 17, 23, 24, 25};

}  // namespace

uint8_t param_byte(float p) {
    // From 512 up to 1024 a float keeps its whole units from bit 14 upward. 3.7 becomes 515.7 and
    // reads as 3; 300 becomes 812, and the low eight bits of 300 give 44.
    const float sum = p + 512.0f;
    return static_cast<uint8_t>((std::bit_cast<uint32_t>(sum) >> 14) & 0xFFu);
}

std::optional<ChainProc> CharProc::as_chain() const {
    if (kind != 0 && kind != 12) return std::nullopt;
    const uint8_t count = param_byte(params[0]);
    if (count == 0) return std::nullopt;
    // The mode is capped at 3 while the count keeps its whole byte. Parameters 5, 7 and 0.5 give
    // count 5, mode 3 and a false flag, because 0.5 reads as 0.
    return ChainProc{count, std::min<uint32_t>(3, param_byte(params[1])), kind, param_byte(params[2]) != 0};
}

std::vector<KitEffect> VisualKit::effects() const {
    std::vector<KitEffect> out;
    // The index is 16 bits wide to match KitEffect::slot; a size_t would be a narrowing error in
    // the braces below.
    for (uint16_t s = 0; s < effects_by_slot.size(); ++s) {
        if (effects_by_slot[s]) out.push_back({s, *effects_by_slot[s]});
    }
    if (world_effect) out.push_back({kWorldSlot, *world_effect});
    return out;
}

std::vector<AttachedEffect> VisualKit::attached_effects() const {
    std::vector<AttachedEffect> out;
    for (size_t s = 0; s < effects_by_slot.size(); ++s) {
        if (effects_by_slot[s]) out.push_back({kSlotAttachments[s], *effects_by_slot[s]});
    }
    if (world_effect) out.push_back({-1, *world_effect});
    return out;
}

std::optional<ChainProc> VisualKit::chain_proc() const {
    for (const auto& p : procs) {
        if (!p) continue;
        // A procedure that as_chain rejects, such as one with count 0, does not end the search; a
        // later one can still answer.
        if (auto chain = p->as_chain()) return chain;
    }
    return std::nullopt;
}

std::optional<TrailProc> VisualKit::trail_proc() const {
    for (const auto& p : procs) {
        if (!p || p->kind != 8) continue;
        const int32_t duration = to_i32_saturating(p->params[2]);
        // The test comes after the fraction is dropped, so a duration of 0.5 counts as 0 and the
        // next procedure is tried. Negative durations pass.
        if (duration == 0) continue;
        const auto low = static_cast<uint32_t>(to_i32_saturating(p->params[0]));
        const auto top = static_cast<uint32_t>(to_i32_saturating(p->params[3]));
        // Only the low eight bits of top survive the shift: low 0x00FF00 with top 128 gives
        // 0x8000FF00. Both are unsigned, which keeps the shift out of signed arithmetic. Whole
        // numbers up to 2^24 are exact in a float, so a 24-bit low part loses nothing.
        return TrailProc{low | (top << 24), duration};
    }
    return std::nullopt;
}

std::optional<float> VisualKit::char_proc_param(int32_t kind) const {
    for (const auto& p : procs) {
        // The first procedure of this kind answers with its raw first parameter, without the
        // param_byte conversion.
        if (p && p->kind == kind) return p->params[0];
    }
    return std::nullopt;
}

table::Schema spell_visual_schema() {
    table::Schema s("SpellVisual");
    table::add_placeholders(s, 0, 16);
    return s;
}

table::Schema spell_visual_kit_schema() {
    table::Schema s("SpellVisualKit");
    table::add_placeholders(s, 0, 15);
    // Columns 15 to 18 are the four procedure kinds, signed because a negative kind means no
    // procedure. The sixteen parameters follow in 19 to 34.
    table::add_placeholders(s, 15, 19, table::FieldType::I32);
    table::add_placeholders(s, 19, 35, table::FieldType::F32);
    return s;
}

table::Schema spell_visual_effect_name_schema() {
    table::Schema s("SpellVisualEffectName");
    s.add_field("F0", table::FieldType::U32)
        .add_field("F1", table::FieldType::String)
        .add_field("F2", table::FieldType::String)
        .add_field("F3", table::FieldType::U32)
        .add_field("F4", table::FieldType::U32);
    return s;
}

table::Schema spell_chain_effects_schema() {
    table::Schema s("SpellChainEffects");
    s.add_field("ID", table::FieldType::U32)
        .add_field("AvgSegLen", table::FieldType::F32)
        .add_field("HalfWidth", table::FieldType::F32)
        .add_field("NoiseScale", table::FieldType::F32)
        .add_field("ScrollPeriod", table::FieldType::F32)
        .add_field("BoltLife", table::FieldType::U32)
        .add_field("BoltStagger", table::FieldType::U32)
        .add_field("Texture", table::FieldType::String);
    return s;
}

VisualStages stages_from(const table::Record& r) {
    using table::u32;
    // The values follow the field order of VisualStages. Column 8 is not read, so
    // missile_attachment comes from column 9. Only columns 10 and 14 turn 0 and 0xFFFFFFFF into
    // nullopt; the kit ids keep their raw value.
    return {u32(r, 1),  u32(r, 2),  u32(r, 3),          u32(r, 4),  u32(r, 5),  u32(r, 6),  u32(r, 7),
            u32(r, 9),  optional_id(r, 10), u32(r, 11), u32(r, 12), u32(r, 13), optional_id(r, 14)};
}

VisualKit kit_from(const table::Record& r) {
    VisualKit k;
    // The test for none sees all 32 bits, before the cut to 16.
    if (auto anim = optional_id(r, 2)) k.anim = static_cast<uint16_t>(*anim & 0xFFFFu);
    for (size_t s = 0; s < 9; ++s) k.effects_by_slot[s] = optional_id(r, 3 + s);
    k.world_effect = optional_id(r, 12);
    k.sound = optional_id(r, 13);
    k.shake = optional_id(r, 14);
    for (size_t p = 0; p < 4; ++p) {
        auto kind = table::integer(r, 15 + p);
        // The place stays empty instead of being closed up, so procs[p] always belongs to kind
        // column 15 + p.
        if (!kind || static_cast<int32_t>(*kind) < 0) continue;
        CharProc proc;
        proc.kind = static_cast<int32_t>(*kind);
        // Parameters are grouped by parameter, not by procedure, hence the step of four: procedure
        // 1 reads columns 20, 24, 28 and 32.
        for (size_t i = 0; i < 4; ++i) proc.params[i] = table::f32(r, 19 + p + 4 * i);
        k.procs[p] = proc;
    }
    return k;
}

SpellVisualCatalog SpellVisualCatalog::from_tables(Stages stages, Kits kits) {
    return from_tables_with_paths(std::move(stages), std::move(kits), {});
}

SpellVisualCatalog SpellVisualCatalog::from_tables_with_paths(Stages stages, Kits kits, Paths paths) {
    SpellVisualCatalog c;
    c.stages_ = std::move(stages);
    c.kits_ = std::move(kits);
    c.paths_ = std::move(paths);
    return c;
}

void SpellVisualCatalog::insert_named(std::string name, uint32_t id, std::string path) {
    for (auto& [n, e] : named_) {
        if (n == name) {
            // Replacing in place keeps the name's first position, which decides the answer in
            // hardcoded_effect when names differ only in case.
            e = {id, std::move(path)};
            return;
        }
    }
    named_.emplace_back(std::move(name), NamedEffect{id, std::move(path)});
}

SpellVisualCatalog SpellVisualCatalog::with_hardcoded(std::string name, uint32_t id, std::string path) && {
    // This feeds the named effects only; effect_path does not learn the path. The catalog is
    // consumed, so go on with the returned one.
    insert_named(std::move(name), id, std::move(path));
    return std::move(*this);
}

SpellVisualCatalog SpellVisualCatalog::with_chain_effect(uint32_t id, ChainEffect effect) && {
    chain_effects_.insert(id, std::move(effect));
    return std::move(*this);
}

SpellVisualCatalog SpellVisualCatalog::from_records(const table::RecordSet& visuals, const table::RecordSet& kits,
                                                    const table::RecordSet& effects, ChainEffects chain_effects) {
    SpellVisualCatalog c;
    c.stages_.reserve(visuals.size());
    for (const auto r : visuals.records()) {
        if (auto id = table::id_of(r)) c.stages_.insert(*id, stages_from(r));
    }
    c.kits_.reserve(kits.size());
    for (const auto r : kits.records()) {
        if (auto id = table::id_of(r)) c.kits_.insert(*id, kit_from(r));
    }
    c.paths_.reserve(effects.size());
    for (const auto r : effects.records()) {
        auto id = table::id_of(r);
        if (!id) continue;
        auto path = dbc::str_at(effects, r, 2);
        // Without a path the row adds neither a path nor a named effect.
        if (!path) continue;
        // The prefix is matched exactly (case and the space), unlike the lookup by name.
        if (auto name = dbc::str_at(effects, r, 1); name && name->starts_with("HARDCODED ")) {
            // The path is copied here because it is still needed for the move into paths_ below.
            c.insert_named(std::move(*name), *id, *path);
        }
        c.paths_.insert(*id, std::move(*path));
    }
    c.chain_effects_ = std::move(chain_effects);
    return c;
}

const std::string* SpellVisualCatalog::effect_path(uint32_t id) const {
    const std::string* p = paths_.get(id);
    // An empty path is reported like an unknown id, so a non-null result has text.
    return (p == nullptr || p->empty()) ? nullptr : p;
}

std::optional<NamedEffect> SpellVisualCatalog::hardcoded_effect(std::string_view name) const {
    for (const auto& [n, e] : named_) {
        if (!ascii_iequal(n, name)) continue;
        // The first matching name decides: if its path is empty, a later name in another case is
        // not tried.
        if (e.path.empty()) return std::nullopt;
        return e;
    }
    return std::nullopt;
}

std::vector<uint32_t> SpellVisualCatalog::kit_ids() const {
    std::vector<uint32_t> ids;
    ids.reserve(kits_.size());
    for (const auto& [id, kit] : kits_) ids.push_back(id);
    // Sorted so that the result does not depend on the map's iteration order.
    std::sort(ids.begin(), ids.end());
    return ids;
}

namespace chain_effects {

SpellVisualCatalog::ChainEffects from_records(const table::RecordSet& set) {
    SpellVisualCatalog::ChainEffects out;
    out.reserve(set.size());
    for (const auto r : set.records()) {
        auto id = table::id_of(r);
        if (!id) continue;
        // The values follow the field order of ChainEffect, where the texture is first although it
        // is the last column, 7. A row without a texture is kept with an empty string.
        out.insert(*id, {dbc::str_at(set, r, 7).value_or(std::string()), table::f32(r, 1), table::f32(r, 2),
                         table::f32(r, 3), table::f32(r, 4), table::u32(r, 5), table::u32(r, 6)});
    }
    return out;
}

engine::Result<SpellVisualCatalog::ChainEffects> load(const chain::Chain& chain) {
    constexpr std::string_view path = "DBFilesClient\\SpellChainEffects.dbc";
    auto set = table::load(chain, path, "reading " + std::string(path), spell_chain_effects_schema(),
                           "SpellChainEffects.dbc");
    if (!set) return std::unexpected(std::move(set.error()));
    return from_records(*set);
}

}  // namespace chain_effects

engine::Result<SpellVisualCatalog> load_spell_visual_catalog(const chain::Chain& chain) {
    auto visuals = table::load(chain, "DBFilesClient\\SpellVisual.dbc", "reading SpellVisual.dbc",
                               spell_visual_schema(), "SpellVisual.dbc");
    if (!visuals) return std::unexpected(std::move(visuals.error()));
    auto kits = table::load(chain, "DBFilesClient\\SpellVisualKit.dbc", "reading SpellVisualKit.dbc",
                            spell_visual_kit_schema(), "SpellVisualKit.dbc");
    if (!kits) return std::unexpected(std::move(kits.error()));
    auto effects = table::load(chain, "DBFilesClient\\SpellVisualEffectName.dbc", "reading SpellVisualEffectName.dbc",
                               spell_visual_effect_name_schema(), "SpellVisualEffectName.dbc");
    if (!effects) return std::unexpected(std::move(effects.error()));
    auto chains = chain_effects::load(chain);
    // Context is added to this error alone; the other three are passed on as table::load returned
    // them.
    if (!chains) return std::unexpected(std::move(chains.error()).with_context("reading SpellChainEffects.dbc"));
    return SpellVisualCatalog::from_records(*visuals, *kits, *effects, std::move(*chains));
}

}  // namespace quarnel_formats::spell_visual
