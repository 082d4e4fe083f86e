#pragma once
// The simulator's binary serialisation format ("SERZ" files: scenarios, tiles,
// blueprints …) and its XML text form, read and written without the simulator's own
// converter.
//
// Binary: the header "SERZ" 00 00 01 00, then a depth-first stream of records (open,
// close, value, vector, nil, reference, blob and the unexplained control record) that
// share one string table and a 255-slot cache of record definitions.
// The control record (kind 'C', 5 bytes) opens many of the simulator's own files (a
// scenario, its network properties, a terrain tile), stands inside the root of an initial
// save, and has no XML form: a decode hands it out as `Kept`, and the encode of that
// file's text writes it back where it stood, where it takes the cache slot it had, so the
// file comes back as it was read.
// XML: the converter's layout: the declaration line, one element per line, one TAB per
// depth, CR LF line ends, typed values as <Name d:type="…">text</Name>.
//
// Both directions stream: decoding writes the XML in pieces to a sink, encoding reads
// the XML in pieces from a source and keeps only the (much smaller) binary in memory.
// Malformed input of either kind throws FormatError with the byte offset of the fault;
// no partial result is handed on.
//
// Where the converter's own output would not be well-formed XML (a carriage return in
// a string, control characters) the decoder writes character references instead, so
// every string survives a round trip; the encoder reads them back.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/codec/SerzTypes.h"

namespace serz {

inline constexpr std::string_view kMagic{"SERZ\0\0\1\0", 8};

// Why a conversion gave nothing when the memory it needed was not there (after the
// file's name, as a FormatError's text is). No conversion lets std::bad_alloc out of the
// file forms below; the in-memory forms throw it, and the program's converter
// (foundation/Converter.h) turns it into this.
inline constexpr std::string_view kNoMemory = "not enough memory to convert the file";

// True when `bytes` start with the format's four magic letters.
bool IsBinary(std::string_view bytes);

class FormatError : public std::runtime_error {
 public:
  FormatError(const std::string& what, std::uint64_t offset);
  std::uint64_t offset() const { return offset_; }
  const std::string& reason() const { return reason_; }

 private:
  std::string reason_;
  std::uint64_t offset_;
};

// Binary → XML text. Throws FormatError. What the XML cannot carry goes to `kept`
// (when given): hand it to the encode of the same file's text.
void DecodeTo(std::string_view binary, Sink& xml, Kept* kept = nullptr);
// `newBlock`, when given, is told of each block of memory the text is written into
// (where it starts and its size) before the writing reaches it: the program asks the
// system there for large pages (platform::AdviseLargePagesWithin); the codec itself
// makes no system call.
using NewTextBlock = void (*)(void* block, std::size_t bytes);
std::string Decode(std::string_view binary, Kept* kept = nullptr, NewTextBlock newBlock = nullptr);
// Decode into `xml`, in the room it already has: a caller decoding many files one after
// another keeps one string, and each text is written where the last one was instead of
// into a fresh block. On a throw `xml` holds no complete text (clear it or decode again).
void DecodeInto(std::string_view binary, std::string& xml, Kept* kept = nullptr, NewTextBlock newBlock = nullptr);

// XML text → binary, with what `kept` holds written where it stood. Throws FormatError.
std::string EncodeFrom(Source& xml, const Kept& kept = {});
std::string Encode(std::string_view xml, const Kept& kept = {});
// The same with the check of a save in the one pass over the XML: each record written is
// read back from the bytes just written, by the decoder's reader, and compared with the
// record the XML gave (as VerifyAgainst does with a finished binary). Throws FormatError:
// for bad XML with the offset in the XML, for a record that does not read back with the
// offset in the binary.
std::string EncodeCheckedFrom(Source& xml, const Kept& kept = {});
std::string EncodeChecked(std::string_view xml, const Kept& kept = {});

// True when `xml` is one complete, well-formed XML document: one root element, nothing
// but blanks, comments and processing instructions outside it, every tag closed in
// order, attributes quoted and given once, only the predefined entities and valid
// character references, no document type declaration: what the encoder's reader takes,
// told in one pass with nothing built from what it reads (XmlFormCheck); a file is read
// in pieces.
bool IsWellFormed(Source& xml);
bool IsWellFormedXml(std::string_view xml);
bool IsWellFormedXmlFile(const std::filesystem::path& xml);

// Re-reads `binary` and compares it, record by record, with what `xml` says it must
// hold. Throws FormatError (offset in the binary) at the first difference.
void VerifyAgainst(Source& xml, std::string_view binary);

// File forms. On failure they return false and set `error` to a message that names the
// file and the byte offset; the output file is then not written (or removed again).
bool DecodeFile(const std::filesystem::path& binary, const std::filesystem::path& xml,
                std::string* error, Kept* kept = nullptr);
bool EncodeFile(const std::filesystem::path& xml, const std::filesystem::path& binary,
                std::string* error, const Kept& kept = {});
// The round-trip guarantee of a save: EncodeFile with the read-back check
// (EncodeCheckedFrom), the XML read once. A binary that does not read back as the same
// records is not written, and the message names the binary and the offset in it.
bool EncodeCheckedFile(const std::filesystem::path& xml, const std::filesystem::path& binary,
                       std::string* error, const Kept& kept = {});
// An XML file read and written again in the converter's layout (without a binary file
// between); a malformed document writes nothing.
bool LayOutFile(const std::filesystem::path& xml, const std::filesystem::path& out, std::string* error);

}  // namespace serz
