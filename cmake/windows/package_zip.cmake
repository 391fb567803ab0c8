# cmake -DBUILD_DIR=<Windows build> -DSOURCE_DIR=<source root> -DZIP=<file.zip> -DNAME=<folder name>
#       -P package_zip.cmake
# Packs one folder with the plug-in bundle, the program with its Resources, the install text and the notices
# of the parts made by others into ZIP (scripts/build-windows.sh; a test packs its own copy the same way).
foreach(var BUILD_DIR SOURCE_DIR ZIP NAME)
  if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
    message(FATAL_ERROR "package_zip.cmake: ${var} is not set")
  endif()
endforeach()
set(notices "${BUILD_DIR}/THIRD-PARTY-NOTICES.txt")
foreach(part "${BUILD_DIR}/Tubrix.vst3" "${BUILD_DIR}/platform/app/Tubrix-app.exe"
             "${BUILD_DIR}/platform/app/Resources" "${notices}"
             "${BUILD_DIR}/Tubrix.vst3/Contents/Resources/THIRD-PARTY-NOTICES.txt")
  if(NOT EXISTS "${part}")
    message(FATAL_ERROR "package_zip.cmake: ${part} is missing; build ${BUILD_DIR} first")
  endif()
endforeach()

get_filename_component(zip_dir "${ZIP}" DIRECTORY)
set(work "${ZIP}.stage")
set(stage "${work}/${NAME}")
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${stage}" "${zip_dir}")
file(COPY "${BUILD_DIR}/Tubrix.vst3" "${BUILD_DIR}/platform/app/Tubrix-app.exe" "${BUILD_DIR}/platform/app/Resources"
  "${notices}" DESTINATION "${stage}")
# Windows' own editors expect CR LF (the notices are written that way already).
file(READ "${SOURCE_DIR}/resources/windows/INSTALL.txt" install_text)
string(REPLACE "\r\n" "\n" install_text "${install_text}")
string(REPLACE "\n" "\r\n" install_text "${install_text}")
file(WRITE "${stage}/INSTALL.txt" "${install_text}")
file(REMOVE "${ZIP}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar cf "${ZIP}" --format=zip "${NAME}"
  WORKING_DIRECTORY "${work}" RESULT_VARIABLE result)
file(REMOVE_RECURSE "${work}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "package_zip.cmake: could not write ${ZIP}")
endif()
