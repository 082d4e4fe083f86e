cmake_minimum_required(VERSION 3.25)
# cmake -DVELDANE_SRC=<src folder> [-DVELDANE_ROOTS="<folder>;…"] -P cmake/CheckSubsystems.cmake
# Checks the subsystem folders of VELDANE_SRC as configuring does (cmake/Subsystems.cmake),
# and refuses #include "../ below VELDANE_SRC and each of VELDANE_ROOTS.
include(${CMAKE_CURRENT_LIST_DIR}/Subsystems.cmake)
if(NOT VELDANE_SRC)
  message(FATAL_ERROR "VELDANE_SRC is not set")
endif()
veldane_refuse_parent_includes(${VELDANE_SRC} ${VELDANE_ROOTS})
veldane_subsystem_graph(${VELDANE_SRC})
message(STATUS "Subsystems: ${VELDANE_SUBSYSTEMS}")
