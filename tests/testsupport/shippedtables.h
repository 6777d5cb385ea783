// The table file the program ships (computed at build time by dctgen), read once through the
// program's reader, for the tests that judge dives against it. The test defines
// PELAGORDIN_TABLE_FILE as the file's path.
#pragma once

#include <gtest/gtest.h>

#include "deco/logic/decotables.h"

namespace testsupport {

inline const deco::DecoTables& shippedTables() {
    static const deco::DecoTables tables = [] {
        deco::DecoTables t;
        EXPECT_EQ(deco::loadDecoTables(PELAGORDIN_TABLE_FILE, t), deco::TableLoadResult::Loaded);
        return t;
    }();
    return tables;
}

// The highest altitude of the shipped set that serves altitude (m): its tables are computed for it.
inline double shippedSetTop(int altitude) {
    for (const deco::DecoSet& set : shippedTables().sets)
        if (set.altitudeFrom <= altitude && altitude <= set.altitudeTo) return set.altitudeTo;
    ADD_FAILURE() << "no shipped set serves " << altitude << " m";
    return altitude;
}

}  // namespace testsupport
