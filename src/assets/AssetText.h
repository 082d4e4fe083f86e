#pragma once
// The blueprint text helpers every command of the asset editor uses. A converted
// blueprint is held as one 1252 string and searched and changed as plain text: values
// are read with GetDetail and replaced with PutDetail, tag names matched without regard
// to case and as prefixes (the tag Name also finds an element NameX).
//
// Positions are 1-based; 0 means nothing was found. A caller walks a large blueprint
// from front to back by passing the returned position on; each call only searches
// forward from it and never copies the text to read a value.
//
// Failures are told through the central error reporter under the asset editor's name
// and the call goes on as each operation says; nothing here throws.
#include <cstdint>
#include <functional>
#include <string>

#include "foundation/ElementText.h"

namespace assets {

// GetDetail shows the busy pointer of the asset editor while it searches and the
// default pointer when it returns, whichever command calls it. The window installs
// the hook (true: busy); without one nothing is shown.
void SetPointerHook(std::function<void(bool busy)> hook);

// The value of the element `tag` at or after `position`: the text after the ">" that
// ends the first "<tag" found, up to the next "</tag". `position` moves to the "<" of
// that closing tag. When no "<tag" is found (or `position` lies past the end) the
// position becomes 0 and `value` keeps what it held. A start below 1, a missing ">"
// or a missing closing tag is reported (error 5) and ends the same way.
void GetDetail(const std::string& xml, int32_t& position, const std::string& tag, std::string& value);

// Replaces the value of the element GetDetail would read with `newValue` (inserted as
// given). `position` becomes the index the closing tag had before the replacement (not
// adjusted for the change of length). Any failure (tag not found, start below 1, no
// ">" or closing tag) is reported, the position becomes 0 and the text stays unchanged.
void PutDetail(std::string& xml, int32_t& position, const std::string& tag, const std::string& newValue);
// The same for an edit off the window's thread: a failure goes to `report` (told by the
// window later, under this procedure's name), nothing is shown.
void PutDetailOffThread(std::string& xml, int32_t& position, const std::string& tag, const std::string& newValue,
                        const elementtext::FailureSink& report);

// The same with a name of the program's own (a grid's cell, a typed name, a name made
// from them), written in the file's form (TypedTextForXml).
void PutNameOffThread(std::string& xml, int32_t& position, const std::string& tag, const std::string& name,
                      const elementtext::FailureSink& report);
// PutDetail with such a name.
void PutName(std::string& xml, int32_t& position, const std::string& tag, const std::string& name);

// While it lives, GetDetail and PutDetail on its thread hand their failures to `read` and
// `write` (told later by the window) and show no pointer: an edit run off the window's
// thread calls the shared edits unchanged. Given `names`, GetName hands its failure to
// read a display name there too (else it reports it).
class DetailFailuresTo {
 public:
  DetailFailuresTo(elementtext::FailureSink read, elementtext::FailureSink write,
                   elementtext::FailureSink names = nullptr);
  ~DetailFailuresTo();
  DetailFailuresTo(const DetailFailuresTo&) = delete;
  DetailFailuresTo& operator=(const DetailFailuresTo&) = delete;

  elementtext::FailureSink read, write, names;

 private:
  DetailFailuresTo* outer_;
};
// The `names` sink of the DetailFailuresTo alive on this thread; null when there is none.
const elementtext::FailureSink* NameFailuresTo();

// What GetDetail shows of the pointer, shown on the window's thread for a read made under
// DetailFailuresTo.
void PointerAfterRead();

// A fresh nine-digit identifier, 100000000 to 999999999, from the program's one random
// generator (so identifiers drawn in the same moment differ).
void RandomID(std::string& identifier);

// The number of leading "..\" runs of `path`, longest first up to five; `levels` is left
// unchanged when the path does not start with "..\".
void CountUpLevels(const std::string& path, int16_t& levels);

// Deletes the folder with everything in it; nothing is asked. Failures reach the caller.
void VBDeleteFolder(const std::string& folder);

}  // namespace assets
