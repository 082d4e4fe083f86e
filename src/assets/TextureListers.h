#pragma once
// The asset editor's texture listers: they read the XML form of a geometry file
// (.GeoPcDx, already converted into the work folder by the caller), resolve every texture
// its materials name against the geometry's own folder and write one full .TgPcDx path
// per mention, in file order. One line scan with three outputs:
//   CheckTexture         every texture into the caller's report; a missing one with its
//                        name decoded from the simulator's text form (XmlTextShown)
//   CheckMissingTexture  into the caller's report only the textures missing also when decoded,
//                        each with " Called by " and CurrentFile
//   ShowTexture          every texture, as named, into the caller's listing; its scan
//                        also ends at the first "<d:blob" line
// The geometry folder may be given with or without its final "\". An XML file that
// cannot be opened is reported once (module "frmAssets") and nothing is written.
// The window's busy pointer and event pumping around a call are the caller's.
//
// ListTextures is the same scan for work off the window's thread (a report's job): it
// writes into the caller's text, names the caller's file, and hands a failure to the
// caller's sink instead of reporting it.
#include <functional>
#include <string>
#include <string_view>

class RuntimeError;

namespace assets {

// Where work that reports nothing itself (a job on a worker) puts the failure of one of
// its steps, with the procedure it is logged under; the window reports it.
using StepFailures = std::function<void(const std::string& procedure, const RuntimeError& failure)>;
// A sink that reports each failure at once under the asset editor's name (the log and a
// message box), for work on the window's thread.
StepFailures ReportStepFailuresAtOnce();

enum class TextureLines { Check, CheckMissing, Show };
// The scan of CheckTexture, CheckMissingTexture or ShowTexture into `lines`, naming
// `calledBy` where CheckMissingTexture names CurrentFile; a failure goes to `failed`
// under "CheckTexture" or "ShowTexture". Touches no shared value.
void ListTextures(TextureLines kind, const std::string& xmlPath, const std::string& geometryFolder,
                  const std::string& geometryPath, const std::string& calledBy, std::string& lines,
                  const StepFailures& failed);
// The same scan of a geometry's XML text held in memory (laid out as the converter
// writes it): no file is read.
void ListTexturesIn(TextureLines kind, std::string_view xml, const std::string& geometryFolder,
                    const std::string& geometryPath, const std::string& calledBy, std::string& lines,
                    const StepFailures& failed);

void CheckTexture(const std::string& xmlPath, const std::string& geometryFolder,
                  const std::string& geometryPath, std::string& report);
void CheckMissingTexture(const std::string& xmlPath, const std::string& geometryFolder,
                         const std::string& geometryPath, std::string& report);
void ShowTexture(const std::string& xmlPath, const std::string& geometryFolder,
                 const std::string& geometryPath, std::string& listing);

// The full path of a texture named in a geometry (`name` as XmlTextShown reads the
// geometry's value gives the file's own name in any script): its four-character "["
// tag removed, its leading "..\" steps climbed from the geometry folder (three or more
// anchored on the name's first folder where the geometry folder holds it), one "\"
// before the name and ".TgPcDx" after it.
std::string ResolveTexturePath(std::string_view name, std::string_view geometryFolder,
                               std::string_view geometryPath);

}  // namespace assets
