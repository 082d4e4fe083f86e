/*
 * Turns the build's folder macros into functions, so that callers link to the paths instead of
 * compiling them in.
 */
#include "support/BuildDirs.h"

namespace testdirs {
const char* Source() { return VELDANE_TEST_SOURCE_DIR; }
const char* Build() { return VELDANE_TEST_BUILD_DIR; }
const char* Tools() { return VELDANE_TEST_TOOLS_DIR; }
const char* Program() { return VELDANE_TEST_PROGRAM_DIR; }
}  // namespace testdirs
