#pragma once
// A single conversion a window's command waits for: with the built-in codec it runs on a
// worker under the command's open busy guard, which lets window events run meanwhile, so
// the window stays painted while a large file converts. A converter program runs in
// place (it waits for itself letting events run and shows its wait window), and so does
// every conversion when no guard is open (a test or a tool calling the step alone).
#include <string>

#include "foundation/Converter.h"

namespace converter {

// ToXml as above; the converter's kind is read here, before the work starts.
Result ToXmlWhileBusy(const std::string& binPath, const std::string& xmlPath);
// ToBin as above; `kept`: what the conversion of the same file to XML kept of it.
Result ToBinWhileBusy(const std::string& xmlPath, const std::string& binPath, const serz::Kept& kept = {});

// The message of a format check that failed (a properties file the converter cannot turn
// into the simulator's binary form): what happened, naming the file.
std::string FormatErrorText(const std::string& file);

}  // namespace converter
