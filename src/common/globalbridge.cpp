/*
 * Each accessor returns its bound object, or else a static fallback created on first use; bind
 * sets both pointers together, and a null one reverts its accessor.
 */
#include "common/globalbridge.h"

namespace common::bridge {
namespace {

MINFO& fallbackState() {
    static MINFO instance;
    return instance;
}

WUtils& fallbackUtils() {
    static WUtils instance;
    return instance;
}

MINFO* boundState = nullptr;
WUtils* boundUtils = nullptr;

}  // namespace

MINFO& state() { return boundState ? *boundState : fallbackState(); }
WUtils& utils() { return boundUtils ? *boundUtils : fallbackUtils(); }

void bind(MINFO* state, WUtils* utils) {
    boundState = state;
    boundUtils = utils;
}

}  // namespace common::bridge
