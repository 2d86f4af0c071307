// The stand-alone world viewer's entry point: it only calls the world library's viewer with the
// build record.
#include <string>

#include "quarnel_world/worldview/worldview.hpp"

#include "quarnel_commit.hpp"  // generated at build time: QUARNEL_COMMIT, QUARNEL_COMMIT_DATE

int main() {
    const std::string commit = QUARNEL_COMMIT;
    const std::string short_commit = commit.substr(0, 7);
    return quarnel_world::worldview::run(
        {"0.0.1", "v0.0.1-0-g" + short_commit, commit, short_commit, QUARNEL_COMMIT_DATE, "release", "", false});
}
