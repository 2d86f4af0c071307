// The order of the trainer list as scripts read it: groups and services sorted by the trainer's
// kind, names collated (ties broken by their own bytes, then by id or by service order), and
// services without a skill line left out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quarnel_ui/script/trainer/rows.hpp"
#include "quarnel_ui/tests/trainer/trainer_fixture.hpp"

namespace quarnel_ui::script::testing {
namespace {

using S = ServiceBuilder;
constexpr uint32_t kKnown = 0xFFFFFFFF;

TEST(TrainerOrder, EachKindSortsItsGroupsAndServices) {
    struct Case {
        const char* what;
        uint32_t kind;
        std::vector<trainer::TrainerService> services;
        const char* rows;
    };
    const Case cases[] = {
        {"class: level, skill value (0 without a skill), name by collation, rank; known group first",
         0,
         {S(1, "Rend", 26, "Arms").rank("Rank 2").level(10), S(2, "rend", 26, "Arms").rank("Rank 1").level(10),
          S(3, "Charge", 26, "Arms").level(4), S(4, "Slam", 26, "Arms").level(10).skill(5),
          S(5, "Block", 26, "Arms").level(10).skill(50, std::nullopt), S(6, "Taunt", 27, "arms").level(1),
          S(7, "Known", kKnown, "Zed"), S(8, "Lost", 0, "Arms"), S(9, "Rend", 26, "Arms").rank("Rank 1").level(10),
          S(10, "Shout", 30, "Arms")},
         "13|+Zed Known:available +Arms Charge:available Block:available Rend/Rank 1:available "
         "Rend/Rank 2:available rend/Rank 1:available Slam:available +Arms Shout:available +arms Taunt:available"},
        {"talent: state, then name; the known group first whatever its name",
         1,
         {S(1, "Zeal", 5, "Aaa"), S(2, "Aura", 5, "Aaa").state(2), S(3, "Blessing", 5, "Aaa").level(60),
          S(4, "Mend", kKnown, "Zzz").state(2), S(5, "Might", 6, "Bbb").state(1)},
         "8|+Zzz Mend:used +Aaa Blessing:available Zeal:available Aura:used +Bbb Might:unavailable"},
        {"trade skill: groups by id whatever their names; skill value, then name; level ignored",
         2,
         {S(1, "Bolt", 2, "Apprentice").skill(10).level(50), S(2, "Axe", 2, "Apprentice").skill(10).level(1),
          S(3, "Cloth", 2, "Apprentice").skill(99, std::nullopt), S(4, "Step", 1, "Zeal steps"),
          S(5, "Known", kKnown, "Aaa")},
         "8|+Zeal steps Step:available +Apprentice Cloth:available Axe:available Bolt:available +Aaa Known:available"},
        {"any other kind orders as a class trainer", 7,
         {S(1, "B", 3, "L").level(2), S(2, "A", 3, "L").level(2).skill(1), S(3, "C", 3, "L").level(1)},
         "4|+L C:available B:available A:available"},
    };
    for (const Case& c : cases) {
        TrainerHost t;
        t.host.set_trainer(trainer_of(c.kind, c.services));
        EXPECT_EQ(t.rows(), c.rows) << c.what;
    }
}

// Services equal under their order keep their order in the server's list, whichever it is.
TEST(TrainerOrder, EqualServicesKeepTheirServiceOrder) {
    for (const bool swapped : {false, true}) {
        std::vector<trainer::TrainerService> services{S(1, "Rend", 26, "Arms").rank("Rank 2").description("first"),
                                                      S(2, "Rend", 26, "Arms").rank("Rank 2").description("second"),
                                                      S(3, "Block", 26, "Arms")};
        if (swapped) std::swap(services[0], services[1]);
        TrainerHost t;
        t.host.set_trainer(trainer_of(0, services));
        EXPECT_EQ(t.answer("GetTrainerServiceDescription(3), GetTrainerServiceDescription(4)"),
                  swapped ? "second,first" : "first,second");
    }
}

// Whatever groups the game side passes are replaced by the ones built from the services.
TEST(TrainerOrder, StoredGroupsAreRebuiltFromTheServices) {
    TrainerHost t;
    trainer::TrainerState state = trainer_of(0, {S(1, "A", 4, "Four"), S(2, "B", 0, "None")});
    state.groups = {trainer::TrainerGroup{"Bogus", {1, 0, 7}, 9}};
    t.host.set_trainer(state);
    EXPECT_EQ(t.rows(), "2|+Four A:available");
    EXPECT_EQ(t.host.model_mut()->trainer->groups, (std::vector<trainer::TrainerGroup>{{"Four", {0}, 4}}));
}

}  // namespace
}  // namespace quarnel_ui::script::testing
