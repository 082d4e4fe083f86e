#pragma once
// The full-detail archive list's measures: each archive's size and date and the size of
// the folder holding it (every file below it), measured on the shared worker pool a run
// of folders a piece. Each folder is listed once a piece, and that listing's look at
// each file serves the folder's archives as well.
//
// A finder hands its archives over one at a time as its walk keeps them, with what its
// look at each one saw (the archive then needs no look of its own), and begins the
// measures as soon as the walk ends, so the pool measures while the result grid opens
// and reads its lists (not during the walk, whose one thread sets the walk's pace and
// would lose its share of a busy machine to the pool's). The grid takes the measures
// piece by piece in order and lists each piece's rows while the next ones are measured.
//
// Used on one thread (the window's).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Worker.h"

namespace resultgrid {

class ArchiveMeasures {
 public:
  // One archive's measures; a value that could not be read is empty.
  struct Measure {
    std::optional<double> size, folderSize;
    std::optional<std::string> date;  // yyyyMMdd, local time
  };

  // What a walk's look at an archive saw.
  struct Seen {
    double size = 0;
    std::int64_t lastWriteSeconds = 0;  // since 1970, UTC
  };

  ArchiveMeasures();
  ~ArchiveMeasures();
  ArchiveMeasures(const ArchiveMeasures&) = delete;
  ArchiveMeasures& operator=(const ArchiveMeasures&) = delete;

  // An archive of the list (its internal path), after the ones added before it; `seen`
  // is what a look at it saw, when one did. An archive seen is measured by what was seen
  // when its folder's listing holds it; else it is looked at.
  void Add(std::string path, std::optional<Seen> seen = std::nullopt);
  // Hands every archive added so far to the pool. The ones added later are handed by
  // the next Begin or by TakeInOrder.
  void Begin();
  // Whether the archives added are `count`, the i-th of them `path(i)`.
  bool Holds(std::size_t count, const std::function<const std::string&(std::size_t)>& path) const;
  // Hands every piece's measures to `take`, in the order the archives were added, each
  // as soon as it and those before it are measured. Once.
  void TakeInOrder(const std::function<void(std::vector<Measure>&& piece)>& take);

 private:
  struct Piece {
    std::vector<std::string> paths;
    std::vector<std::optional<Seen>> seen;
  };

  Piece open_;                                    // added, not yet in a piece
  std::vector<std::shared_ptr<const Piece>> cut_;  // each piece's archives, in order
  std::size_t handed_ = 0;         // the pieces of cut_ handed to the pool
  std::size_t count_ = 0;
  work::InOrder<std::vector<Measure>> pieces_;
};

}  // namespace resultgrid
