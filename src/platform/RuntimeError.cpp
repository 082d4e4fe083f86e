/*
 * Maps a run-time error number to its fixed English text, which RuntimeError's one-argument
 * constructor uses as the exception's message.
 */
#include "platform/RuntimeError.h"

// Called while the constructor's arguments are still being made, before the object exists, so it
// must stay static and read no member.
std::string RuntimeError::StandardText(int number) {
  switch (number) {
    case 5: return "Invalid procedure call or argument";
    case 6: return "Overflow";
    case 7: return "Out of memory";
    case 9: return "Subscript out of range";
    case 11: return "Division by zero";
    case 13: return "Type mismatch";
    case 52: return "Bad file name or number";
    case 53: return "File not found";
    case 55: return "File already open";
    case 57: return "Device I/O error";
    case 58: return "File already exists";
    case 61: return "Disk full";
    case 62: return "Input past end of file";
    case 67: return "Too many files";
    case 68: return "Device unavailable";
    case 70: return "Permission denied";
    case 71: return "Disk not ready";
    case 75: return "Path/File access error";
    case 76: return "Path not found";
    case 91: return "Object variable or With block variable not set";
    case 380: return "Invalid property value";
    // Any number without a case above, such as 0 or 1000, gets this general text, so a lookup
    // never fails or returns an empty message.
    default: return "Application-defined or object-defined error";
  }
}
