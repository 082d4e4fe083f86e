#pragma once
// The codec's values that the rest of the program holds and passes on without calling
// the codec: what a decode keeps for the encode of the same file's text, and the piece
// by piece source and sink of text. Kept apart from SerzCodec.h so the converter's
// interface, which most of the program includes, does not change when the codec does.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace serz {

// The original bytes of the values whose XML text does not give them back, each with
// the place of its element in the document (SerzKept.h). Made by a decode, never changed.
class KeptValues;
// The control records inside elements and the child counts the XML does not give, each
// with its element (SerzKept.h). Made by a decode, never changed.
class KeptLayout;

// What a binary holds that its XML text does not, for the encode of that file's text:
// - the payloads of the control records before its root element (5 bytes each, in
//   order; most files have one or none);
// - element names whose XML form reads back as another name: a name holding '-' (the
//   root "Scenario_<GUID>" of an initial save), which the XML form otherwise gives for
//   "::", or the name "e", which otherwise stands for the empty name; each as
//   {XML form, name in the binary};
// - values whose text gives other bytes: vector floats that seven decimals do not pin
//   down, bool bytes other than 0 and 1, a single's signalling NaN. An element whose text
//   is still exactly what was decoded at its place is written with its original bytes;
//   an edited one from its text;
// - the layout: control records inside an element (written back before the child they
//   stood before, or at its end) or after the root, and child counts other than the
//   number of children (an initial save's root says 0). An element with as many children
//   as it had keeps its count; one with children added or removed gets its true count.
// A binary made from XML alone has none of them.
struct Kept {
  std::string control;
  std::vector<std::pair<std::string, std::string>> names{};
  std::shared_ptr<const KeptValues> values{};
  std::shared_ptr<const KeptLayout> layout{};
  bool empty() const { return control.empty() && names.empty() && values == nullptr && layout == nullptr; }
  bool operator==(const Kept& other) const;
};

// Where decoded XML or encoded bytes go, piece by piece.
class Sink {
 public:
  virtual ~Sink() = default;
  virtual void Write(std::string_view bytes) = 0;
};

// Where XML text comes from, piece by piece. Read returns 0 at the end.
class Source {
 public:
  virtual ~Source() = default;
  virtual std::size_t Read(char* buffer, std::size_t size) = 0;
};

}  // namespace serz
