cmake_minimum_required(VERSION 3.25)
# cmake -DVELDANE_SOURCE_DIR=<repo> -DWORK=<scratch folder> -P tests/cmake/SubsystemGraphTest.cmake
# Builds small src/ trees and checks that the subsystem check accepts a sound one and
# refuses a cycle, an undeclared use, a use of a layer above, an unknown name in
# deps.cmake and an #include "../.
set(check ${VELDANE_SOURCE_DIR}/cmake/CheckSubsystems.cmake)
set(failures 0)
set(passes 0)

# Writes src/<folder>/<file> with `text` in the case's tree.
function(put case path text)
  file(WRITE ${WORK}/${case}/src/${path} "${text}")
endfunction()

# Runs the check on a case's tree (or on the one `src` names, with `roots`); `expect` is
# OK or a text the failure must show.
function(expect case expect)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "SRC" "ROOTS")
  if(NOT arg_SRC)
    set(arg_SRC ${WORK}/${case}/src)
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -DVELDANE_SRC=${arg_SRC} "-DVELDANE_ROOTS=${arg_ROOTS}" -P ${check}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REPLACE "\n" " " all "${out}${err}")
  string(REGEX REPLACE "[ \t]+" " " all "${all}")
  if(expect STREQUAL "OK")
    if(rc EQUAL 0)
      math(EXPR passes "${passes} + 1")
    else()
      message(SEND_ERROR "${case}: refused a sound tree:\n${all}")
      math(EXPR failures "${failures} + 1")
    endif()
  elseif(rc EQUAL 0)
    message(SEND_ERROR "${case}: accepted, expected a failure showing \"${expect}\"")
    math(EXPR failures "${failures} + 1")
  else()
    string(FIND "${all}" "${expect}" at)
    if(at EQUAL -1)
      message(SEND_ERROR "${case}: failed without \"${expect}\":\n${all}")
      math(EXPR failures "${failures} + 1")
    else()
      math(EXPR passes "${passes} + 1")
    endif()
  endif()
  set(failures ${failures} PARENT_SCOPE)
  set(passes ${passes} PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK})

# A sound tree: b uses a, c uses b (and through it a); lower layers need no naming; a
# demo file may use anything.
foreach(case sound cycle undeclared upward unknown parent self)
  put(${case} "platform/P.h" "#pragma once\n")
  put(${case} "foundation/F.h" "#include \"platform/P.h\"\n")
  put(${case} "shell/S.h" "#include \"foundation/F.h\"\n")
  put(${case} "a/A.h" "#include \"shell/S.h\"\n")
  put(${case} "b/B.h" "#include \"a/A.h\"\n")
  put(${case} "b/deps.cmake" "veldane_uses(a)\n")
  put(${case} "c/C.cpp" "#include \"b/B.h\"\n#include <vector>\n")
  put(${case} "c/deps.cmake" "veldane_uses(b)\n")
  put(${case} "c/CDemo.cpp" "#include \"a/A.h\"\n#include \"demo/D.h\"\n")
  put(${case} "demo/D.h" "#include \"c/C.h\"\n")
endforeach()
expect(sound OK)

put(cycle "a/deps.cmake" "veldane_uses(c)\n")
expect(cycle "cycle: a -> c -> b -> a")

put(undeclared "c/C2.cpp" "  #  include \"a/A.h\"\n")
expect(undeclared "src/c/C2.cpp")

put(upward "foundation/F2.cpp" "#include \"shell/S.h\"\n")
expect(upward "foundation may use only")

put(unknown "a/deps.cmake" "veldane_uses(nowhere)\n")
expect(unknown "names 'nowhere'")

put(self "a/deps.cmake" "veldane_uses(a)\n")
expect(self "names 'a'")

put(parent "c/C3.cpp" "#include \"../b/B.h\"\n")
expect(parent "steps around the include roots")

# The real tree, with its tests, benchmarks and tools.
expect("the source tree" OK SRC ${VELDANE_SOURCE_DIR}/src
       ROOTS ${VELDANE_SOURCE_DIR}/tests ${VELDANE_SOURCE_DIR}/bench ${VELDANE_SOURCE_DIR}/tools)

file(REMOVE_RECURSE ${WORK})
message("${passes} passed, ${failures} failed")
if(failures GREATER 0)
  message(FATAL_ERROR "subsystem graph checks failed")
endif()
