// The executable's entry point: fills the build record and starts the arena mode.
#include <string>

#include "quarnel_app/lib.hpp"

#include "quarnel_commit.hpp"  // generated at build time: QUARNEL_COMMIT, QUARNEL_COMMIT_DATE

namespace kelvane {

int main() {
    const std::string commit = QUARNEL_COMMIT;
    const std::string short_commit = commit.substr(0, 7);
    // The date is the commit's, as the hash is: a fixed date would misdate every build but one.
    quarnel_app::BuildId build{
        "0.0.1", "v0.0.1-0-g" + short_commit, commit, short_commit, QUARNEL_COMMIT_DATE, "release", "", false,
    };
    return quarnel_app::run_skarrow(build);
}

}  // namespace kelvane

int main() { return kelvane::main(); }
