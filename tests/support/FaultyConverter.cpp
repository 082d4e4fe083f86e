#include "support/FaultyConverter.h"

#include <QTimer>
#include <fstream>

#include "foundation/Converter.h"
#include "foundation/SharedState.h"
#include "support/TempFolders.h"

namespace fs = std::filesystem;

const char* FaultyConverter::Name(Fault fault) {
  switch (fault) {
    case Fault::Garbage: return "garbage";
    case Fault::Crash: return "a crash";
    case Fault::Hang: return "a hang";
    case Fault::HalfFile: return "half a file";
  }
  return "";
}

FaultyConverter::FaultyConverter(const fs::path& programFolder, Fault fault, int failingCall)
    : program_(programFolder / "serz.exe"),
      counter_(programFolder / "converter-calls.txt"),
      real_(programFolder / "real-serz"),
      choiceBefore_(ConverterChoice) {
  fs::copy_file(fs::path(VELDANE_PROGRAM_DIR) / "serz.exe", real_, fs::copy_options::overwrite_existing);
  std::string failure;
  switch (fault) {
    case Fault::Garbage: failure = "printf 'garbage, no converter output' > \"$out\"; exit 0"; break;
    case Fault::Crash: failure = "\"$real\" \"$@\"; head -c 16 \"$out\" > \"$out.p\"; mv \"$out.p\" \"$out\"; kill -SEGV $$"; break;
    case Fault::Hang: failure = "exec sleep 60"; break;
    case Fault::HalfFile:
      failure = "\"$real\" \"$@\" || exit $?; n=$(($(wc -c < \"$out\") / 2)); head -c $n \"$out\" > \"$out.p\"; "
                "mv \"$out.p\" \"$out\"; exit 0";
      break;
  }
  fs::remove(program_);
  TempFolders::WriteFile(program_, "#!/bin/sh\nout=\"${2#*:}\"\nreal='" + real_.string() + "'\necho x >> '" +
                                       counter_.string() + "'\nif [ \"$(wc -l < '" + counter_.string() +
                                       "')\" -eq " + std::to_string(failingCall) + " ]; then\n" + failure +
                                       "\nfi\nexec \"$real\" \"$@\"\n");
  fs::permissions(program_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
  ConverterChoice = "Wine";
  if (fault == Fault::Hang) {
    // Only the call that hangs is held to a short limit: a call that passes keeps the
    // normal one, however slow a busy machine makes it. The limit is read as a call
    // starts, and the program runs events while it waits for every call; so while the
    // call before the failing one runs (or once it has ended) the short limit is set for
    // the next call, and once the failing call runs the normal limit is back.
    constexpr int kHangLimitSeconds = 2;
    auto follow = [this, failingCall] {
      converter::SetTimeLimitSeconds(Calls() == failingCall - 1 ? kHangLimitSeconds : -1);
    };
    follow();
    limitWatch_ = std::make_unique<QTimer>();
    limitWatch_->setInterval(0);
    QObject::connect(limitWatch_.get(), &QTimer::timeout, follow);
    limitWatch_->start();
  }
}

FaultyConverter::~FaultyConverter() {
  limitWatch_.reset();
  ConverterChoice = choiceBefore_;
  converter::SetTimeLimitSeconds(-1);
  std::error_code ec;
  fs::copy_file(real_, program_, fs::copy_options::overwrite_existing, ec);
  fs::remove(counter_, ec);
}

int FaultyConverter::Calls() const {
  std::ifstream in(counter_);
  int lines = 0;
  std::string line;
  while (std::getline(in, line)) ++lines;
  return lines;
}
