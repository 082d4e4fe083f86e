#include "routetools/RouteText.h"

#include <algorithm>

#include "foundation/ElementText.h"
#include "foundation/ErrorModule.h"
#include "foundation/SharedState.h"
#include "foundation/myfile.h"
#include "platform/RuntimeError.h"
#include "platform/VbHelpers.h"
#include "resultgrid/frmListRS.h"

namespace routetext {
namespace {

constexpr const char* kWindow = "frmDelRoute";

void Report(const RuntimeError& e) { ReportError(kWindow, e); }

// One search that must succeed: a start below 1 or a text not found is error 5.
long Need(long start, const std::string& text, const std::string& find) {
  if (start < 1) throw RuntimeError(errnum::kInvalidProcedureCall);
  const long at = vb::InStr(start, text, find);
  if (at == 0) throw RuntimeError(errnum::kInvalidProcedureCall);
  return at;
}

// The positions of the opening tag, the ">" ending it and the closing tag.
struct Element {
  long open = 0, openEnd = 0, close = 0;
};

Element FindElement(const std::string& text, long position, const std::string& tag) {
  Element e;
  e.open = Need(position, text, "<" + tag);
  e.openEnd = Need(e.open, text, ">");
  e.close = Need(e.openEnd, text, "</" + tag);
  return e;
}

}  // namespace

void GetDetail(const std::string& text, int32_t& position, const std::string& tag, std::string& value) {
  // The result window's reader behaves alike except that it leaves the value alone when
  // nothing is found and names itself for error reports.
  // The caller's name is held by a scope of its own, so it is the one in place again
  // after the reader (and when its failure is reported).
  const std::string caller = CurrentProcedureName;
  const ProcedureScope scope(caller);
  int32_t pos = position;
  std::string found;
  if (!RunStep(kWindow, [&] { frmListRS::GetDetail(text, pos, tag, found); })) return;
  position = pos;
  value = pos == 0 ? std::string() : found;
}

bool GetDetailQuietly(const std::string& text, int32_t& position, const std::string& tag, std::string& value) {
  int32_t pos = position;
  std::string found;
  try {
    frmListRS::CutDetail(text, pos, tag, found);
  } catch (const RuntimeError&) {
    return false;
  }
  position = pos;
  value = pos == 0 ? std::string() : found;
  return true;
}

namespace {

// The cut of GetDetail2, naming no procedure.
void Detail2(const std::string& text, int32_t& position, const std::string& tag, std::string& value) {
  if (position < 1) throw RuntimeError(errnum::kInvalidProcedureCall);
  const long p1 = vb::InStr(position, text, "=\"" + tag);
  if (p1 == 0) {
    position = 0;
    return;
  }
  const long p2 = Need(p1, text, ">");
  const long p3 = Need(p2, text, "</e");
  value = elementtext::StoredSlice(text, static_cast<size_t>(p2), p3 - p2 - 1);
  position = static_cast<int32_t>(p3);
}

}  // namespace

void GetDetail2(const std::string& text, int32_t& position, const std::string& tag, std::string& value) {
  const ProcedureScope procedure("GetDetail2");
  Detail2(text, position, tag, value);
}

bool GetDetail2Quietly(const std::string& text, int32_t& position, const std::string& tag, std::string& value) {
  try {
    Detail2(text, position, tag, value);
  } catch (const RuntimeError&) {
    return false;
  }
  return true;
}

namespace {

// The cuts of GetProvider, each run through `step`, which decides what a failure does.
template <typename Step>
void ProviderSteps(int32_t position, std::string& provider, std::string& product, const std::string& text,
                   Step&& step) {
  const std::string opening = "<Provider";
  long p1 = 0, p2 = 0, q1 = 0, q2 = 0;
  step([&] {
    // Wholly within the first `position` characters (a backward search from there).
    const long within = std::min<long>(static_cast<long>(position), static_cast<long>(text.size()));
    p1 = within >= 1 ? vb::InStrRev(text, opening, within) : 0;
    if (p1 == 0) throw RuntimeError(errnum::kInvalidProcedureCall);
  });
  step([&] { p2 = Need(p1, text, ">"); });
  step([&] {
    const long p3 = Need(p2, text, "<");
    provider = elementtext::StoredSlice(text, static_cast<size_t>(p2), p3 - p2 - 1);
  });
  step([&] { q1 = Need(p1, text, "<Product"); });
  step([&] { q2 = Need(q1, text, ">"); });
  step([&] {
    const long q3 = Need(q2, text, "<");
    product = elementtext::StoredSlice(text, static_cast<size_t>(q2), q3 - q2 - 1);
  });
}

}  // namespace

void GetProvider(int32_t& position, std::string& provider, std::string& product, const std::string& text) {
  const ProcedureScope procedure("GetProvider");
  // Each step runs even when an earlier one failed, as the reports say.
  ProviderSteps(position, provider, product, text, [](auto&& action) { RunStep(kWindow, action); });
}

bool GetProviderQuietly(int32_t position, std::string& provider, std::string& product, const std::string& text) {
  bool whole = true;
  ProviderSteps(position, provider, product, text, [&](auto&& action) {
    if (!whole) return;
    try {
      action();
    } catch (const RuntimeError&) {
      whole = false;
    }
  });
  return whole;
}

void PutDetail(std::string& text, int32_t& position, const std::string& tag, const std::string& newValue) {
  const ProcedureScope procedure("PutDetail");
  if (!RunStep(kWindow, [&] {
        const Element e = FindElement(text, position, tag);
        text = vb::Left(text, e.openEnd) + newValue + vb::Mid(text, e.close);
        position = static_cast<int32_t>(e.openEnd);
      }))
    position = 0;
}

void PutDetail3(std::string& text, double& position, const std::string& tag, const std::string& newValue) {
  const ProcedureScope procedure("PutDetail");
  if (!RunStep(kWindow, [&] {
        const Element e = FindElement(text, static_cast<long>(position), tag);
        text = vb::Left(text, e.openEnd) + newValue + vb::Mid(text, e.close);
        position = static_cast<double>(e.close);
      }))
    position = 0;
}

void RemD2(const std::vector<std::string>& source, std::vector<std::string>& target) {
  const ProcedureScope procedure("RemD2");
  target.clear();
  if (source.empty()) {
    Report(RuntimeError(errnum::kSubscriptOutOfRange));  // a source without an element 0
    return;
  }
  target.reserve(source.size());
  target.push_back(source[0]);
  for (size_t i = 1; i < source.size(); ++i)
    if (source[i] != source[i - 1] && !source[i].empty()) target.push_back(source[i]);
}

void VBDeleteFolder(const std::string& path) {
  const ProcedureScope procedure("VBDeleteFolder");
  DeleteFolder(path);
}

}  // namespace routetext
