// The new-mail countdown: frames counting it down to zero announce the waiting mail once; an unknown
// countdown never turns the indicator on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quarnel_app/interface/ui_mail/pending.hpp"

namespace interface_ui_mail_pending_test_file {

namespace {

using quarnel_app::ui_mail::pending::kUnknown;
using quarnel_app::ui_mail::pending::MailPending;

TEST(MailPending, TheCountdownReachesZeroOnceAndAnnouncesItInThatFrame) {
    struct Case {
        const char* what;
        float start;
        float dt;
        std::string frames;  // per frame: 'w' mail waiting and announced, '.' not waiting, 'o' waiting, quiet
    };
    const std::vector<Case> cases = {
        {"2.5 s at 1 s a frame", 2.5f, 1.0f, "..woo"},
        {"exactly 2 s at 1 s a frame", 2.0f, 1.0f, ".woo"},
        {"one long frame", 600.0f, 1000.0f, "woo"},
        {"nothing known", kUnknown, 1.0f, "....."},
        {"another negative value", -86400.0f, 100000.0f, "..."},
        {"mail already waiting", 0.0f, 1.0f, "ooo"},
        {"a frame without time", 1.0f, 0.0f, "..."},
        {"a negative frame time", 1.0f, -5.0f, "..."},
    };
    for (const Case& c : cases) {
        MailPending p;
        p.next_mail_in = c.start;
        std::string got;
        for (size_t i = 0; i < c.frames.size(); ++i) {
            p.tick(c.dt);
            const bool announced = std::exchange(p.changed, false);
            got += p.has_new_mail() ? (announced ? 'w' : 'o') : (announced ? '!' : '.');
        }
        EXPECT_EQ(got, c.frames) << c.what;
        EXPECT_GE(p.next_mail_in, c.start < 0 ? c.start : 0.0f) << c.what << ": never below zero";
    }
}

TEST(MailPending, AResetForgetsEverything) {
    MailPending p{0.0f, true, true};
    p.reset();
    EXPECT_EQ(p.next_mail_in, kUnknown);
    EXPECT_FALSE(p.requery_on_close);
    EXPECT_FALSE(p.changed);
    EXPECT_FALSE(p.has_new_mail());
}

}  // namespace
}  // namespace interface_ui_mail_pending_test_file
