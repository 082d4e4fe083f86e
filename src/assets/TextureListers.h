#pragma once
// The asset editor's texture listers: they read the XML form of a geometry file
// (.GeoPcDx, already converted into the work folder by the caller), resolve every texture
// its materials name against the geometry's own folder and write one full .TgPcDx path
// per mention, in file order (ListTextures). One line scan with three outputs:
//   Check         every texture; a missing one with its name decoded from the
//                 simulator's text form (XmlTextShown)
//   CheckMissing  only the textures missing also when decoded, each with " Called by "
//                 and the file the caller names
//   Show          every texture, as named; its scan also ends at the first "<d:blob" line
// The geometry folder may be given with or without its final "\". An XML file that
// cannot be opened is handed to the caller's sink once and nothing is written. The scan
// touches no widget and no shared value, so a report's job runs it off the window's
// thread.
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
// The scan of `kind` appended to `lines`, naming `calledBy` after each missing texture
// of CheckMissing; a failure goes to `failed` under "CheckTexture" or "ShowTexture".
void ListTextures(TextureLines kind, const std::string& xmlPath, const std::string& geometryFolder,
                  const std::string& geometryPath, const std::string& calledBy, std::string& lines,
                  const StepFailures& failed);
// The same scan of a geometry's XML text held in memory (laid out as the converter
// writes it): no file is read.
void ListTexturesIn(TextureLines kind, std::string_view xml, const std::string& geometryFolder,
                    const std::string& geometryPath, const std::string& calledBy, std::string& lines,
                    const StepFailures& failed);

// The full path of a texture named in a geometry (`name` as XmlTextShown reads the
// geometry's value gives the file's own name in any script): its four-character "["
// tag removed, its leading "..\" steps climbed from the geometry folder (three or more
// anchored on the name's first folder where the geometry folder holds it), one "\"
// before the name and ".TgPcDx" after it.
std::string ResolveTexturePath(std::string_view name, std::string_view geometryFolder,
                               std::string_view geometryPath);

}  // namespace assets
