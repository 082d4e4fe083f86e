#pragma once
// What the scenario editor's save writes, without its window: the checks of the start
// time and date, the properties text with the boxes' values put in, the preload list
// with the products swapped in, and the shift of every start time. The window reads
// its boxes, runs these, and puts both files back through its document.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/RuntimeError.h"

namespace scenarios {

// The refusal of a start time (four characters, at most 2400), a start day (1 to 31) or
// a start month (1 to 12), in the message the user sees; empty when all three pass.
std::string CheckStartAndDate(const std::string& startTime, const std::string& day, const std::string& month);

// The start time "hhmm" as the properties hold it: seconds written "00000.0000"
// ("0630" gives "23400.0000").
std::string StartTimeSeconds(const std::string& hhmm);

// The whole seconds every start time moves by when "Change for all consists" is ticked
// and the start time text differs from the one read at the opening; 0 otherwise, and 0
// when none was read at the opening.
long StartTimeShift(const std::string& newSeconds, const std::string& loadedSeconds, bool allConsists);

// The boxes of the editor as the user sees them (decoded); the save encodes its own copy.
struct SaveBoxes {
  std::array<std::string, 12> fields;  // Text1(0) … Text1(11)
  std::string author;                  // Text3(1)
  std::string startLocation;           // Text3(2)
  std::string scenarioClass;           // the class in force
};

// A save that finds no element for a box's value: it throws this before anything is
// written, naming the element and the box (error 5, invalid procedure call).
class MissingElement : public RuntimeError {
 public:
  MissingElement(const std::string& element, const std::string& box);
  const std::string& Element() const { return element_; }
  const std::string& Box() const { return box_; }
  // What the user is told: the element missing from `file` (the properties file, shown
  // natively), the box it was to hold, and that nothing was saved.
  std::string Message(const std::string& file) const;

 private:
  std::string element_, box_;
};

// The properties text with the boxes written in: the display name, description and
// briefing (each localised block, encoded), the start time in seconds, duration, date,
// season and weather blueprint (its BlueprintID only when that box is not empty), then
// by class the start location (free roam) and the author (standard and free roam), an
// author or start location that is missing inserted where the simulator keeps it.
// `startLocationBlock` is the template of a start-location block ("aaaaaa" the location,
// "bbbbbb" a new GUID from `newGuid`). Each value goes into the first element of its name
// after the one before. An element that is not there while its box is empty is passed
// over (there is nothing to write: the editor could not read it either); one that is not
// there for a box that holds a value throws MissingElement, as does a text without
// DisplayName, Description or Briefing: a save writes every box or nothing.
std::string PropertiesForSave(const std::string& properties, const SaveBoxes& boxes,
                              const std::string& startLocationBlock, const std::function<std::string()>& newGuid);

// The preload list (RBlueprintSetPreLoad) with one entry per distinct provider and
// product of `swapped` ("provider|product", letter case ignored, sorted), each made
// from `entryTemplate` ("xxxxxxxx" an identifier from `newId`, "aaaaaa" the provider,
// "bbbbbb" the product, both encoded) and added after the entries already there; the
// empty form "<RBlueprintSetPreLoad/>" is opened into a block. The text comes back
// unchanged when it has no preload element, the block is not closed, or an entry has
// no "|".
std::string RebuildPreloadList(const std::string& properties, const std::vector<std::string>& swapped,
                               const std::string& entryTemplate, const std::function<std::string()>& newId);

// Makes consist `consist` (from 0, the (consist + 1)-th "<cConsist d") the one the
// player drives: its own PlayerDriver becomes 1, every other PlayerDriver and every
// PlayerControlled 0. False, and nothing changed, when the consist is not there or has
// no PlayerDriver of its own.
bool SetDrivenConsist(std::string& scenarioXml, long consist);

// The weather chooser's answer for the file `file` in `folder`: the provider and product
// (the two folders under `assetsFolder`, the simulator's Assets, found ignoring case)
// and the blueprint path inside the product, the file's final "bin" made "xml". With no
// file, or a folder not under a provider and product there, `problem` says why.
struct WeatherChoice {
  std::string provider, product, blueprintId;
  std::string problem;
};
WeatherChoice SplitWeatherBlueprint(const std::string& assetsFolder, const std::string& folder,
                                    const std::string& file);

}  // namespace scenarios
