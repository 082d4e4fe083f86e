cmake_minimum_required(VERSION 3.25)
# cmake -DVELDANE_SOURCE_DIR=<repo> -P tests/cmake/NoHandResetTest.cmake
# Shared values, state objects and test hooks are put back by the one generated reset
# (ResetSharedState, or shared::ResetToStart for one value between the cases of one test
# body). This check refuses a test that puts them back by hand:
#   - a state object assigned a fresh value anywhere (`XWindow = frmXState{};`);
#   - in a fixture's TearDown() or destructor, an assignment to, or clear() of, a listed
#     value or a hook (`dlgLang::ShowLanguage = nullptr;`, `RoutePath.clear();`),
#     whatever a comment on the line says: a value a window needs to close plainly is set
#     in the test body, before the close, not in the tear-down.
set(src ${VELDANE_SOURCE_DIR}/src)

# The names: every VELDANE_SHARED value, every name bound to one
# (`static inline T& Name = Value;`), and the types of the state objects entered with
# AddState<type>.
file(GLOB_RECURSE headers ${src}/*.h)
set(names)
set(state_types)
foreach(h ${headers})
  file(STRINGS ${h} lines REGEX "VELDANE_SHARED\\(|AddState<|static inline [^=]*& [A-Za-z_]+ =")
  foreach(line ${lines})
    if(line MATCHES "AddState<([A-Za-z_:]+)>")
      list(APPEND state_types ${CMAKE_MATCH_1})
    elseif(line MATCHES "VELDANE_SHARED\\([A-Za-z_]+, .*, ([A-Za-z_][A-Za-z0-9_]*)(, [^)]*)?\\)")
      list(APPEND names ${CMAKE_MATCH_1})
    elseif(line MATCHES "static inline [^=]*& ([A-Za-z_]+) =")
      list(APPEND names ${CMAKE_MATCH_1})
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES names)
list(LENGTH names count)
if(count LESS 50)
  message(FATAL_ERROR "found only ${count} shared names: the scan no longer reads the lists")
endif()
string(REPLACE "::" "\\:\\:" types_regex "${state_types}")
string(REPLACE ";" "|" types_regex "${types_regex}")

set(problems)
file(GLOB_RECURSE tests ${VELDANE_SOURCE_DIR}/tests/*.cpp ${VELDANE_SOURCE_DIR}/tests/*.h)
foreach(t ${tests})
  file(STRINGS ${t} lines)
  set(in_teardown FALSE)
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(types_regex AND line MATCHES "= *(${types_regex}) *\\{\\}")
      string(APPEND problems "\n  ${t}:${number}: ${line}")
    endif()
    if(line MATCHES "void TearDown\\(\\) override|~[A-Za-z_]+\\(\\) override")
      if(NOT line MATCHES "}[ \t]*$")  # a one-line body is read as it stands
        set(in_teardown TRUE)
        continue()
      endif()
    endif()
    if(in_teardown)
      if(line MATCHES "^  }")
        set(in_teardown FALSE)
      elseif(line MATCHES "([A-Za-z_]+)(\\(\\))? *(= [^=]|\\.clear\\(\\))")
        set(assigned ${CMAKE_MATCH_1})
        if(assigned IN_LIST names)
          string(APPEND problems "\n  ${t}:${number}: ${line}")
        endif()
      endif()
    endif()
  endforeach()
endforeach()
if(problems)
  message(FATAL_ERROR "A test puts shared state back by hand; the fixture's ResetSharedState() "
                      "(or shared::ResetToStart) does it:${problems}")
endif()
message("1 passed, 0 failed (${count} shared names)")
