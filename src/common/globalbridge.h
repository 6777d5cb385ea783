// TEMPORARY BRIDGE, to be deleted once every form takes its state and texts by reference.
//
// The application owns the program state (MINFO) and the helper object (WUtils); Form1 hands them
// to the pages. Forms that have not been converted yet still reach them through the two names
// below, which resolve to the objects the living main window was given (Form1 binds them while it
// exists) or, without a main window (tests of a lone dialog), to a fallback pair owned here.
// New code never includes this header; logic libraries never include it.
#pragma once

#include "common/programstate.h"
#include "common/wutils.h"

namespace common::bridge {

MINFO& state();
WUtils& utils();
// Binds the objects the two names resolve to; null goes back to the fallback pair.
void bind(MINFO* state, WUtils* utils);

}  // namespace common::bridge

namespace common {
inline WUtils& wutils() { return bridge::utils(); }
}  // namespace common

#define ProgramState (::common::bridge::state())
