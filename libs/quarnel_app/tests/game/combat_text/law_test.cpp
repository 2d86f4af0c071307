// The spell-text rule: the amount first (critical in its own category), then what stopped the hit.
#include "quarnel_app/game/combat_text/law.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace game_combat_text_law_test_file {

namespace {

using quarnel_app::combat_text::law::spell_text;
using quarnel_app::combat_text::law::SpellText;

TEST(CombatTextLaw, SpellTextTakesTheAmountThenTheAbsorbThenTheResist) {
    struct Case {
        uint32_t amount, absorbed;
        int32_t resisted;
        bool critical;
        std::optional<SpellText> expected;
    };
    const Case cases[] = {
        {120, 0, 0, false, SpellText{0, "120"}},
        {120, 0, 0, true, SpellText{2, "120"}},
        {7, 30, 40, false, SpellText{0, "7"}},  // something got through: the number, whatever else
        {4294967295u, 0, 0, false, SpellText{0, "4294967295"}},
        {0, 3, 5, false, SpellText{1, "Absorb"}},
        {0, 3, 5, true, SpellText{1, "Absorb"}},  // nothing got through: no critical number
        {0, 0, 5, false, SpellText{3, "Resist"}},
        {0, 0, 0, false, std::nullopt},
        {0, 0, -5, false, std::nullopt},  // only the extra damage of a vulnerability: nothing to show
    };
    for (const auto& c : cases)
        EXPECT_EQ(spell_text(c.amount, c.absorbed, c.resisted, c.critical), c.expected)
            << c.amount << " " << c.absorbed << " " << c.resisted << " " << c.critical;
}

}  // namespace
}  // namespace game_combat_text_law_test_file
