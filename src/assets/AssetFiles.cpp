#include "assets/AssetFiles.h"
#include "platform/Cp1252.h"

#include <algorithm>
#include <array>
#include <vector>

#include "assets/AssetText.h"
#include "assets/StockReports.h"
#include "assets/TextureListers.h"
#include "foundation/Converter.h"
#include "foundation/ErrorModule.h"
#include "foundation/TypedText.h"
#include "foundation/myfile.h"
#include "platform/FileOps.h"
#include "platform/PlainName.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "platform/VbHelpers.h"

namespace assets {

namespace {

constexpr const char* kCrLf = "\r\n";

long Find(const std::string& text, const std::string& what, long start = 1) {
  return vb::InStr(start, text, what, vb::Compare::Text);
}

using cp1252::EqualsNoCase;

using cp1252::EndsWithNoCase;

std::string FileNameOf(const std::string& path) {
  const size_t cut = path.rfind('\\');
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string FolderOf(const std::string& path) {
  const size_t cut = path.rfind('\\');
  return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

// The name up to and including its last "." (empty when it has none).
std::string StemWithDot(const std::string& fileName) {
  const size_t dot = fileName.rfind('.');
  return dot == std::string::npos ? std::string() : fileName.substr(0, dot + 1);
}

// The same work with the failures of its own steps named by `procedure`.
ReportWork NamedBy(const ReportWork& work, const char* procedure) {
  ReportWork named = work;
  named.procedure = procedure;
  return named;
}

// The converted text of `input`, written to `xmlPath`; empty when the input is missing
// or the conversion fails. The old output is removed first, so that no stale work file
// of the same name is ever read.
std::string Converted(const ReportWork& work, const std::string& input, const std::string& xmlPath) {
  std::string text;
  RunStepWith(
      [&](const RuntimeError& e) {
        text.clear();
        work.failed(work.procedure, e);
      },
      [&] {
        fileops::DeleteFile(xmlPath);
        if (FileExists(input) && work.toXml(input, xmlPath)) ReadTextFile(xmlPath, text);
      });
  return text;
}

// Removes a work file; a failure is reported and the walk goes on.
void Delete(const ReportWork& work, const std::string& path) {
  RunStepWith([&](const RuntimeError& e) { work.failed(work.procedure, e); }, [&] { fileops::DeleteFile(path); });
}

// The lines of one proxy: its path, then its sound files.
void ProxyLines(const ReportWork& work, const std::string& proxyPath, std::string& report) {
  report += proxyPath + kCrLf;
  std::string proxyText;
  ReadTextFile(proxyPath, proxyText);
  report += ProxySoundLines(proxyText, work.assetsRoot, work.failed);
}

// The four names a track-sound blueprint gives its proxies, in this order.
constexpr std::array<const char*, 4> kTrackSoundNames = {"RumbleAudioControlName", "TingleAudioControlName",
                                                         "JunctionAudioControlName", "DerailmentAudioControlName"};

}  // namespace

std::string ProxySoundLines(const std::string& proxyText, const std::string& root, const StepFailures& reported) {
  const StepFailures failed = reported ? reported : ReportStepFailuresAtOnce();
  std::string lines;
  long index = 1;
  while (true) {
    const long at = Find(proxyText, "<Pathname", index);
    if (at == 0) break;
    int32_t position = static_cast<int32_t>(at);
    std::string fileName;
    ReadDetail(failed, proxyText, position, "Filename", fileName);
    if (position < 1) break;  // no further file name in the proxy
    if (!fileName.empty()) lines += root + XmlTextShown(fileName) + kCrLf;
    index = std::max<long>(position, at + 1);
  }
  return lines;
}

void AudioFileLines(const std::string& audioPath, const ReportWork& reportWork, std::string& report) {
  const ReportWork work = NamedBy(reportWork, "GetAudio");
  const std::string& root = work.assetsRoot;
  const std::string stem = StemWithDot(FileNameOf(audioPath));
  const std::string workName = work.workFolder + paths::PlainWorkName(stem, "Audio.");
  const std::string text = Converted(work, audioPath, workName + "xml");

  // Sound components: each proxy with its sound files.
  long index = 1;
  while (true) {
    const long component = Find(text, "<SoundComponent>", index);
    if (component == 0) break;
    int32_t position = static_cast<int32_t>(component);
    std::string proxyName;
    ReadDetail(work.failed, text, position, "ProxyName", proxyName);
    if (position < 1) break;  // no proxy named after here: nothing further to list
    index = std::max<long>(position, component + 1);
    if (proxyName.empty()) continue;
    const std::string proxyPath = root + XmlTextShown(proxyName) + ".proxyxml";
    if (!FileExists(proxyPath)) {
      report += proxyPath + " Called by " + audioPath + kCrLf;
      continue;
    }
    ProxyLines(work, proxyPath, report);
  }

  // Track sounds: a name that is missing leaves the reading where it was, so the
  // names after it are still found.
  if (const long track = Find(text, "<cTrackSoundBlueprint>")) {
    std::array<std::string, 4> names;
    int32_t position = static_cast<int32_t>(track);
    for (size_t k = 0; k < names.size(); ++k) {
      int32_t at = position;
      std::string value;
      ReadDetail(work.failed, text, at, kTrackSoundNames[k], value);
      if (at < 1) continue;
      names[k] = XmlTextShown(value);
      position = at;
    }
    for (const std::string& name : names)
      if (!name.empty()) ProxyLines(work, root + name + ".proxyxml", report);
  }
  Delete(work, workName + "xml");
  Delete(work, workName + "bin");
}

bool AssetFileLines(AssetFilesList list, const std::string& blueprintPath, const ReportWork& reportWork,
                    std::string& report) {
  const bool missing = list == AssetFilesList::Missing;
  // Its own steps' failures name the list's procedure; the listers it calls name themselves.
  const ReportWork work = NamedBy(reportWork, missing ? "GetAssetBits" : "mnuSFA_Click");
  const std::string& root = work.assetsRoot;
  if (missing) report += blueprintPath + kCrLf;
  const std::string stem = StemWithDot(FileNameOf(blueprintPath));
  const std::string blueprintFolder = FolderOf(blueprintPath);
  const std::string workName = work.workFolder + paths::PlainWorkName(stem, "Blueprint.");
  const std::string text = Converted(work, blueprintPath, workName + "xml");
  Delete(work, workName + "bin");  // a leftover of another command
  Delete(work, workName + "xml");

  // Animations: every AnimationName after the first "<AnimSet>", up to the first empty one.
  if (const long animSet = Find(text, "<AnimSet>")) {
    if (!missing) report += "Animation files used by " + stem + kCrLf;
    int32_t position = static_cast<int32_t>(animSet);
    while (true) {
      std::string name;
      ReadDetail(work.failed, text, position, "AnimationName", name);
      if (position < 1 || name.empty()) break;
      if (missing) report += blueprintFolder + "\\" + FileNameOf(XmlTextShown(name)) + ".ban" + kCrLf;
      else report += XmlTextShown(name) + ".ban" + kCrLf;
    }
    report += kCrLf;
  }

  // Audio blueprints: a reference is found by "Audio" anywhere in the text, read from
  // the last "<Provider" before it. The search goes on 50 characters after the
  // reference read, and always past the match itself.
  long index = 1;
  while (true) {
    const long match = Find(text, "Audio", index);
    if (match == 0) break;
    long resume = match + 5;
    const long provider = match > 1 ? vb::InStrRev(text, "<Provider", match - 1, vb::Compare::Text) : 0;
    if (provider > 0) {
      std::string providerName, productName, blueprintId;
      int32_t at = static_cast<int32_t>(provider > 1 ? provider - 1 : 1);
      ReadDetail(work.failed, text, at, "Provider", providerName);
      const bool haveProvider = at > 0;
      int32_t position = static_cast<int32_t>(provider);
      ReadDetail(work.failed, text, position, "Product", productName);
      if (position > 0) ReadDetail(work.failed, text, position, "BlueprintID", blueprintId);
      if (position > 0) {
        resume = std::max<long>(resume, position + 50);
        const std::string audio = (paths::InternalPath(root) / XmlTextShown(providerName) / XmlTextShown(productName) /
                                   XmlTextShown(blueprintId))
                                      .Text();
        if (haveProvider && EndsWithNoCase(audio, "xml")) {
          // The package needs the audio blueprint itself beside its proxies.
          const std::string audioBin = audio.substr(0, audio.size() - 3) + "bin";
          if (missing && FileExists(audioBin)) report += audioBin + kCrLf;
          AudioFileLines(audio.substr(0, audio.size() - 3) + "bin", work, report);
        }
      }
    }
    index = resume;
  }

  // Geometry and the textures it names.
  const long geometryTag = Find(text, "<GeometryID");
  std::string identifier;
  if (geometryTag > 0) {
    int32_t position = static_cast<int32_t>(geometryTag > 20 ? geometryTag - 20 : 1);
    ReadDetail(work.failed, text, position, "GeometryID", identifier);
    if (position < 1) identifier.clear();
  }
  if (identifier.empty()) {
    if (missing) LoftFiles(false, blueprintPath, work, report);
    return false;
  }
  const std::string geometryPath = root + XmlTextShown(CutBracketedPart(identifier)) + ".geopcdx";
  if (!missing) report += work.loft + stem + kCrLf;
  report += geometryPath + kCrLf;
  const std::string geometryName = FileNameOf(geometryPath);
  const std::string geometryStem = paths::PlainWorkName(geometryName.substr(0, geometryName.find('.')), "Geometry");
  const std::string geometryXml = work.workFolder + geometryStem + ".xml";
  const std::string geometryText = Converted(work, geometryPath, geometryXml);
  if (!missing) {
    report += work.texturesOf + stem + kCrLf;
    report += LoftTextureLines(geometryText, false, work.failed);
  } else if (!geometryText.empty()) {
    ListTextures(TextureLines::Check, geometryXml, FolderOf(geometryPath), geometryPath, blueprintPath, report,
                 work.failed);
  }
  report += kCrLf;
  return true;
}

std::string FinishedAssetFiles(AssetFilesList list, const std::string& report) {
  if (list == AssetFilesList::Show) return report.empty() ? std::string("No errors found") : report;
  if (report.empty()) return {};
  return report + kCrLf + "+++" + kCrLf;
}

std::string NotFoundInList(const std::vector<std::string>& lines) {
  constexpr size_t kNamed = 30;
  std::string text = std::to_string(lines.size()) + (lines.size() == 1 ? " file" : " files") +
                     " of Reports\\MissingAssets.csv could not be found:";
  for (size_t i = 0; i < lines.size() && i < kNamed; ++i) text += kCrLf + lines[i];
  if (lines.size() > kNamed) text += kCrLf + std::string("and ") + std::to_string(lines.size() - kNamed) + " more";
  return text;
}

// ---- the package ------------------------------------------------------------------------

std::optional<std::string> PackageFolderOf(const std::string& listed, const std::string& simulatorPath) {
  // Only files below this simulator's own Assets folder are read for a package: a line
  // naming any other folder called Assets (a list edited by hand, or one from another
  // machine) could carry any file of the disk into it.
  if (simulatorPath.empty()) return std::nullopt;
  const std::string own = simulatorPath + "\\Assets\\";
  if (listed.size() <= own.size() || !EqualsNoCase(listed.substr(0, own.size()), own)) return std::nullopt;
  const size_t start = own.size();
  const size_t last = listed.rfind('\\');
  if (last == std::string::npos || last + 1 < start) return std::nullopt;
  if (!paths::IsPlainName(listed.substr(last + 1))) return std::nullopt;
  const std::string relative = last >= start ? listed.substr(start, last - start) : std::string();
  if (relative.empty()) return relative;
  size_t from = 0;
  while (true) {
    const size_t cut = relative.find('\\', from);
    const std::string part = relative.substr(from, cut == std::string::npos ? std::string::npos : cut - from);
    if (!paths::IsPlainName(part)) return std::nullopt;
    if (cut == std::string::npos) break;
    from = cut + 1;
  }
  return relative;
}

PackageCount PackageListedFiles(const std::string& listText, const std::string& packageRoot,
                                const std::string& simulatorPath, const std::function<bool()>& betweenLines) {
  PackageCount count;
  size_t from = 0;
  while (from < listText.size()) {
    size_t end = listText.find('\n', from);
    std::string line = listText.substr(from, end == std::string::npos ? std::string::npos : end - from);
    from = end == std::string::npos ? listText.size() : end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == "+++") break;
    if (line.empty()) continue;
    line = paths::FromDisplayText(line);  // a saved report shows its paths natively
    ++count.listed;
    const std::optional<std::string> relative = PackageFolderOf(line, simulatorPath);
    if (!relative) {
      ++count.skipped;
    } else {
      const std::string folder = relative->empty() ? packageRoot : paths::Join(packageRoot, *relative);
      const std::string fileName = FileNameOf(line);
      try {
        MakeFolderPath(folder);
        fileops::CopyFile(line, paths::Join(folder, fileName));
        ++count.copied;
      } catch (const RuntimeError&) {
        ++count.skipped;  // a listed file that is not there, or cannot be copied
      }
      if (EndsWithNoCase(line, ".tgpcdx")) {
        for (const char* suffix : {"_Au", "_Sp", "_Wi"}) {
          const std::string source = line.substr(0, line.size() - 7) + suffix + ".tgpcdx";
          if (!FileExists(source)) continue;
          try {
            fileops::CopyFile(source, paths::Join(folder, fileName.substr(0, fileName.size() - 7) + suffix + ".tgpcdx"));
            ++count.variants;
          } catch (const RuntimeError&) {
            ++count.skipped;
          }
        }
      }
    }
    if (betweenLines && !betweenLines()) {
      count.stopped = from < listText.size();
      break;
    }
  }
  return count;
}

}  // namespace assets
