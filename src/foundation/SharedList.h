#pragma once
// Lists of shared values, one list or more per subsystem, each in its folder's
// <Name>Shared.h (foundation/SharedState.h holds only the program-wide ones). A value is
// declared once, with its start value, by VELDANE_SHARED(list, type, name, start...):
// that one line makes the variable and enters it in its list, so the list's reset is
// generated from the declarations and cannot fall out of step with them. A window's state
// object is a member of its window; one whose state outlives the window (a struct whose
// default value is its start state) is its class's static, entered in its list with
// AddState so the same reset puts it back. ResetSharedState() resets every list; a test
// walks every list, changes each value and proves the reset brings it back, so no test
// puts a value back by hand.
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

// A step a test may replace: empty runs the real step. Two hooks are the same when both
// are empty or both are set (the reset test's notion of "at its start value").
template <typename Signature>
class Hook : public std::function<Signature> {
 public:
  using std::function<Signature>::function;
  using std::function<Signature>::operator=;
  Hook() = default;
  bool operator==(const Hook& other) const {
    return static_cast<bool>(*this) == static_cast<bool>(other);
  }
};
template <typename R, typename... Args>
void ChangeValue(Hook<R(Args...)>& v) {
  v = [](Args...) { return R(); };
}
// A state object: a struct with `bool operator==(const T&) const = default;` and a
// `void ChangeValue(T&)` beside it (found by argument-dependent lookup) that moves one of
// its fields.

class List {
 public:
  struct Entry {
    const char* name;
    std::function<void()> reset;     // puts the value back to its start value
    std::function<bool()> atStart;   // whether it equals its start value
    std::function<void()> change;    // moves it away from its start value
    const void* address;             // the value itself
  };
  explicit List(const char* name) : name_(name) { All().push_back(this); }
  List(const List&) = delete;
  List& operator=(const List&) = delete;

  template <typename T>
  bool Add(const char* name, T& value, T start) {
    entries_.push_back({name, [&value, start] { value = start; },
                        [&value, start] { return SameAsStart(value, start); },
                        [&value] { ChangeValue(value); }, &value});
    return true;
  }
  // A state object: reset by assigning a fresh T (it may hold what cannot be copied).
  template <typename T>
  bool AddState(const char* name, T& value) {
    entries_.push_back({name, [&value] { value = T{}; }, [&value] { return value == T{}; },
                        [&value] { ChangeValue(value); }, &value});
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
  // Puts one listed value back through its list's reset (a test that runs several cases
  // in one body starts each from the start value); false when no list holds it.
  static bool ResetEntry(const void* address) {
    for (const List* l : All())
      for (const Entry& e : l->entries_)
        if (e.address == address) {
          e.reset();
          return true;
        }
    return false;
  }

 private:
  const char* name_;
  std::vector<Entry> entries_;
};

// Puts `value`, a value or state object of a list, back to its start value.
template <typename T>
bool ResetToStart(T& value) {
  return List::ResetEntry(&value);
}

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
