#pragma once
// The encoder's half that reads XML: each element of a document as the records it stands
// for, handed to a RecordSink in document order.
#include <string_view>

#include "platform/codec/SerzRecords.h"

namespace serz::detail {

// Throws FormatError with the offset in the XML for what the format cannot hold. `kept`:
// what the decode of the same file kept of it (Kept).
void ReadRecords(Source& xml, RecordSink& sink, const Kept& kept);
void ReadRecords(std::string_view xml, RecordSink& sink, const Kept& kept);

}  // namespace serz::detail
