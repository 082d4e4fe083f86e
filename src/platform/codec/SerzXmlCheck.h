#pragma once
// The check of a well-formed document (IsWellFormed's): one pass over the bytes, built
// for the converter's own output, which is checked before anyone uses it. Nothing is
// made of what it reads: no view or copy of a text or a value, no node; only the names
// of the open elements are kept. It takes exactly what the encoder's reader takes
// (SerzXmlReader.h) and refuses what it refuses.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace serz {

class XmlFormCheck {
 public:
  // The next piece of the text, of any size; false once the text is refused (later
  // pieces are not looked at). Only a markup cut by the piece's end is copied, until the
  // next piece completes it.
  bool Add(std::string_view piece);
  // The text is whole: true when it is one complete, well-formed document.
  bool End();
  // The check of a text held whole, read where it lies.
  static bool Whole(std::string_view text);

 private:
  // Checks from `p` to `end` (`last`: the text ends there): the first byte of a markup
  // the window ends in (to be read again with more bytes), or nullptr when the text is
  // refused.
  const char* Run(const char* p, const char* end, bool last);
  const char* Markup(const char* p, const char* end);
  const char* StartTag(const char* p, const char* end);
  const char* EndTag(const char* p, const char* end);
  const char* Text(const char* p, const char* end);
  // A reference at `amp` ('&'), ended by ';' before `stop` (the end of its text or
  // value) within twelve bytes: the byte after it; `blank` is set when it stands for a
  // blank.
  const char* Reference(const char* amp, const char* end, char stop, bool& blank);
  // The open elements' names copied into a place of their own, as the text they lie in
  // is let go of.
  void KeepNames();
  // The window ends before `at`'s markup can be told: read again from `at`.
  const char* More(const char* at) {
    more_ = true;
    return at;
  }

  std::string carry_;              // an unfinished markup, waiting for the next piece
  // The open elements' names, outermost first: where they lie in the text, until the
  // text is let go of (the end of a piece); then in a copy of their own (KeepNames).
  std::vector<std::string_view> open_;
  // The copies, one after another and eight bytes to spare: the last one made and the
  // one before it (the names are copied from that one into the other).
  std::vector<char> names_[2];
  int kept_ = 0;
  std::vector<std::string_view> attributes_;  // the names of the start tag being read
  bool started_ = false;           // a byte-order mark was looked for
  bool rootSeen_ = false;
  bool refused_ = false;
  bool more_ = false;
};

}  // namespace serz
