# The Windows x86-64 build, cross-compiled on Debian with cmake/toolchain-x86_64-w64-mingw32.cmake
# (scripts/build-windows.sh). Included once from the top-level CMakeLists.txt.

# Folders whose code or tests need a Linux-only peer (Ardour).
list(APPEND TUBRIX_FOLDERS_NOT_BUILT
  tests/ardour)

# mingw declares the POSIX localtime_r and gmtime_r (on localtime_s and gmtime_s) under this switch.
add_compile_definitions(_POSIX_THREAD_SAFE_FUNCTIONS)
# M_PI and the other constants of math.h, which mingw declares only on request.
add_compile_definitions(_USE_MATH_DEFINES)

# Header-only Debian libraries are reached through a folder that holds links to their own folders only:
# /usr/include itself must never be on a Windows compile, since glibc's headers would shadow mingw's.
set(TUBRIX_WINDOWS_INCLUDE_DIR "${CMAKE_BINARY_DIR}/windows-include")
file(MAKE_DIRECTORY "${TUBRIX_WINDOWS_INCLUDE_DIR}")
foreach(lib nlohmann stb)
  if(NOT EXISTS "/usr/include/${lib}")
    message(FATAL_ERROR "/usr/include/${lib} not found: run scripts/install.sh")
  endif()
  if(NOT EXISTS "${TUBRIX_WINDOWS_INCLUDE_DIR}/${lib}")
    file(CREATE_LINK "/usr/include/${lib}" "${TUBRIX_WINDOWS_INCLUDE_DIR}/${lib}" SYMBOLIC)
  endif()
endforeach()
include_directories(SYSTEM "${TUBRIX_WINDOWS_INCLUDE_DIR}")

# find_package(nlohmann_json) finds a package file made here, on the folder above.
set(_packages "${CMAKE_BINARY_DIR}/windows-packages/nlohmann_json")
file(WRITE "${_packages}/nlohmann_jsonConfig.cmake"
  "if(NOT TARGET nlohmann_json::nlohmann_json)\n"
  "  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)\n"
  "  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES \"${TUBRIX_WINDOWS_INCLUDE_DIR}\")\n"
  "endif()\n")
configure_file("/usr/share/cmake/nlohmann_json/nlohmann_jsonConfigVersion.cmake"
  "${_packages}/nlohmann_jsonConfigVersion.cmake" COPYONLY)
set(nlohmann_json_DIR "${_packages}" CACHE PATH "" FORCE)

# GoogleTest from Debian's sources, built by this build (gmock is not used).
if(TUBRIX_BUILD_TESTS)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  # It names its targets GTest::gtest and GTest::gtest_main itself.
  add_subdirectory(/usr/src/googletest/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
endif()

# No benchmarks for Windows: speed is measured on the Linux build.
set(TUBRIX_BUILD_BENCH OFF CACHE BOOL "" FORCE)

# Tests run under wine64 (the toolchain's emulator, through cmake/windows/wine-run.sh, which insists on a
# scratch WINEPREFIX). One wineserver stays up for the whole run: the fixture `wine_session` starts it before
# the first test and stops it after the last; without it every test waits about 3 s for wine's background
# processes to let go of ctest's pipes. Every test requires the fixture.
if(TUBRIX_BUILD_TESTS)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${PROJECT_SOURCE_DIR}/cmake/windows/wine-run.sh")
  # Test lists are read when ctest starts (inside the scratch prefix), never while building.
  set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
  function(add_test)
    _add_test(${ARGN})
    if(ARGV0 STREQUAL "NAME")
      set_tests_properties(${ARGV1} PROPERTIES FIXTURES_REQUIRED wine_session)
    endif()
  endfunction()

  set(_session "${PROJECT_SOURCE_DIR}/scripts/wine-session.sh")
  _add_test(NAME wine_session_start COMMAND bash "${_session}" start)
  _add_test(NAME wine_session_stop COMMAND bash "${_session}" stop)
  set_tests_properties(wine_session_start PROPERTIES FIXTURES_SETUP wine_session)
  set_tests_properties(wine_session_stop PROPERTIES FIXTURES_CLEANUP wine_session)

  # Test cases of the shared suites that do not hold on Windows, each for its stated reason; the
  # Windows-only tests (the *_win.cpp test files) cover the same behaviour with this system's paths.
  set(TUBRIX_TESTS_NOT_ON_WINDOWS
    # They state Linux paths ("/opt/x/...", "folder/name") as the expected text, or keep files whose
    # names differ only in letter case apart; Windows joins with '\', reads a backslash as a separator,
    # and its file names ignore letter case.
    FactoryPresetDirectory.FollowsTheInstallationLayout
    PresetScan.FactoryFolderListsDesignFilesAndTheEmbeddedDesign
    PresetScan.EmptyDesignNameFallsBackToTheFileName
    PresetScan.DefaultFileInTheFactoryFolderSitsBesideTheEmbeddedEntry
    PresetScan.EqualNamesInFilesAreOrderedByPath
    HostState.ActivePresetComesBackOnlyAsAPlainNameInAKnownFolder
    SavePathRules.RestoredPathsUsableAsSaveTargets
    PresetFolders.IsInFolderComparesNormalisedPaths
    ScriptedDialogs.FileDialogsKeepTheOpenAndSaveRules
    PresetBrowsing.StepsWrapAroundBothWays
    DesignOpenSave.OpenSelectsTheListOfTheFilesFolder
    DesignOpenSave.FailedOpenChangesNothingAndShowsTheReasonOnlyWhenAsked
    DesignOpenSave.SaveWithoutPathAsksInTheUserFolder
    DesignOpenSave.SaveAsIntoTheFactoryFolderMakesAFactoryPreset
    DesignOpenSave.SaveToItsOwnPathKeepsLooseFilesLooseAndPresetsActive
    DesignOpenSave.SaveNeverWritesBlindlyToAPathFromElsewhere
    # Its "foreign" path is a drive-letter path, which is this system's own.
    UnsavedChanges.YesWithARestoredForeignPathAsksWhereToSave
    # They make symbolic links, which wine does not implement.
    PresetScan.SkipsWhatIsNotARegularValidDesignFile
    DefaultDesignPath.PrefersARegularDefaultFile
    # It opens the editor view, which the Windows build does not have yet.
    TubrixBundle.EditorViewComesWithOneReferenceOfItsOwn)
  list(JOIN TUBRIX_TESTS_NOT_ON_WINDOWS ":" _tubrix_windows_filter)

  function(gtest_discover_tests target)
    set(args ${ARGN} TEST_FILTER "-${_tubrix_windows_filter}")
    list(FIND args PROPERTIES at)
    if(at EQUAL -1)
      list(APPEND args PROPERTIES FIXTURES_REQUIRED wine_session)
    else()
      math(EXPR at "${at} + 1")
      list(INSERT args ${at} FIXTURES_REQUIRED wine_session)
    endif()
    _gtest_discover_tests(${target} ${args})
  endfunction()
endif()
