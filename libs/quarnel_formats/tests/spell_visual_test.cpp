/*
 * Checks the spell visual catalog from its four tables down to the small conversions of a kit. The
 * load tests write table bytes and follow one visual to its kit, effects and chain effects,
 * including which missing table is reported. The kit tests then fill VisualKit by hand to try slot
 * mapping and procedure parameters at their limits, and the last one builds records directly to
 * fix which row wins when ids or names repeat.
 */
#include "quarnel_formats/spell_visual.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "tests/fixtures/memory_chain.hpp"
#include "tests/fixtures/record_builder.hpp"
#include "tests/fixtures/table_rows.hpp"

namespace quarnel_formats::spell_visual {
namespace {

using quarnel_fixtures::dbc_path;
using quarnel_fixtures::DbcWriter;
using quarnel_fixtures::RecordBuilder;
using quarnel_fixtures::sparse_row;

std::vector<uint8_t> visuals() {
    DbcWriter w(16);
    // Column 10 holds all ones, which reads as no value, while the columns around it are ordinary
    // numbers.
    w.row(sparse_row(16, {{0, 50u}, {1, 1u}, {2, 2u}, {7, 600u}, {9, 4u}, {10, 0xFFFFFFFFu}, {14, 77u}}));
    return w.bytes();
}

// Columns 15 to 18 hold the kinds of the four procedures, and the parameters follow by parameter
// and not by procedure: parameter k of procedure i is column 19 + 4k + i. So 20 and 24 are the
// first two parameters of procedure 1. Its kind is 0, and an empty procedure is marked by -1.
std::vector<uint8_t> kits() {
    DbcWriter w(35);
    w.row(sparse_row(35, {{0, 1u}, {2, 70000u}, {3, 0u}, {4, 55u}, {12, 66u}, {15, -1}, {16, 0}, {17, -1}, {18, -1},
                          {20, 3.0f}, {24, 7.0f}}));
    w.row(sparse_row(35, {{0, 3u}, {2, 0xFFFFFFFFu}, {15, -1}, {16, -1}, {17, -1}, {18, -1}}));
    return w.bytes();
}

std::vector<uint8_t> effect_names() {
    DbcWriter w(5);
    w.row({55u, "Shield", "Spells\\Shield.mdx", 0u, 0u});
    w.row({66u, "HARDCODED Mount Poof", "Spells\\Poof.mdx", 0u, 0u});
    w.row({67u, "HARDCODED Loot Art", "", 0u, 0u});        // no path: neither a path nor a named effect
    w.row({68u, "hardcoded Loot Art", "Spells\\Lower.mdx", 0u, 0u});  // prefix must match exactly
    return w.bytes();
}

std::vector<uint8_t> chains() {
    DbcWriter w(8);
    w.row({9u, 1.0f, 0.5f, 0.25f, 2.0f, 300u, 20u, "Beam.blp"});
    // An empty texture does not drop the chain effect, unlike an empty path in the effect names.
    w.row({10u, 1.0f, 0.5f, 0.25f, 2.0f, 300u, 20u, ""});
    return w.bytes();
}

TEST(SpellVisualCatalogLoad, ReadsStagesKitsPathsNamedAndChainEffects) {
    quarnel_fixtures::MemoryChain chain({{dbc_path("SpellVisual.dbc"), visuals()},
                                 {dbc_path("SpellVisualKit.dbc"), kits()},
                                 {dbc_path("SpellVisualEffectName.dbc"), effect_names()},
                                 {dbc_path("SpellChainEffects.dbc"), chains()}});
    auto c = load_spell_visual_catalog(chain.chain());
    ASSERT_TRUE(c) << c.error().to_string();
    const VisualStages* s = c->stages(50);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->precast_kit, 1u);
    EXPECT_EQ(s->missile_model, 600u);
    EXPECT_EQ(s->missile_attachment, 4u);
    EXPECT_EQ(s->optional_f10, std::nullopt);
    EXPECT_EQ(s->strike_sound, 77u);

    const VisualKit* k = c->kit(1);
    ASSERT_NE(k, nullptr);
    // The animation is cut to 16 bits: 70000 - 65536 = 4464. A column of all ones, as in kit 3,
    // gives no animation.
    EXPECT_EQ(k->anim, uint16_t{4464});
    // Column 3 is slot 0 and holds 0, so it is left out; column 4 is slot 1. The world effect from
    // column 12 comes last under its own slot number.
    EXPECT_EQ(k->effects(), (std::vector<KitEffect>{{1, 55}, {kWorldSlot, 66}}));
    ASSERT_TRUE(k->procs[1]);  // kind 0 is a present procedure
    EXPECT_FALSE(k->procs[0]);
    EXPECT_EQ(k->chain_proc(), (ChainProc{3, 3, 0, false}));
    EXPECT_EQ(c->kit(3)->anim, std::nullopt);
    EXPECT_EQ(c->kit_ids(), (std::vector<uint32_t>{1, 3}));

    ASSERT_NE(c->effect_path(55), nullptr);
    EXPECT_EQ(*c->effect_path(55), "Spells\\Shield.mdx");
    EXPECT_EQ(c->effect_path(67), nullptr);
    // The prefix is matched by exact case when the table is read, but the lookup ignores case.
    EXPECT_EQ(c->hardcoded_effect("hardcoded mount poof"), (NamedEffect{66, "Spells\\Poof.mdx"}));
    // Row 67 has the right name without a path and row 68 a path with the wrong prefix, so neither
    // qualifies.
    EXPECT_EQ(c->loot_art_effect(), std::nullopt);
    EXPECT_EQ(c->chain_effect(9)->texture, "Beam.blp");
    EXPECT_EQ(c->chain_effect(10)->texture, "");
    EXPECT_EQ(c->chain_effect(10)->bolt_life, 300u);
}

TEST(SpellVisualCatalogLoad, ChainEffectFailureCarriesBothContexts) {
    quarnel_fixtures::MemoryChain chain({{dbc_path("SpellVisual.dbc"), visuals()},
                                 {dbc_path("SpellVisualKit.dbc"), kits()},
                                 {dbc_path("SpellVisualEffectName.dbc"), effect_names()}});
    auto c = load_spell_visual_catalog(chain.chain());
    ASSERT_FALSE(c);
    EXPECT_EQ(c.error().to_string(),
              "reading SpellChainEffects.dbc: reading DBFilesClient\\SpellChainEffects.dbc: file not in patch chain: "
              "DBFilesClient\\SpellChainEffects.dbc");
    // Three tables are absent here, and the kits are the first to be reported.
    quarnel_fixtures::MemoryChain only_visuals({{dbc_path("SpellVisual.dbc"), visuals()}});
    c = load_spell_visual_catalog(only_visuals.chain());
    ASSERT_FALSE(c);
    EXPECT_EQ(c.error().message(), "reading SpellVisualKit.dbc");
}

TEST(SpellVisualKits, SlotMappingToAttachments) {
    VisualKit kit;
    kit.effects_by_slot[1] = 10;
    kit.effects_by_slot[5] = 11;
    kit.world_effect = 12;
    // Slots turn into attachment numbers that do not follow slot order: 1 gives 34 and 5 gives 17.
    // The world effect has no attachment and gets -1.
    EXPECT_EQ(kit.attached_effects(), (std::vector<AttachedEffect>{{34, 10}, {17, 11}, {-1, 12}}));
}

TEST(SpellVisualKits, ProcedureReadings) {
    // Rounds to the nearest integer; cutting off the fraction would turn 2.99999 into 2.
    EXPECT_EQ(param_byte(2.99999f), 3u);
    EXPECT_EQ(param_byte(0.4f), 0u);
    EXPECT_EQ(param_byte(255.0f), 255u);

    VisualKit kit;
    kit.procs[0] = CharProc{{0.4f, 0, 0, 0}, 12};
    kit.procs[1] = CharProc{{3.0f, 7.0f, 0.0f, 0}, 0};
    // The search goes by kind, so slot 0 with kind 12 is passed over. The second parameter, 7,
    // comes out as 3.
    EXPECT_EQ(kit.chain_proc(), (ChainProc{3, 3, 0, false}));
    // This reading returns the float as stored, without rounding it to a byte.
    EXPECT_EQ(kit.char_proc_param(12), 0.4f);
    EXPECT_EQ(kit.char_proc_param(5), std::nullopt);

    VisualKit trail;
    trail.procs[0] = CharProc{{1.0f, 0, 0.5f, 0}, 8};
    // Kind 8 alone is not enough: with 0.5 as its third parameter this procedure yields no trail.
    // It stays in slot 0, and the usable one put in slot 2 below is still found.
    EXPECT_EQ(trail.trail_proc(), std::nullopt);
    trail.procs[2] = CharProc{{16711680.0f, 0, 1500.0f, 255.0f}, 8};
    // 16711680 is 0xFF0000, the colour, and 255 from the last parameter becomes the top byte,
    // giving 0xFFFF0000.
    EXPECT_EQ(trail.trail_proc(), (TrailProc{0xFFFF0000u, 1500}));
    // Casting such floats directly to an integer would be undefined, so they are limited first:
    // not-a-number becomes 0, 3.0e9 stops at INT32_MAX and the negative top byte at 0.
    trail.procs[2] = CharProc{{std::nanf(""), 0, 3.0e9f, -1.0e12f}, 8};
    EXPECT_EQ(trail.trail_proc(), (TrailProc{0x00000000u, INT32_MAX}));

    // A kind column that is not an integer or is negative means no procedure.
    RecordBuilder b(35);
    b.row({{0, RecordBuilder::u(1)}, {15, RecordBuilder::f(0.0f)}, {16, RecordBuilder::i(-3)},
           {17, RecordBuilder::i(8)}, {29, RecordBuilder::f(9.0f)}});
    auto set = b.build();
    auto k = kit_from(set.record(0));
    EXPECT_FALSE(k.procs[0]);
    EXPECT_FALSE(k.procs[1]);
    ASSERT_TRUE(k.procs[2]);
    EXPECT_EQ(k.procs[2]->params[2], 9.0f);  // p2 of procedure 2 is column 27 + 2
}

TEST(SpellVisualCatalogRows, NamedEffectsDifferingInCaseAnswerInFileOrderAndLaterIdsReplace) {
    RecordBuilder e(5);
    e.row({{0, RecordBuilder::u(1)}, {1, e.s("HARDCODED Unit Level Up")}, {2, e.s("first.m2")}});
    e.row({{0, RecordBuilder::u(2)}, {1, e.s("HARDCODED UNIT LEVEL UP")}, {2, e.s("second.m2")}});
    // Repeats id 1 without a name. The path by id changes to later.m2, while the named effect
    // keeps the path of its own row.
    e.row({{0, RecordBuilder::u(1)}, {2, e.s("later.m2")}});
    // A later row of the same name, exact case, replaces the named effect where it stands.
    e.row({{0, RecordBuilder::u(3)}, {1, e.s("HARDCODED Mount Poof")}, {2, e.s("poof.m2")}});
    e.row({{0, RecordBuilder::u(4)}, {1, e.s("HARDCODED Mount Poof")}, {2, e.s("poof2.m2")}});
    auto c = SpellVisualCatalog::from_records(RecordBuilder(16).build(), RecordBuilder(35).build(), e.build(), {});
    EXPECT_EQ(c.hardcoded_effect("hardcoded unit level up"), (NamedEffect{1, "first.m2"}));
    EXPECT_EQ(c.hardcoded_effect("HARDCODED MOUNT POOF"), (NamedEffect{4, "poof2.m2"}));
    EXPECT_EQ(*c.effect_path(1), "later.m2");
    // The catalog is moved into the call, so c must not be used afterwards. The empty path means
    // that the name is still not found.
    auto with = std::move(c).with_hardcoded("HARDCODED Breath Cold", 5, "");
    EXPECT_EQ(with.hardcoded_effect("HARDCODED Breath Cold"), std::nullopt);
}

}  // namespace
}  // namespace quarnel_formats::spell_visual
