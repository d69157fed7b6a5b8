// Sorted name tables: the order in which the programs sort the tables they
// read from their configuration (newsgroups, aliases, areas) and search them.
//
// A table is filled once from its configuration block, sorted once and then
// only searched by binary search, so sorting and searching must agree on one
// order.  That order is plain byte order of the names as unsigned values, a
// name coming before a longer name that it begins ("comp" before
// "comp.lang").  For names without control bytes this is the order of the
// same names padded with spaces to a fixed width, the classic form of these
// tables; here names are kept whole, whatever their length.
//
// The sort is a gap (Shell) sort: the gap starts at half the count and is
// halved down to 1; for each gap, passes compare every position with the one
// a gap further on and exchange the two only when the first is strictly
// greater; the next pass runs up to the position of the last exchange, and
// the passes for one gap stop when a pass exchanges nothing.  Entries with
// equal names end up in no defined order.
#ifndef COMMON_NAME_TABLE_H_
#define COMMON_NAME_TABLE_H_

#include <cstddef>
#include <string_view>
#include <utility>

namespace gw {

// <0, 0 or >0 as a sorts before, with or after b.
int CompareNames(std::string_view a, std::string_view b);

// Sorts the `n` entries from `v` on with the gap sort above; `name_of(entry)`
// gives an entry's name.
template <typename T, typename NameOf>
void GapSort(T* v, size_t n, NameOf name_of) {
  for (size_t gap = n / 2; gap > 0; gap /= 2) {
    size_t limit = n - gap;  // positions 0 .. limit-1 are compared
    while (limit > 0) {
      size_t last = 0;
      bool exchanged = false;
      for (size_t i = 0; i < limit; ++i) {
        if (CompareNames(name_of(v[i]), name_of(v[i + gap])) > 0) {
          std::swap(v[i], v[i + gap]);
          last = i;
          exchanged = true;
        }
      }
      if (!exchanged) break;
      limit = last + 1 > gap ? last + 1 - gap : 0;
    }
  }
}

// Binary search of the `n` entries from `v` on, sorted by GapSort; returns
// the index of an entry named `name`, or -1.
template <typename T, typename NameOf>
long FindName(const T* v, size_t n, std::string_view name, NameOf name_of) {
  long low = 0;
  long high = long(n) - 1;
  while (low <= high) {
    const long mid = low + (high - low) / 2;
    const int c = CompareNames(name_of(v[mid]), name);
    if (c == 0) return mid;
    if (c < 0) {
      low = mid + 1;
    } else {
      high = mid - 1;
    }
  }
  return -1;
}

}  // namespace gw

#endif  // COMMON_NAME_TABLE_H_
