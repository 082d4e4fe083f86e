#pragma once
// A one-dimensional array with index bounds chosen when it is dimensioned, as the
// classic ReDim gives them. Reading or writing outside the bounds is run-time error 9.
// An array that was never dimensioned has no elements and every access fails.
#include <cstddef>
#include <vector>

#include "platform/RuntimeError.h"

template <typename T>
class VbArray {
 public:
  VbArray() = default;
  VbArray(long lower, long upper) { ReDim(lower, upper); }

  bool Dimensioned() const { return dimensioned_; }
  long LBound() const { Check(); return lower_; }
  long UBound() const { Check(); return lower_ + static_cast<long>(items_.size()) - 1; }
  long Count() const { return static_cast<long>(items_.size()); }

  // New bounds, every element empty. Bounds with upper < lower are refused (error 9)
  // and leave the array as it was.
  void ReDim(long lower, long upper) {
    if (upper < lower) throw RuntimeError(errnum::kSubscriptOutOfRange);
    items_.assign(static_cast<size_t>(upper - lower + 1), T{});
    lower_ = lower;
    dimensioned_ = true;
  }
  // New upper bound, contents kept.
  void ReDimPreserve(long upper) {
    if (!dimensioned_) {
      ReDim(0, upper);
      return;
    }
    if (upper < lower_) throw RuntimeError(errnum::kSubscriptOutOfRange);
    items_.resize(static_cast<size_t>(upper - lower_ + 1));
  }
  // Grows the upper bound by `step` until `index` fits.
  void GrowToFit(long index, long step) {
    while (!dimensioned_ || index > UBound()) ReDimPreserve((dimensioned_ ? UBound() : -1) + step);
  }
  void Erase() {
    items_.clear();
    dimensioned_ = false;
  }

  T& operator()(long index) { return items_[Offset(index)]; }
  const T& operator()(long index) const { return items_[Offset(index)]; }

  const std::vector<T>& Items() const { return items_; }

  // Same bounds (or both never dimensioned) and equal elements.
  bool operator==(const VbArray& other) const {
    if (dimensioned_ != other.dimensioned_) return false;
    return !dimensioned_ || (lower_ == other.lower_ && items_ == other.items_);
  }

 private:
  void Check() const {
    if (!dimensioned_) throw RuntimeError(errnum::kSubscriptOutOfRange);
  }
  size_t Offset(long index) const {
    Check();
    if (index < lower_ || index > UBound()) throw RuntimeError(errnum::kSubscriptOutOfRange);
    return static_cast<size_t>(index - lower_);
  }

  std::vector<T> items_;
  long lower_ = 0;
  bool dimensioned_ = false;
};
