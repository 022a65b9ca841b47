#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace player::avm1 {

// The quicksort the old player ran for Array.sort and sortOn. Movies see
// every call of a script's compare function (and rely on where equal or
// inconsistently ordered elements end up), so the exact order of the
// comparisons matters, not only the result: the first element of a range is
// the pivot and is always passed first, the left scan stops on anything not
// below the pivot, the right scan stops only on something below it, a swap
// is followed by looking at both swapped elements again, and a range of two
// takes a single comparison.
//
// compare(a, b) answers <0, 0 or >0 for the items at a and b. The ranges
// wait on an explicit stack, so a hostile array cannot exhaust the native
// stack however unbalanced the partitions get.
template <class T, class Compare>
void oldPlayerQuickSort(std::vector<T>& items, Compare compare)
{
    if (items.size() < 2) return;
    // A compare function that contradicts itself can make both scans stop at
    // the same two elements for ever; past this many fruitless swaps in a
    // row the scans are moved on by force so the sort always ends.
    constexpr int kMaxFruitlessSwaps = 1000;
    std::vector<std::pair<std::size_t, std::size_t>> ranges{{0, items.size() - 1}};
    while (!ranges.empty()) {
        auto [lo, hi] = ranges.back();
        ranges.pop_back();
        if (hi <= lo) continue;
        if (hi == lo + 1) {
            if (compare(items[lo], items[hi]) > 0) std::swap(items[lo], items[hi]);
            continue;
        }
        const T pivot = items[lo];
        std::size_t i = lo + 1;
        std::size_t j = hi;
        std::size_t lastI = 0, lastJ = 0;
        int fruitless = 0;
        for (;;) {
            while (i <= hi && compare(pivot, items[i]) > 0) ++i;
            if (i > hi) {
                // Everything is below the pivot: it belongs at the end.
                j = hi;
                break;
            }
            // The element the left scan stopped on is known not to belong
            // below the pivot; the right scan does not ask about it again.
            if (j == i) --j;
            while (j > lo && compare(pivot, items[j]) <= 0) --j;
            if (i >= j) break;
            std::swap(items[i], items[j]);
            fruitless = (i == lastI && j == lastJ) ? fruitless + 1 : 0;
            lastI = i;
            lastJ = j;
            if (fruitless >= kMaxFruitlessSwaps) {
                ++i;
                --j;
                fruitless = 0;
                if (i > j) break;
            }
        }
        std::swap(items[lo], items[j]);
        // The left part is sorted first, as the recursion of the old player did.
        if (j + 1 < hi) ranges.emplace_back(j + 1, hi);
        if (j > lo + 1) ranges.emplace_back(lo, j - 1);
    }
}

}  // namespace player::avm1
