// Readable failure messages for the harness's reports.
#pragma once

#include <ostream>

#include <gtest/gtest.h>

#include "quarnel_app/tools/addon_harness/harness.hpp"

namespace quarnel_app::addon_harness {

// Lets GoogleTest show the harness's reports field by field when a comparison fails, instead of as
// raw bytes. GoogleTest finds these functions through the namespace of the argument, so they have
// to stay in the namespace of the report types. The printer for a whole addon report calls the
// other two for its render and use parts.
inline void PrintTo(const RenderReport& r, std::ostream* os) {
    *os << "{owners " << ::testing::PrintToString(r.owners) << ", new " << r.in_new_frames << ", existing "
        << r.in_existing_frames << "}";
}

inline void PrintTo(const UseReport& u, std::ostream* os) {
    *os << "{frames " << ::testing::PrintToString(u.frames) << ", errors " << ::testing::PrintToString(u.errors)
        << ", probed " << u.probed << ", candidates " << u.candidates << "}";
}

// The name, the versions and the loaded flag are printed every time, the lists only when they hold
// something. A list added to AddonReport needs its own line here; otherwise two reports that
// differ only in it print the same text.
inline void PrintTo(const AddonReport& r, std::ostream* os) {
    const auto list = [&](const char* label, const Texts& texts) {
        if (!texts.empty()) *os << "\n  " << label << " " << ::testing::PrintToString(texts);
    };
    *os << "{" << r.name << " versions " << ::testing::PrintToString(r.interface_versions) << " loaded " << r.loaded;
    list("load_errors", r.load_errors);
    list("absent_own", r.absent_own);
    list("absent_elsewhere", r.absent_elsewhere);
    list("missing_dependencies", r.missing_dependencies);
    list("missing_calls", r.missing_calls);
    list("missing_tables", r.missing_tables);
    list("missing_templates", r.missing_templates);
    list("missing_inherits", r.missing_inherits);
    list("missing_methods", r.missing_methods);
    list("feature_tested_methods", r.feature_tested_methods);
    list("kind_methods_missing", r.kind_methods_missing);
    list("ambiguous_methods", r.ambiguous_methods);
    list("session_errors", r.session_errors);
    list("probe_errors", r.probe_errors);
    list("warnings", r.warnings);
    *os << "\n  render ";
    PrintTo(r.render, os);
    *os << "\n  used ";
    PrintTo(r.used, os);
    *os << "}";
}

}  // namespace quarnel_app::addon_harness
