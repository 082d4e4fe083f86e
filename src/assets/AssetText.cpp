#include "assets/AssetText.h"

#include "foundation/ErrorModule.h"
#include "foundation/RandomId.h"
#include "foundation/SharedState.h"
#include "foundation/myfile.h"
#include "platform/RuntimeError.h"
#include "platform/VbHelpers.h"

namespace assets {
namespace {

std::function<void(bool)>& PointerHook() {
  static std::function<void(bool)> hook;
  return hook;
}

void Pointer(bool busy) {
  if (PointerHook()) PointerHook()(busy);
}

constexpr const char* kModule = "frmAssets";

// Case-insensitive forward search; error 5 for a start below 1.
long Find(long start, const std::string& text, const std::string& what) {
  return vb::InStr(start, text, what, vb::Compare::Text);
}

void Report(const RuntimeError& e) { ReportError(kModule, CurrentProcedureName, e.Number(), e.Description()); }

}  // namespace

void SetPointerHook(std::function<void(bool busy)> hook) { PointerHook() = std::move(hook); }

void GetDetail(const std::string& xml, int32_t& position, const std::string& tag, std::string& value) {
  const ProcedureScope procedure("GetDetail");
  Pointer(true);
  long open = 0;
  try {
    open = Find(position, xml, "<" + tag);
  } catch (const RuntimeError& e) {
    Report(e);  // a start below 1
  }
  if (open == 0) {
    position = 0;
    Pointer(false);
    return;
  }
  // Each failing step is reported and the next one runs, as the classic handler did:
  // a missing ">" fails both the closing-tag search and the cut.
  long close = 0;
  const long gt = Find(open, xml, ">");
  try {
    if (gt == 0) throw RuntimeError(errnum::kInvalidProcedureCall);
    close = Find(gt, xml, "</" + tag);
  } catch (const RuntimeError& e) {
    Report(e);
  }
  try {
    const long length = close - gt - 1;
    if (close == 0 || gt == 0 || length < 0) throw RuntimeError(errnum::kInvalidProcedureCall);
    value = xml.substr(static_cast<size_t>(gt), static_cast<size_t>(length));
  } catch (const RuntimeError& e) {
    Report(e);
  }
  position = static_cast<int32_t>(gt == 0 ? 0 : close);
  Pointer(false);
}

void PutDetail(std::string& xml, int32_t& position, const std::string& tag, const std::string& newValue) {
  const ProcedureScope procedure("PutDetail");
  try {
    const long open = Find(position, xml, "<" + tag);
    if (open == 0) throw RuntimeError(errnum::kInvalidProcedureCall);
    const long gt = Find(open, xml, ">");
    if (gt == 0) throw RuntimeError(errnum::kInvalidProcedureCall);
    const long close = Find(gt, xml, "</" + tag);
    if (close == 0) throw RuntimeError(errnum::kInvalidProcedureCall);
    std::string result;
    result.reserve(xml.size() + newValue.size());
    result.append(xml, 0, static_cast<size_t>(gt));
    result += newValue;
    result.append(xml, static_cast<size_t>(close - 1), std::string::npos);
    xml.swap(result);
    position = static_cast<int32_t>(close);
  } catch (const RuntimeError& e) {
    Report(e);
    position = 0;
  }
}

void RandomID(std::string& identifier) { identifier = NewRandomIdentifier(RandomIdForm::NineDigits); }

void CountUpLevels(const std::string& path, int16_t& levels) {
  for (int16_t n = 5; n >= 1; --n) {
    std::string run;
    for (int i = 0; i < n; ++i) run += "..\\";
    if (path.compare(0, run.size(), run) == 0) {
      levels = n;
      return;
    }
  }
}

void VBDeleteFolder(const std::string& folder) { DeleteFolder(folder); }

}  // namespace assets
