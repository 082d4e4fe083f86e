#pragma once
// The route window's own text helpers. They cut values out of (and put values into) the
// XML text of a simulator file as plain text, without decoding anything. Unlike the tag
// helpers of other windows, every search here is case-sensitive. Positions are 1-based;
// 0 means "not found". No helper touches a widget.
//
// Failures (a search from position 0, a missing ">" or closing tag) are reported through
// the central error reporter under the window name "frmDelRoute"; each helper then
// returns as its comment says, and the caller goes on.
#include <cstdint>
#include <string>
#include <vector>

namespace routetext {

// The value of the first element `<tag` at or after `position`: the text between the end
// of its opening tag and the next `</tag`. Position moves to the "<" of that closing tag.
// Nothing found: position 0 and value "". A failure is reported and leaves both as they
// were. Stores no procedure name of its own.
void GetDetail(const std::string& text, int32_t& position, const std::string& tag, std::string& value);
// The same cut reporting nothing and naming no procedure, for a worker thread: false
// (position and value as they were, or partly cut) where GetDetail would report a failure.
bool GetDetailQuietly(const std::string& text, int32_t& position, const std::string& tag, std::string& value);

// The text of the element whose attribute value begins with `tag` (searched as `="tag`),
// up to the next `</e`. Nothing found: position 0, value unchanged. A failure throws
// RuntimeError for the caller's handler.
void GetDetail2(const std::string& text, int32_t& position, const std::string& tag, std::string& value);
// The same naming no procedure, for a worker thread: false where GetDetail2 would throw.
bool GetDetail2Quietly(const std::string& text, int32_t& position, const std::string& tag, std::string& value);

// Provider and product of the blueprint reference at or before `position` (the last
// "<Provider" wholly inside the first `position` characters). Each failing step is
// reported and the next one runs; an output whose cut failed keeps its value. Position
// is not changed.
void GetProvider(int32_t& position, std::string& provider, std::string& product, const std::string& text);
// The same cuts reporting nothing and naming no procedure, for a worker thread: false
// when a step would fail (GetProvider then reports it), the outputs then incomplete.
bool GetProviderQuietly(int32_t position, std::string& provider, std::string& product, const std::string& text);

// Replaces the value of the first element `<tag` at or after `position` with `newValue`
// and leaves position on the ">" that ends its opening tag, so a second call from there
// changes the next element of that name. A failure is reported: position 0, text unchanged.
void PutDetail(std::string& text, int32_t& position, const std::string& tag, const std::string& newValue);
// The same with the position held as a double; afterwards it is the old index of the
// closing tag.
void PutDetail3(std::string& text, double& position, const std::string& tag, const std::string& newValue);

// Target := source without repeated neighbours and without empty entries after the first
// (case-sensitive); the first entry is always kept. A caller sorts the list first.
void RemD2(const std::vector<std::string>& source, std::vector<std::string>& target);

// Deletes the folder and everything in it, permanently and without a question.
void VBDeleteFolder(const std::string& path);

}  // namespace routetext
