#include "foundation/Converter.h"

#include <filesystem>

#include "foundation/SharedState.h"
#include "platform/Cp1252.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/Proton.h"
#include "platform/SerzCodec.h"

namespace fs = std::filesystem;

namespace converter {
namespace {

bool PresentAt(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

bool NonEmptyFile(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec) && fs::file_size(p, ec) > 0 && !ec;
}

std::string lastError;

// The one place a conversion runs: the native codec in-process (a binary it writes is
// read back and compared with its XML before anyone uses it), or the converter program,
// directly or through Wine, or through Steam's Proton.
void RunConverter(const std::string& in, const std::string& out, const char* kind,
                  const std::string& commandLine) {
  switch (CurrentKind()) {
    case Kind::Native: {
      const fs::path inNative = paths::ToNative(in), outNative = paths::ToNative(out);
      const bool ok = std::string(kind) == "xml"
                          ? serz::DecodeFile(inNative, outNative, &lastError)
                          : serz::EncodeFile(inNative, outNative, &lastError) &&
                                serz::VerifyFiles(inNative, outNative, &lastError);
      if (!ok) {
        std::error_code ec;
        fs::remove(outNative, ec);
      }
      return;
    }
    case Kind::Proton:
      if (const std::optional<proton::Setup> setup = proton::Find(proton::SteamRoots()))
        proton::Run(*setup, ConverterPath(), {in, std::string(kind) + ":" + out}, true);
      else
        lastError = "Proton for the simulator (Steam app 24010) was not found";
      return;
    case Kind::Wine:
      process::RunAndWait(commandLine, true, 0, paths::ProgramFolder());
      return;
  }
}

bool Convert(const std::string& in, const std::string& out, const char* kind) {
  lastError.clear();
  // A quote cannot be carried inside a quoted argument; such names are not converted.
  if (in.find('"') != std::string::npos || out.find('"') != std::string::npos) return false;
  const fs::path outNative = paths::ToNative(out);
  std::error_code ec;
  fs::remove(outNative, ec);  // a stale output must never pass for the new one
  if (PresentAt(outNative)) return false;
  const std::string commandLine =
      "\"" + ConverterPath() + "\" \"" + in + "\" " + kind + ":\"" + out + "\"";
  RunConverter(in, out, kind, commandLine);
  return NonEmptyFile(paths::ToNative(out));
}

}  // namespace

std::string ConverterPath() { return paths::ProgramFile("serz.exe"); }

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::Wine: return "Wine";
    case Kind::Proton: return "Proton";
    default: return "Native";
  }
}

Kind KindNamed(const std::string& name) {
  if (cp1252::EqualsNoCase(name, "Wine")) return Kind::Wine;
  if (cp1252::EqualsNoCase(name, "Proton")) return Kind::Proton;
  return Kind::Native;
}

Kind CurrentKind() { return KindNamed(ConverterChoice); }

std::string Describe() {
  switch (CurrentKind()) {
    case Kind::Native: return "built-in converter";
    case Kind::Wine: return ConverterPath() + " (through Wine for a Windows program)";
    case Kind::Proton: {
      const std::optional<proton::Setup> setup = proton::Find(proton::SteamRoots());
      if (!setup) return ConverterPath() + " through Proton (not found)";
      return ConverterPath() + " through " + cp1252::FromUtf8(setup->launcher.parent_path().filename().string());
    }
  }
  return {};
}

const std::string& LastError() { return lastError; }

bool ToXml(const std::string& binPath, const std::string& xmlPath) {
  return Convert(binPath, xmlPath, "xml");
}

bool ToBin(const std::string& xmlPath, const std::string& binPath) {
  return Convert(xmlPath, binPath, "bin");
}

std::string NextBackupName(const std::string& file) {
  const std::string first = file + ".bak";
  if (!PresentAt(paths::ToNative(first))) return first;
  for (int n = 1; n <= 50; ++n) {
    const std::string candidate = first + std::to_string(n);
    if (!PresentAt(paths::ToNative(candidate))) return candidate;
  }
  return {};
}

ReplaceResult ReplaceWithBackup(const std::string& original, const std::string& newFile) {
  ReplaceResult result;
  const fs::path source = paths::ToNative(newFile);
  const fs::path target = paths::ToNative(original);
  if (!NonEmptyFile(source)) return result;
  std::error_code ec;
  if (fs::equivalent(source, target, ec)) return result;

  // The new content is copied beside the original first and checked, so the original is
  // only moved aside once its replacement is complete; the last step is a rename.
  fs::path staged = target;
  staged += ".veldane-new";
  fs::remove(staged, ec);
  ec.clear();
  if (!fs::copy_file(source, staged, fs::copy_options::overwrite_existing, ec) || ec ||
      fs::file_size(staged, ec) != fs::file_size(source, ec) || ec) {
    fs::remove(staged, ec);
    return result;
  }

  fs::path backup;
  if (PresentAt(target)) {
    const std::string backupName = NextBackupName(original);
    if (!backupName.empty()) {
      backup = paths::ToNative(backupName);
      fs::rename(target, backup, ec);
      if (ec) {
        fs::remove(staged, ec);
        return result;
      }
      result.backupPath = backupName;
    }
  }
  fs::rename(staged, target, ec);
  if (ec) {
    std::error_code ignored;
    if (!backup.empty()) fs::rename(backup, target, ignored);
    fs::remove(staged, ignored);
    result.backupPath.clear();
    return result;
  }
  result.replaced = true;
  return result;
}

}  // namespace converter
