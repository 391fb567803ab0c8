# Installs the build into a scratch prefix and into a scratch home's ~/.vst3, and looks for the notices in each
# installed bundle's Contents/Resources.
include("${CMAKE_CURRENT_LIST_DIR}/check_notices_file.cmake")
file(REMOVE_RECURSE "${WORK}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${WORK}/prefix"
  RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${result})")
endif()
tubrix_check_notices("${WORK}/prefix/${VST3_DIR}/Tubrix.vst3/Contents/Resources/THIRD-PARTY-NOTICES.txt" "${PARTS}")
set(ENV{HOME} "${WORK}/home")
execute_process(COMMAND "${CMAKE_COMMAND}" "-DBUNDLE=${BUILD_DIR}/Tubrix.vst3" -P "${USER_INSTALL}"
  RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the per-user install failed (${result})")
endif()
tubrix_check_notices("${WORK}/home/.vst3/Tubrix.vst3/Contents/Resources/THIRD-PARTY-NOTICES.txt" "${PARTS}")
file(REMOVE_RECURSE "${WORK}")
