#pragma once
// Lists of program-wide values, one list per subsystem. A value is declared once, with
// its start value, by VELDANE_SHARED(list, type, name, start...): that one line makes the
// variable and enters it in its list, so the list's reset is generated from the
// declarations and cannot fall out of step with them. A test walks every list, changes
// each value and proves the reset brings it back.
//
// All of it is used on the user-interface thread only.
#include <array>
#include <functional>
#include <type_traits>
#include <string>
#include <variant>
#include <vector>

#include "platform/VbArray.h"

namespace shared {

// Whether a value equals its start value, and a change away from it (the reset test).
template <typename T>
bool SameAsStart(const T& value, const T& start) {
  return value == start;
}
template <typename T>
bool SameAsStart(const VbArray<T>& value, const VbArray<T>& start) {
  if (value.Dimensioned() != start.Dimensioned()) return false;
  if (!value.Dimensioned()) return true;
  return value.LBound() == start.LBound() && value.Items() == start.Items();
}
inline void ChangeValue(std::string& v) { v += "changed"; }
inline void ChangeValue(bool& v) { v = !v; }
template <typename T>
  requires std::is_arithmetic_v<T>
void ChangeValue(T& v) {
  v = static_cast<T>(v + 7);
}
template <typename T>
void ChangeValue(VbArray<T>& v) {
  v.ReDim(0, v.Dimensioned() ? v.UBound() + 3 : 2);
}
template <typename T, size_t N>
void ChangeValue(std::array<T, N>& v) {
  static_assert(N > 0);
  ChangeValue(v[0]);
}
template <typename T>
void ChangeValue(std::vector<T>& v) {
  v.emplace_back();
}
template <typename... Ts>
void ChangeValue(std::variant<Ts...>& v) {
  v = std::string("changed");
}

class List {
 public:
  struct Entry {
    const char* name;
    std::function<void()> reset;     // puts the value back to its start value
    std::function<bool()> atStart;   // whether it equals its start value
    std::function<void()> change;    // moves it away from its start value
  };
  explicit List(const char* name) : name_(name) { All().push_back(this); }
  List(const List&) = delete;
  List& operator=(const List&) = delete;

  template <typename T>
  bool Add(const char* name, T& value, T start) {
    entries_.push_back({name, [&value, start] { value = start; },
                        [&value, start] { return SameAsStart(value, start); },
                        [&value] { ChangeValue(value); }});
    return true;
  }
  void Reset() const {
    for (const Entry& e : entries_) e.reset();
  }
  const char* Name() const { return name_; }
  const std::vector<Entry>& Entries() const { return entries_; }

  // Every list of the program, in the order they were first used.
  static std::vector<List*>& All() {
    static std::vector<List*> lists;
    return lists;
  }
  static void ResetAll() {
    for (const List* l : All()) l->Reset();
  }

 private:
  const char* name_;
  std::vector<Entry> entries_;
};

}  // namespace shared

// Declares a list: a function returning the one list of that name.
#define VELDANE_SHARED_LIST(list)          \
  inline shared::List& list() {            \
    static shared::List instance(#list);   \
    return instance;                       \
  }

// Declares a program-wide value in a list with its start value (empty when omitted).
#define VELDANE_SHARED(list, type, name, ...) \
  inline type name{__VA_ARGS__};              \
  inline const bool name##InList_ = list().Add<type>(#name, name, type{__VA_ARGS__})
