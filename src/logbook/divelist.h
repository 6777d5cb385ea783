// The dives of the open logbook in order of start time. The list owns its dives; everyone else
// borrows them. Insertion follows the overlap rule: a new dive that overlaps a live dive is
// refused, one that overlaps a dive marked deleted replaces it.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "logbook/diverecord.h"

namespace logbook {

class DiveList {
public:
    enum InsertResult : int {
        Inserted = 0,  // the list owns the dive
        Overlaps = 2,  // refused; the caller still owns the dive
        NoDive = 3,    // null pointer
    };

    DiveList() = default;
    DiveList(const DiveList&) = delete;
    DiveList& operator=(const DiveList&) = delete;
    DiveList(DiveList&&) = default;
    DiveList& operator=(DiveList&&) = default;

    // Two dives overlap when the later one starts no later than the earlier one's start plus the
    // larger of its profile and dive lengths (unsigned 32-bit sums; both ends count).
    static bool overlap(const DiveRecord& a, const DiveRecord& b);

    // Takes the dive when the result is Inserted (dive is then null); otherwise leaves it with the
    // caller. Every dive passed in is first shown to the offer observer (history lists). When it
    // is refused and overlapped is given, *overlapped names the live dive of the list it overlaps.
    // When replaced is given, the dives marked deleted that the new one replaced are added to it
    // (their addresses only: they are gone from the list).
    [[nodiscard]] InsertResult insert(std::unique_ptr<DiveRecord>& dive,
                                      const DiveRecord** overlapped = nullptr,
                                      std::vector<const DiveRecord*>* replaced = nullptr);

    // Removes and frees every dive marked deleted; returns how many went.
    int purgeDeleted();
    // Removes and frees every dive that leaves answers true for, in one pass; returns how many went.
    int removeIf(const std::function<bool(const DiveRecord&)>& leaves);

    bool hasDeleted() const;

    // Takes a dive out of the list and hands it to the caller; null when it is not in the list.
    std::unique_ptr<DiveRecord> take(const DiveRecord* dive);

    void clear();

    // A list of copies of every dive, in the same order and with the same marks, for a save whose
    // bytes are built on another thread while these dives go on changing. No observer comes along.
    DiveList copy() const;

    std::size_t size() const { return dives_.size(); }
    bool empty() const { return dives_.empty(); }
    // Dives not marked deleted.
    int liveCount() const;

    DiveRecord& at(std::size_t index) const { return *dives_[index]; }
    // Position of the dive in the list, or size() when it is not there.
    std::size_t indexOf(const DiveRecord* dive) const;
    DiveRecord* next(const DiveRecord* dive) const;
    DiveRecord* prev(const DiveRecord* dive) const;

    auto begin() const { return dives_.begin(); }
    auto end() const { return dives_.end(); }

    // While one lives, the list trusts that nobody edits start times or lengths of its dives, and
    // a dive that starts after all others is appended without walking the list (loading).
    class BulkInsert {
    public:
        explicit BulkInsert(DiveList& list);
        ~BulkInsert();
        BulkInsert(const BulkInsert&) = delete;
        BulkInsert& operator=(const BulkInsert&) = delete;

    private:
        DiveList& list_;
    };

    void setOfferObserver(std::function<void(const DiveRecord&)> observer) {
        offerObserver_ = std::move(observer);
    }
    // While set, a dive marked deleted that a new dive replaces goes to keeper instead of being
    // freed (a merge that may yet be undone).
    void setReplacedKeeper(std::function<void(std::unique_ptr<DiveRecord>)> keeper) {
        replacedKeeper_ = std::move(keeper);
    }

private:
    static std::uint32_t reach(const DiveRecord& d);
    static std::uint32_t span(const DiveRecord& d);
    bool appendsCleanly(const DiveRecord& d) const;
    std::size_t firstReaching(std::uint32_t start) const;

    std::vector<std::unique_ptr<DiveRecord>> dives_;
    std::function<void(const DiveRecord&)> offerObserver_;
    std::function<void(std::unique_ptr<DiveRecord>)> replacedKeeper_;
    // Largest reach (start plus the larger length) of any dive in the list; kept only during a
    // bulk insert, rebuilt at its first insert.
    std::uint32_t maxReach_ = 0;
    // Largest span (span()) of any dive in the list, kept alongside.
    std::uint32_t maxSpan_ = 0;
    // The list is in order of start time (found with the reach).
    bool ordered_ = false;
    bool reachValid_ = false;
    int bulkDepth_ = 0;
};

}  // namespace logbook
