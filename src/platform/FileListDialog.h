#pragma once
// An open dialog in which several files of one folder may be picked. Under a test it
// takes the next scripted file answer (ui::Script::File), whose lines are the files.
#include <string>
#include <vector>

namespace ui {

// The chosen files (internal paths) in the order given; empty when cancelled.
std::vector<std::string> OpenFilesDialog(const std::string& title, const std::string& filter,
                                         const std::string& initialFolder = "",
                                         const std::string& initialFile = "");

// The scripted answer that picks these files.
std::string PickedFiles(const std::vector<std::string>& internalPaths);

}  // namespace ui
