#pragma once
// The result grid's checks of listed stock, without the window: which files a
// rolling-stock blueprint names that are missing (shape, textures, numbers, couplings,
// bogies, sounds, cameras, texture sets, animations, engine simulation, cab parts,
// children, script and cargo), and which listed assets are missing altogether.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace stockcheck {

// levels := 5, 4, 3, 2 or 1 when `path` begins with that many "..\" (the longest match
// wins); otherwise levels keeps its value.
void CountUpLevels(const std::string& path, int16_t& levels);

// The folder a shape's texture name is found in (`name` loses its leading "..\" steps):
// the shape's folder, or the folder the "..\" steps lead to from it.
std::string TextureFolder(std::string& name, const std::string& geometryFolder, const std::string& geometryPath);

// The missing textures that a shape's XML text names, as full paths.
std::vector<std::string> MissingTextures(const std::string& shapeXml, const std::string& geometryFolder,
                                         const std::string& geometryPath);

// What one blueprint's check found.
struct BlueprintCheck {
  bool converted = false;             // false: the converter could not read it (not checked)
  std::vector<std::string> missing;   // full paths, in the order they were tested
  std::vector<std::string> textures;  // "<texture path> Called by <shape path>"
};

// Converts a simulator file to XML at `xml`; true when the XML is there.
using ToXmlFile = std::function<bool(const std::string& in, const std::string& xml)>;

// Checks the blueprint `assetsPrefix` & `relativePath` (assetsPrefix ends with "\").
// Work files go to `workFolder` under names made from `workIndex`, so that no run reads
// a file another row left. It touches no widget and no shared value when `toXml` is
// given (a job on a worker passes its own); none converts with the chosen converter.
// The work files go once read. `inMemory` (the built-in codec): the files are decoded in
// memory, with no work file, and `toXml` is not used; so too without `toXml` when the
// chosen converter is the built-in codec.
BlueprintCheck CheckBlueprint(const std::string& assetsPrefix, const std::string& relativePath,
                              const std::string& workFolder, long workIndex, const ToXmlFile& toXml = {},
                              bool inMemory = false);

// CheckBlueprint over many blueprints in turn, on one thread: the room of the files it
// reads and the texts it lays out is kept from one blueprint for the next, so a check of
// many asks the heap for none once the largest has been read.
class BlueprintChecker {
 public:
  BlueprintCheck Check(const std::string& assetsPrefix, const std::string& relativePath,
                       const std::string& workFolder, long workIndex, const ToXmlFile& toXml = {},
                       bool inMemory = false);

 private:
  std::string text_, shapeText_, bytes_;
};

// The report lines of one checked row: empty when the row found nothing to report.
std::string RowReport(const std::string& blueprintPath, const BlueprintCheck& check);

// The file the missing-stock check tests for a first cell: in modes 4, 6 and 10 a path
// below the simulator's Assets folder with its last three letters made "bin"; in mode 9
// the cell itself.
std::string MissingStockPath(int mode, const std::string& simulatorPath, const std::string& cell);
// The file tested when that one is missing: the same with the cell's first name (its
// provider, which the stock list of the listed scenarios keeps as the scenario's XML
// holds it) read as XmlTextShown reads it; the rest of a cell already reads as a person
// reads it, so nothing is decoded twice. Empty in mode 9 and where the provider reads
// the same either way.
std::string MissingStockPathProviderShown(int mode, const std::string& simulatorPath, const std::string& cell);

}  // namespace stockcheck
