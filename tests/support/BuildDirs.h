// The build's folders, for tests that copy the program's data or run its tools. They
// are read from one translation unit, so no other test's compile line names a folder of
// this checkout and a compiler cache can share the tests' objects between checkouts.
#pragma once

namespace testdirs {
const char* Source();
const char* Build();
const char* Tools();
const char* Program();
}  // namespace testdirs

#define VELDANE_SOURCE_DIR (::testdirs::Source())
#define VELDANE_BUILD_DIR (::testdirs::Build())
#define VELDANE_TOOLS_DIR (::testdirs::Tools())
#define VELDANE_PROGRAM_DIR (::testdirs::Program())
