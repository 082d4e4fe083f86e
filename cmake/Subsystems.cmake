# The subsystem folders of src/ and whom each one uses.
#
# Every folder of src/ but the layers below the subsystems (platform, foundation, shell)
# and the demo generator (demo) is a subsystem: one library. A subsystem names the other
# subsystem folders it uses in its own deps.cmake, one line:
#
#   veldane_uses(routetools resultgrid)
#
# (no deps.cmake: it uses none). The lower layers are always there and are not named.
# veldane_subsystem_graph() reads those lines and fails on
#   - a name that is not a subsystem folder, or the folder itself;
#   - a cycle between subsystem folders (the cycle is named);
#   - an #include of another subsystem's folder that its deps.cmake does not name, or of
#     a layer above the including one (foundation including shell/ …);
#   - an #include "../…", which steps around the include roots.
# Files named *Demo.cpp / *Demo.h belong to the demo generator, which may use every
# folder, and are not checked for declared uses.
#
# It runs when CMake configures the build and as the test SubsystemGraph.Source
# (cmake -P cmake/CheckSubsystems.cmake), so a use added to an existing file is caught by
# the suite even when nothing makes CMake configure again.

set(VELDANE_LOWER_LAYERS platform foundation shell)
set(VELDANE_NOT_SUBSYSTEMS ${VELDANE_LOWER_LAYERS} demo)

# Called by a deps.cmake.
macro(veldane_uses)
  list(APPEND _veldane_declared ${ARGN})
endmacro()

# The folders `folder` reaches through its declared uses, itself excluded (after
# veldane_subsystem_graph).
function(veldane_reached folder out)
  set(reached)
  set(todo ${VELDANE_USES_${folder}})
  while(todo)
    list(POP_FRONT todo next)
    if(NOT next IN_LIST reached)
      list(APPEND reached ${next})
      list(APPEND todo ${VELDANE_USES_${next}})
    endif()
  endwhile()
  set(${out} ${reached} PARENT_SCOPE)
endfunction()

# The include lines of `file` that name a folder: "<folder>|<line>" each.
function(_veldane_included_folders file out)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  set(found)
  foreach(line ${lines})
    if(line MATCHES "#[ \t]*include[ \t]*\"([^\"/]+)/")
      list(APPEND found "${CMAKE_MATCH_1}|${line}")
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Fails on any #include "../ in the sources below each of `roots`.
function(veldane_refuse_parent_includes)
  set(problems)
  foreach(root ${ARGN})
    file(GLOB_RECURSE files ${root}/*.cpp ${root}/*.h)
    foreach(file ${files})
      file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"\\.\\./")
      foreach(line ${lines})
        string(APPEND problems "\n  ${file}: ${line}")
      endforeach()
    endforeach()
  endforeach()
  if(problems)
    message(FATAL_ERROR "An #include \"../ steps around the include roots; include from a root "
                        "(\"foundation/…\", \"support/…\") instead:${problems}")
  endif()
endfunction()

# Reads the folders of `src_dir`; sets VELDANE_SUBSYSTEMS and VELDANE_USES_<folder> in
# the caller's scope, or fails with what is wrong.
function(veldane_subsystem_graph src_dir)
  file(GLOB entries LIST_DIRECTORIES true ${src_dir}/*)
  set(subsystems)
  foreach(entry ${entries})
    get_filename_component(folder ${entry} NAME)
    if(IS_DIRECTORY ${entry} AND NOT folder IN_LIST VELDANE_NOT_SUBSYSTEMS)
      file(GLOB_RECURSE sources ${entry}/*.cpp ${entry}/*.h)
      if(sources)
        list(APPEND subsystems ${folder})
      endif()
    endif()
  endforeach()

  # The declared uses.
  foreach(folder ${subsystems})
    set(_veldane_declared)
    set(deps_file ${src_dir}/${folder}/deps.cmake)
    if(EXISTS ${deps_file})
      include(${deps_file})
      if(NOT CMAKE_SCRIPT_MODE_FILE)
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${deps_file})
      endif()
    endif()
    foreach(used ${_veldane_declared})
      if(used STREQUAL folder OR NOT used IN_LIST subsystems)
        message(FATAL_ERROR "src/${folder}/deps.cmake names '${used}', which is not another subsystem "
                            "folder (the subsystems: ${subsystems})")
      endif()
    endforeach()
    list(REMOVE_DUPLICATES _veldane_declared)
    set(VELDANE_USES_${folder} ${_veldane_declared})
    set(VELDANE_USES_${folder} ${_veldane_declared} PARENT_SCOPE)
  endforeach()

  # A cycle: take away, again and again, the folders whose uses are all taken away; what
  # stays holds a cycle, found by following uses from any of it until a folder repeats.
  set(left ${subsystems})
  set(progress TRUE)
  while(left AND progress)
    set(progress FALSE)
    foreach(folder ${left})
      set(open FALSE)
      foreach(used ${VELDANE_USES_${folder}})
        if(used IN_LIST left)
          set(open TRUE)
        endif()
      endforeach()
      if(NOT open)
        list(REMOVE_ITEM left ${folder})
        set(progress TRUE)
      endif()
    endforeach()
  endwhile()
  if(left)
    list(GET left 0 at)
    set(path)
    while(NOT at IN_LIST path)
      list(APPEND path ${at})
      foreach(used ${VELDANE_USES_${at}})
        if(used IN_LIST left)
          set(at ${used})
          break()
        endif()
      endforeach()
    endwhile()
    list(FIND path ${at} start)
    list(SUBLIST path ${start} -1 cycle)
    list(APPEND cycle ${at})
    string(JOIN " -> " shown ${cycle})
    message(FATAL_ERROR "The subsystem folders use each other in a cycle: ${shown}. A folder "
                        "both need belongs below them (as src/resultgrid is), or one side "
                        "takes a hook instead.")
  endif()

  # Undeclared uses, and uses of a layer above.
  set(problems)
  set(layers_allowed_platform platform)
  set(layers_allowed_foundation platform foundation)
  set(layers_allowed_shell platform foundation shell)
  foreach(folder ${VELDANE_LOWER_LAYERS} ${subsystems})
    if(folder IN_LIST VELDANE_LOWER_LAYERS)
      set(allowed ${layers_allowed_${folder}})
    else()
      set(allowed ${VELDANE_LOWER_LAYERS} ${folder} ${VELDANE_USES_${folder}})
    endif()
    file(GLOB_RECURSE files ${src_dir}/${folder}/*.cpp ${src_dir}/${folder}/*.h)
    list(FILTER files EXCLUDE REGEX "Demo\\.(cpp|h)$")
    foreach(file ${files})
      _veldane_included_folders(${file} found)
      foreach(entry ${found})
        string(FIND "${entry}" "|" bar)
        string(SUBSTRING "${entry}" 0 ${bar} used)
        math(EXPR after "${bar} + 1")
        string(SUBSTRING "${entry}" ${after} -1 line)
        if((used IN_LIST subsystems OR used IN_LIST VELDANE_NOT_SUBSYSTEMS) AND NOT used IN_LIST allowed)
          file(RELATIVE_PATH shown ${src_dir} ${file})
          if(folder IN_LIST VELDANE_LOWER_LAYERS)
            string(APPEND problems "\n  src/${shown}: ${line}   (${folder} may use only: ${allowed})")
          else()
            string(APPEND problems "\n  src/${shown}: ${line}   (not named in src/${folder}/deps.cmake)")
          endif()
        endif()
      endforeach()
    endforeach()
  endforeach()
  if(problems)
    message(FATAL_ERROR "A folder includes one it has not declared:${problems}")
  endif()

  set(VELDANE_SUBSYSTEMS ${subsystems} PARENT_SCOPE)
endfunction()
