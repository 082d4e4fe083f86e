cmake_minimum_required(VERSION 3.25)
# cmake -DVELDANE_SOURCE_DIR=<repo> -DCXX=<compiler> -DFLAGS=<optimising flags>
#       -DINCLUDE=<codec include root> -P tests/cmake/CodecWarningsTest.cmake
# The codec is standard C++ alone and the first library a build compiles: each of its
# sources compiles with the build's optimisation and every warning the build asks for
# made an error, so a first build shows no warning from it (the optimiser's bounds
# checks only speak at -O1 and above).
file(GLOB sources ${VELDANE_SOURCE_DIR}/src/platform/codec/*.cpp)
if(NOT sources)
  message(FATAL_ERROR "no codec sources found below ${VELDANE_SOURCE_DIR}")
endif()
separate_arguments(flags UNIX_COMMAND "${FLAGS}")
set(failed 0)
foreach(source ${sources})
  execute_process(COMMAND ${CXX} -std=c++20 ${flags} -Wall -Wextra -Werror -I${INCLUDE} -c ${source} -o /dev/null
                  RESULT_VARIABLE result ERROR_VARIABLE errors OUTPUT_VARIABLE output)
  if(NOT result EQUAL 0)
    message(SEND_ERROR "${source} does not compile warning-free:\n${errors}${output}")
    set(failed 1)
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "the codec's sources give warnings")
endif()
list(LENGTH sources n)
message(STATUS "${n} codec sources compile warning-free")
