#pragma once
// The encoder's half that reads XML: each element of a document as the records it stands
// for, handed to a RecordSink in document order.
#include <string_view>

#include "platform/SerzRecords.h"

namespace serz::detail {

// Throws FormatError with the offset in the XML for what the format cannot hold.
void ReadRecords(Source& xml, RecordSink& sink);
void ReadRecords(std::string_view xml, RecordSink& sink);

}  // namespace serz::detail
