// The spell handlers' debug forms of optional values, as their log lines print them.
#include <gtest/gtest.h>

#include "quarnel_app/game/spell/net_detail.hpp"

namespace game_spell_net_detail_test_file {
namespace {

namespace detail = quarnel_app::spell::net::detail;

TEST(SpellNetDetail, ADestinationKeepsTheDotZeroOfWholeCoordinates) {
    EXPECT_EQ(detail::opt_dest(quarnel_protocol::wire::Vector3d{1.0f, -2.5f, 0.0f}), "Some((1.0, -2.5, 0.0))");
    EXPECT_EQ(detail::opt_dest(std::nullopt), "None");
}

}  // namespace
}  // namespace game_spell_net_detail_test_file
