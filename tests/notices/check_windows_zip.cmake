# Packs the zip as scripts/build-windows.sh does, unpacks it, and looks for the notices beside the program
# and in the bundle's Contents/Resources.
include("${CMAKE_CURRENT_LIST_DIR}/check_notices_file.cmake")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/unpacked")
execute_process(COMMAND "${CMAKE_COMMAND}" "-DBUILD_DIR=${BUILD_DIR}" "-DSOURCE_DIR=${SOURCE_DIR}"
  "-DZIP=${WORK}/Tubrix-test.zip" -DNAME=Tubrix-test -P "${SOURCE_DIR}/cmake/windows/package_zip.cmake"
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "packing the zip failed (${result})")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar xf "${WORK}/Tubrix-test.zip" WORKING_DIRECTORY "${WORK}/unpacked"
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "unpacking the zip failed (${result})")
endif()
set(top "${WORK}/unpacked/Tubrix-test")
foreach(file "${top}/Tubrix-app.exe" "${top}/Tubrix.vst3/Contents/x86_64-win/Tubrix.vst3")
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "the zip lacks ${file}")
  endif()
endforeach()
tubrix_check_notices("${top}/THIRD-PARTY-NOTICES.txt" "${PARTS}")
tubrix_check_notices("${top}/Tubrix.vst3/Contents/Resources/THIRD-PARTY-NOTICES.txt" "${PARTS}")
# Notepad and the other Windows editors get CR LF throughout. Read as bytes (a text read drops the CRs), one
# byte a word.
file(READ "${top}/THIRD-PARTY-NOTICES.txt" hex HEX)
string(REGEX REPLACE "(..)" " \\1" bytes "${hex}")
string(REPLACE " 0d 0a" "" bytes "${bytes}")
string(FIND "${bytes}" " 0a" bare)
if(NOT bare EQUAL -1)
  message(FATAL_ERROR "THIRD-PARTY-NOTICES.txt in the zip has a line that does not end in CR LF")
endif()
file(REMOVE_RECURSE "${WORK}")
