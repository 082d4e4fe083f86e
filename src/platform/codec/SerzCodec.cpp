/*
 * Moves SERZ data between files and the codec, turning the codec's FormatError and a failed
 * allocation into a false return and a message that names the path. Decoding loads the whole
 * binary and then streams text into the output; encoding streams the XML in and holds the finished
 * binary in memory before the output is opened. The stream adapters report no I/O errors
 * themselves, so their callers look at the stream's state once the codec has returned. Laying out
 * chains both directions through a binary in memory.
 */
#include "platform/codec/SerzCodec.h"

#include <filesystem>
#include <fstream>
#include <new>
#include <string>

#include "platform/codec/SerzRecords.h"

namespace fs = std::filesystem;

namespace serz {
namespace {

using detail::ReadBackError;

// Borrows the stream, which must outlive it. A read error and the end of the file both look like a
// short count here; the caller tells them apart with bad().
class FileSource : public Source {
 public:
  explicit FileSource(std::ifstream& in) : in_(in) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    in_.read(buffer, static_cast<std::streamsize>(size));
    return static_cast<std::size_t>(in_.gcount());
  }

 private:
  std::ifstream& in_;
};

class FileSink : public Sink {
 public:
  explicit FileSink(std::ofstream& out) : out_(out) {}
  // A failed write leaves the stream in a failed state and later writes do nothing, so one check
  // after close is enough.
  void Write(std::string_view bytes) override {
    out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

 private:
  std::ofstream& out_;
};

// The whole file in one allocation of its size, read straight into it.
bool ReadWhole(const fs::path& p, std::string& out, std::string* error) {
  std::ifstream in(p, std::ios::binary);
  std::error_code ec;
  const auto size = fs::file_size(p, ec);
  // Tested before the resize, because a failed file_size returns the largest value of its type.
  if (!in || ec) {
    if (error) *error = p.string() + ": cannot be read";
    return false;
  }
  out.resize(static_cast<std::size_t>(size));
  in.read(out.data(), static_cast<std::streamsize>(out.size()));
  // A file that shrank in the meantime gives fewer bytes than its size; the unread tail is cut
  // off.
  out.resize(static_cast<std::size_t>(in.gcount()));
  if (in.bad()) {
    if (error) *error = p.string() + ": cannot be read";
    return false;
  }
  if (out.size() == size) {  // a file that grew while it was read: the rest too
    // The last, partly filled block makes read fail but still counts: 5000 extra bytes arrive as
    // 4096, then 904, then 0, which ends the loop.
    char more[1 << 12];
    while (in.read(more, sizeof more) || in.gcount() > 0) out.append(more, static_cast<std::size_t>(in.gcount()));
    if (in.bad()) {
      if (error) *error = p.string() + ": cannot be read";
      return false;
    }
  }
  return true;
}

std::string Describe(const fs::path& p, const FormatError& e) {
  return p.string() + ": byte " + std::to_string(e.offset()) + ": " + e.reason();
}

}  // namespace

// what() carries the offset, reason() does not, so Describe can put the path first without giving
// the offset twice.
FormatError::FormatError(const std::string& what, std::uint64_t offset)
    : std::runtime_error("byte " + std::to_string(offset) + ": " + what), reason_(what), offset_(offset) {}

// Input shorter than four bytes gives a shorter view, which compares unequal.
bool IsBinary(std::string_view bytes) { return bytes.substr(0, 4) == kMagic.substr(0, 4); }

bool IsWellFormedXmlFile(const fs::path& xml) {
  std::ifstream in(xml, std::ios::binary);
  if (!in) return false;
  FileSource source(in);
  return IsWellFormed(source) && !in.bad();
}

namespace {

// Decodes `bytes` (read from `source`, which errors name) into the file `xml`.
bool DecodeBytesToFile(std::string_view bytes, const fs::path& source, const fs::path& xml, std::string* error,
                       Kept* kept = nullptr) {
  std::ofstream out(xml, std::ios::binary | std::ios::trunc);
  if (!out) {
    if (error) *error = xml.string() + ": cannot be written";
    return false;
  }
  std::string message;
  try {
    FileSink sink(out);
    DecodeTo(bytes, sink, kept);
    // Closing flushes the buffer, so a full disk may show only now; the stream is tested after it.
    out.close();
    if (!out) message = xml.string() + ": cannot be written";
  } catch (const FormatError& e) {
    message = Describe(source, e);
  } catch (const std::bad_alloc&) {
    message = source.string() + ": " + std::string(kNoMemory);
  }
  if (message.empty()) return true;
  // Closed before removal, since Windows may refuse to delete an open file. The removal's own
  // error is dropped in favour of the first cause.
  out.close();
  std::error_code ec;
  fs::remove(xml, ec);
  if (error) *error = message;
  return false;
}

}  // namespace

bool DecodeFile(const fs::path& binary, const fs::path& xml, std::string* error, Kept* kept) {
  std::string bytes;
  try {
    if (!ReadWhole(binary, bytes, error)) return false;
  } catch (const std::bad_alloc&) {
    if (error) *error = binary.string() + ": " + std::string(kNoMemory);
    return false;
  }
  return DecodeBytesToFile(bytes, binary, xml, error, kept);
}

namespace {

// The XML file streamed through the encoder (with the read-back check or without); the
// binary is written straight out in one piece.
bool EncodeFileWith(const fs::path& xml, const fs::path& binary, bool readBack, const Kept& kept, std::string* error) {
  std::ifstream in(xml, std::ios::binary);
  if (!in) {
    if (error) *error = xml.string() + ": cannot be read";
    return false;
  }
  std::string bytes;
  try {
    FileSource source(in);
    bytes = readBack ? EncodeCheckedFrom(source, kept) : EncodeFrom(source, kept);
  } catch (const ReadBackError& e) {
    if (error) *error = Describe(binary, e);
    return false;
  } catch (const FormatError& e) {
    if (error) *error = Describe(xml, e);
    return false;
  } catch (const std::bad_alloc&) {
    if (error) *error = xml.string() + ": " + std::string(kNoMemory);
    return false;
  }
  // A read error reached the encoder as an early end of input, so even a successful encode is
  // refused here, before the output is touched.
  if (in.bad()) {
    if (error) *error = xml.string() + ": cannot be read";
    return false;
  }
  std::ofstream out(binary, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  // One test covers a failed open, write or flush.
  if (!out) {
    std::error_code ec;
    fs::remove(binary, ec);
    if (error) *error = binary.string() + ": cannot be written";
    return false;
  }
  return true;
}

}  // namespace

bool EncodeFile(const fs::path& xml, const fs::path& binary, std::string* error, const Kept& kept) {
  return EncodeFileWith(xml, binary, false, kept, error);
}

bool EncodeCheckedFile(const fs::path& xml, const fs::path& binary, std::string* error, const Kept& kept) {
  return EncodeFileWith(xml, binary, true, kept, error);
}

bool LayOutFile(const fs::path& xml, const fs::path& out, std::string* error) {
  std::ifstream in(xml, std::ios::binary);
  if (!in) {
    if (error) *error = xml.string() + ": cannot be read";
    return false;
  }
  std::string binary;
  try {
    FileSource source(in);
    // Encoded with nothing kept, as control records have no XML form and could not appear in the
    // new text.
    binary = EncodeFrom(source);
  } catch (const FormatError& e) {
    if (error) *error = Describe(xml, e);
    return false;
  } catch (const std::bad_alloc&) {
    if (error) *error = xml.string() + ": " + std::string(kNoMemory);
    return false;
  }
  if (in.bad()) {
    if (error) *error = xml.string() + ": cannot be read";
    return false;
  }
  return DecodeBytesToFile(binary, xml, out, error);
}

}  // namespace serz
