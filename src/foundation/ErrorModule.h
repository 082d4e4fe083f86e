#pragma once
// The central error reporter: appends a block to Errors.txt in the program folder and
// shows a critical message box. It never fails towards its caller.
#include <QDateTime>
#include <functional>
#include <string>

class RuntimeError;

void ReportError(const std::string& moduleName, const std::string& procedureName,
                 long number, const std::string& description);
// The same for a caught failure, naming CurrentProcedureName.
void ReportError(const std::string& moduleName, const RuntimeError& failure);
// Prepares a description for the log: line breaks and runs of spaces become single
// spaces; a text longer than `width` is broken into lines of at most width - 1.
std::string WrapText(const std::string& text, int width);

// The clock whose time heads each block (the local time by default); tests fix it.
// An empty function restores the default.
void SetErrorClock(std::function<QDateTime()> clock);
