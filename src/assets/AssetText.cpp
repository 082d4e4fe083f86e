/*
 * Reads and replaces element values in blueprint text, handing the parsing to elementtext and
 * deciding where a failure goes. GetDetail and PutDetail look at one per-thread pointer: null
 * means report at once under the procedure's name, otherwise the sinks of the innermost live
 * DetailFailuresTo get the failure. The OffThread variants ignore that pointer and use the sink
 * they are given.
 */
#include "assets/AssetText.h"

#include "foundation/ElementText.h"
#include "foundation/ErrorModule.h"
#include "foundation/RandomId.h"
#include "foundation/SharedState.h"
#include "foundation/TypedText.h"
#include "foundation/myfile.h"
#include "platform/RuntimeError.h"
#include "platform/VbHelpers.h"

namespace assets {
namespace {

// Built on first use, so a hook can be installed even while other files' statics are still being
// initialised.
std::function<void(bool)>& PointerHook() {
  static std::function<void(bool)> hook;
  return hook;
}

void Pointer(bool busy) {
  if (PointerHook()) PointerHook()(busy);
}

constexpr const char* kModule = "frmAssets";

void Report(const RuntimeError& e) { ReportError(kModule, CurrentProcedureName, e.Number(), e.Description()); }

// Head of a chain of nested scopes linked through outer_; they must end in reverse order, on the
// thread that made them.
thread_local DetailFailuresTo* failuresTo = nullptr;

}  // namespace

void SetPointerHook(std::function<void(bool busy)> hook) { PointerHook() = std::move(hook); }

DetailFailuresTo::DetailFailuresTo(elementtext::FailureSink readSink, elementtext::FailureSink writeSink,
                                   elementtext::FailureSink namesSink)
    : read(std::move(readSink)), write(std::move(writeSink)), names(std::move(namesSink)), outer_(failuresTo) {
  failuresTo = this;
}

// An inner scope without `names` hides an outer one that has it. The pointer is good only while
// that scope lives.
const elementtext::FailureSink* NameFailuresTo() { return failuresTo && failuresTo->names ? &failuresTo->names : nullptr; }

DetailFailuresTo::~DetailFailuresTo() { failuresTo = outer_; }

void PointerAfterRead() {
  Pointer(true);
  Pointer(false);
}

void GetDetail(const std::string& xml, int32_t& position, const std::string& tag, std::string& value) {
  if (failuresTo) {
    elementtext::ReadValue(xml, position, tag, value, failuresTo->read);
    return;
  }
  // Opened before the read, because Report looks up CurrentProcedureName at the moment of failure.
  const ProcedureScope procedure("GetDetail");
  Pointer(true);
  elementtext::ReadValue(xml, position, tag, value, Report);
  Pointer(false);
}

void PutDetail(std::string& xml, int32_t& position, const std::string& tag, const std::string& newValue) {
  if (failuresTo) {
    elementtext::ReplaceValue(xml, position, tag, newValue, failuresTo->write);
    return;
  }
  const ProcedureScope procedure("PutDetail");
  elementtext::ReplaceValue(xml, position, tag, newValue, Report);
}

void PutDetailOffThread(std::string& xml, int32_t& position, const std::string& tag, const std::string& newValue,
                        const elementtext::FailureSink& report) {
  elementtext::ReplaceValue(xml, position, tag, newValue, report);
}

void PutNameOffThread(std::string& xml, int32_t& position, const std::string& tag, const std::string& name,
                      const elementtext::FailureSink& report) {
  PutDetailOffThread(xml, position, tag, TypedTextForXml(name), report);
}

void PutName(std::string& xml, int32_t& position, const std::string& tag, const std::string& name) {
  PutDetail(xml, position, tag, TypedTextForXml(name));
}

void RandomID(std::string& identifier) { identifier = NewRandomIdentifier(RandomIdForm::NineDigits); }

void CountUpLevels(const std::string& path, int16_t& levels) {
  // For "..\..\a.dds" the runs of 5, 4 and 3 fail and n = 2 matches, giving 2; six leading runs
  // still give 5.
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
