#include "logbook/divelist.h"

#include <algorithm>

namespace logbook {

namespace {

// The earlier dive e reaches the later start (unsigned sums, as stored files rely on).
bool reaches(const DiveRecord& e, std::uint32_t laterStart) {
    const std::uint32_t byProfile = e.startTime + static_cast<std::uint32_t>(e.profileLength);
    const std::uint32_t byLength = e.startTime + static_cast<std::uint32_t>(e.diveLength);
    return byProfile >= laterStart || byLength >= laterStart;
}

}  // namespace

bool DiveList::overlap(const DiveRecord& a, const DiveRecord& b) {
    if (a.startTime <= b.startTime && reaches(a, b.startTime)) return true;
    return b.startTime <= a.startTime && reaches(b, a.startTime);
}

std::uint32_t DiveList::reach(const DiveRecord& d) {
    return std::max(d.startTime + static_cast<std::uint32_t>(d.profileLength),
                    d.startTime + static_cast<std::uint32_t>(d.diveLength));
}

// How far past its start a dive reaches a later one: a sum that wraps around reaches no later
// start (it ends below its own start), so such a length counts as none.
std::uint32_t DiveList::span(const DiveRecord& d) {
    std::uint32_t most = 0;
    for (const std::int32_t length : {d.profileLength, d.diveLength}) {
        const auto l = static_cast<std::uint32_t>(length);
        if (d.startTime + l >= d.startTime) most = std::max(most, l);
    }
    return most;
}

// The first node that may reach start: the list is in order of start time, and a node that starts
// more than the largest span before it does not get there.
std::size_t DiveList::firstReaching(std::uint32_t start) const {
    const auto after = std::upper_bound(dives_.begin(), dives_.end(), start,
                                        [](std::uint32_t s, const auto& d) { return s < d->startTime; });
    auto i = static_cast<std::size_t>(after - dives_.begin());
    while (i > 0 && std::uint64_t{dives_[i - 1]->startTime} + maxSpan_ >= start) --i;
    return i;
}

// A dive that starts after every dive of the list overlaps one of them only when that dive's
// reach gets to its start; when no reach does, the walk would end appending it at the tail.
bool DiveList::appendsCleanly(const DiveRecord& d) const {
    if (dives_.empty()) return true;
    if (d.startTime <= dives_.back()->startTime) return false;
    return maxReach_ < d.startTime;
}

DiveList::InsertResult DiveList::insert(std::unique_ptr<DiveRecord>& dive, const DiveRecord** overlapped,
                                        std::vector<const DiveRecord*>* replaced) {
    if (!dive) return NoDive;
    if (offerObserver_) offerObserver_(*dive);

    if (bulkDepth_ > 0 && !reachValid_) {
        maxReach_ = 0;
        maxSpan_ = 0;
        for (const auto& d : dives_) {
            maxReach_ = std::max(maxReach_, reach(*d));
            maxSpan_ = std::max(maxSpan_, span(*d));
        }
        // Inserts keep the order; a start time edited before the bulk insert may not have.
        ordered_ = std::is_sorted(dives_.begin(), dives_.end(),
                                  [](const auto& a, const auto& b) { return a->startTime < b->startTime; });
        reachValid_ = true;
    }
    if (bulkDepth_ > 0) maxSpan_ = std::max(maxSpan_, span(*dive));
    if (bulkDepth_ > 0 && appendsCleanly(*dive)) {
        maxReach_ = dives_.empty() ? reach(*dive) : std::max(maxReach_, reach(*dive));
        reachValid_ = true;
        dives_.push_back(std::move(dive));
        return Inserted;
    }

    // Walk from the head: the first node that starts after the new dive (once it has been tested
    // for overlap) is where it goes; nodes behind it cannot overlap unless that one does. During a
    // bulk insert (a merge of two logbooks) the walk starts at the first node whose span could
    // reach the new dive: the nodes before it neither overlap it nor start after it, so the walk
    // would only pass them.
    std::size_t i = bulkDepth_ > 0 && ordered_ ? firstReaching(dive->startTime) : 0;
    while (i < dives_.size()) {
        DiveRecord& n = *dives_[i];
        if (overlap(n, *dive)) {
            if (!n.deleted) {
                if (overlapped) *overlapped = &n;
                return Overlaps;
            }
            if (replaced) replaced->push_back(dives_[i].get());
            if (replacedKeeper_) replacedKeeper_(std::move(dives_[i]));
            dives_.erase(dives_.begin() + static_cast<std::ptrdiff_t>(i));
            reachValid_ = false;
            continue;
        }
        if (dive->startTime < n.startTime) break;
        ++i;
    }
    if (reachValid_) maxReach_ = std::max(maxReach_, reach(*dive));
    dives_.insert(dives_.begin() + static_cast<std::ptrdiff_t>(i), std::move(dive));
    return Inserted;
}

int DiveList::purgeDeleted() {
    const auto removed = std::erase_if(dives_, [](const auto& d) { return d->deleted; });
    if (removed > 0) reachValid_ = false;
    return static_cast<int>(removed);
}

int DiveList::removeIf(const std::function<bool(const DiveRecord&)>& leaves) {
    const auto removed = std::erase_if(dives_, [&leaves](const auto& d) { return leaves(*d); });
    if (removed > 0) reachValid_ = false;
    return static_cast<int>(removed);
}

bool DiveList::hasDeleted() const {
    return std::any_of(dives_.begin(), dives_.end(), [](const auto& d) { return d->deleted; });
}

std::unique_ptr<DiveRecord> DiveList::take(const DiveRecord* dive) {
    const std::size_t i = indexOf(dive);
    if (i == dives_.size()) return nullptr;
    std::unique_ptr<DiveRecord> taken = std::move(dives_[i]);
    dives_.erase(dives_.begin() + static_cast<std::ptrdiff_t>(i));
    reachValid_ = false;
    return taken;
}

DiveList DiveList::copy() const {
    DiveList copied;
    copied.dives_.reserve(dives_.size());
    for (const auto& dive : dives_) copied.dives_.push_back(std::make_unique<DiveRecord>(*dive));
    return copied;
}

void DiveList::clear() {
    dives_.clear();
    reachValid_ = false;
}

DiveList::BulkInsert::BulkInsert(DiveList& list) : list_(list) {
    if (list_.bulkDepth_++ == 0) list_.reachValid_ = false;
}

DiveList::BulkInsert::~BulkInsert() {
    --list_.bulkDepth_;
}

int DiveList::liveCount() const {
    return static_cast<int>(
        std::count_if(dives_.begin(), dives_.end(), [](const auto& d) { return !d->deleted; }));
}

std::size_t DiveList::indexOf(const DiveRecord* dive) const {
    if (!dive) return dives_.size();
    // The list is ordered by start time, so look there first; fall back to a walk in case a page
    // has edited a start time since the dive was placed.
    auto it = std::lower_bound(dives_.begin(), dives_.end(), dive->startTime,
                               [](const auto& d, std::uint32_t t) { return d->startTime < t; });
    for (; it != dives_.end() && (*it)->startTime == dive->startTime; ++it) {
        if (it->get() == dive) return static_cast<std::size_t>(it - dives_.begin());
    }
    for (std::size_t i = 0; i < dives_.size(); ++i) {
        if (dives_[i].get() == dive) return i;
    }
    return dives_.size();
}

DiveRecord* DiveList::next(const DiveRecord* dive) const {
    const std::size_t i = indexOf(dive);
    return i + 1 < dives_.size() ? dives_[i + 1].get() : nullptr;
}

DiveRecord* DiveList::prev(const DiveRecord* dive) const {
    const std::size_t i = indexOf(dive);
    return i > 0 && i < dives_.size() ? dives_[i - 1].get() : nullptr;
}

}  // namespace logbook
