#pragma once
// Text files for people and other programs (a list, an index, a report, a printout saved
// as text): written from the program's own text through peopletext::FileBytes (each
// letter as itself, in 1252 or UTF-8 with its mark; each path as the system shows it)
// and read back through peopletext::FromFileBytes (UTF-8 when it is valid UTF-8, else
// 1252). Simulator files, batch files and work files go through WriteTextFile and
// ReadTextFile (foundation/myfile.h) in the program's own form instead.
#include <string>

// Replaces the file whole; a failure is told to the user as WriteTextFile tells it. True
// when the file was written.
bool WritePeopleFile(const std::string& path, const std::string& text);
// The same, telling nothing: the problem WritePeopleFile would tell (empty when written).
std::string WritePeopleFileProblem(const std::string& path, const std::string& text, bool& written);
// The file as the program's own text; a missing file gives an empty text and other
// failures throw RuntimeError, as ReadTextFile.
void ReadPeopleFile(const std::string& path, std::string& text);
