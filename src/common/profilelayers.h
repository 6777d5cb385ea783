// The layers of a dive's profile drawing that the user switches on and off, the same on the
// profile-graph page and on paper (the printed logbook takes them from its options word).
#pragma once

namespace common {

struct ProfileLayers {
    bool profile = true;       // the profile line with its start-of-ascent circle
    bool decoProfile = false;  // the deco-calculation staircase
    bool notes = true;         // the notes (and, on screen, the link icons)
    bool thermoclines = true;
};

}  // namespace common
