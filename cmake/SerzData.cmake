# Turns every simulator XML file below FOLDER into the binary file beside it, with the
# codec's converter SERZ, and removes the XML: data kept as text in the source tree is
# installed beside the program as the simulator reads it.
#   cmake -DSERZ=<serz> -DFOLDER=<folder> -P SerzData.cmake
file(GLOB_RECURSE xml_files "${FOLDER}/*.xml")
foreach(xml ${xml_files})
  string(REGEX REPLACE "\\.xml$" ".bin" bin "${xml}")
  execute_process(COMMAND "${SERZ}" "${xml}" "bin:${bin}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${xml} could not be converted to ${bin}")
  endif()
  file(REMOVE "${xml}")
endforeach()
