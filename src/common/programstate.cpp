/*
 * Request codes queue first in first out, each at most once, with 0 meaning none.
 */
#include "common/programstate.h"

#include <algorithm>

void MINFO::postRequest(std::int32_t code) {
    // Refusing 0 keeps takeRequest's empty-queue answer unambiguous.
    if (code == 0 || isRequestWaiting(code)) return;
    requests_.push_back(code);
}

std::int32_t MINFO::takeRequest() {
    if (requests_.empty()) return 0;
    const std::int32_t code = requests_.front();
    requests_.pop_front();
    return code;
}

bool MINFO::isRequestWaiting(std::int32_t code) const {
    return std::find(requests_.begin(), requests_.end(), code) != requests_.end();
}
