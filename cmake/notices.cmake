# The notices of the parts made by others that the shipped copies contain (the Linux VST3 bundle; on Windows
# the bundle and the stand-alone in the zip). Their licences ask for their copyright and permission notices to
# travel with every copy: the build assembles them into one file from the licence files that the installed
# packages ship, and refuses to go on when one of them is missing. The texts are never kept in the repository.
#
# Gives the target tubrix-notices, which writes ${TUBRIX_NOTICES_FILE}.

set(TUBRIX_NOTICES_NAME "THIRD-PARTY-NOTICES.txt")
set(TUBRIX_NOTICES_FILE "${PROJECT_BINARY_DIR}/${TUBRIX_NOTICES_NAME}")
set(_notices_manifest "${PROJECT_BINARY_DIR}/notices_parts.cmake")
set(_notices_text "")
set(_notices_files "")
set(_notices_problems "")

# tubrix_notice_part(<name> <what it is in Tubrix> <where the build took it from> <licence file>...)
# A licence file is a path, or "<title>|<path>" where the path is this machine's own (the notices then show
# the title instead).
macro(tubrix_notice_part name what from)
  string(APPEND _notices_text "tubrix_notice([=[${name}]=] [=[${what}]=] [=[${from}]=]")
  foreach(_entry IN ITEMS ${ARGN})
    string(FIND "${_entry}" "|" _bar)
    if(_bar GREATER -1)
      string(SUBSTRING "${_entry}" 0 ${_bar} _title)
      math(EXPR _bar "${_bar} + 1")
      string(SUBSTRING "${_entry}" ${_bar} -1 _file)
    else()
      set(_title "${_entry}")
      set(_file "${_entry}")
    endif()
    if(NOT EXISTS "${_file}")
      string(APPEND _notices_problems "  ${name}: ${_file} is missing (${from})\n")
    endif()
    list(APPEND _notices_files "${_file}")
    string(APPEND _notices_text " [=[${_title}|${_file}]=]")
  endforeach()
  string(APPEND _notices_text ")\n")
endmacro()

set(_doc "/usr/share/doc")
set(_dpf "${TUBRIX_DPF_DIR}")
get_property(_iosevka GLOBAL PROPERTY TUBRIX_EMBEDS_IOSEVKA)
get_property(_fallback GLOBAL PROPERTY TUBRIX_EMBEDS_FALLBACK_FONTS)
if(_iosevka)
  tubrix_notice_part("Iosevka" "the editor's font, regular and bold, cut to the characters the editor shows"
    "the npm package @fontsource/iosevka, fetched by scripts/install.d/fonts.sh"
    "LICENSE of @fontsource/iosevka|${TUBRIX_FONT_DIR}/iosevka-LICENSE")
endif()
if(_fallback)
  tubrix_notice_part("DejaVu Sans" "the fallback font for other alphabets and symbols, cut to those characters"
    "the Debian package fonts-dejavu-core" "${_doc}/fonts-dejavu-core/copyright")
  tubrix_notice_part("Droid Sans Fallback" "the fallback font for Chinese, Japanese and Korean, cut to those characters"
    "the Debian package fonts-droid-fallback" "${_doc}/fonts-droid-fallback/copyright")
endif()
tubrix_notice_part("nlohmann/json (JSON for Modern C++)" "reads and writes the design, state and settings files"
  "the Debian package nlohmann-json3-dev" "${_doc}/nlohmann-json3-dev/copyright")
tubrix_notice_part("stb" "reads fonts and reads and writes PNG pictures"
  "the Debian package libstb-dev" "${_doc}/libstb-dev/copyright")
tubrix_notice_part("NanoVG" "draws the editor" "the Debian package dpf-source"
  "${_dpf}/dgl/src/nanovg/LICENSE.txt" "${_doc}/dpf-source/copyright")
tubrix_notice_part("pugl" "opens the editor's window" "the Debian package dpf-source"
  "${_dpf}/dgl/src/pugl-upstream/COPYING" "${_doc}/dpf-source/copyright")
tubrix_notice_part("travesty (DPF's VST3 interface declarations)" "the plug-in's VST3 interface"
  "the Debian package dpf-source" "${_dpf}/LICENSE" "${_doc}/dpf-source/copyright")
if(WIN32)
  # Linux links the system's RtAudio, RtMidi and C++ runtime as shared libraries, which are not shipped;
  # Windows compiles or links them into the program and the plug-in.
  tubrix_notice_part("RtAudio" "the stand-alone program's audio input and output"
    "the copy in the Debian package dpf-source" "${_dpf}/distrho/src/jackbridge/rtaudio/LICENSE")
  tubrix_notice_part("RtMidi" "the stand-alone program's MIDI input"
    "the copy in the Debian package dpf-source" "${_dpf}/distrho/src/jackbridge/rtmidi/LICENSE")
  tubrix_notice_part("mingw-w64 runtime (with winpthreads)" "the Windows C runtime start-up code and threads, linked in"
    "the Debian package mingw-w64-x86-64-dev" "${_doc}/mingw-w64-x86-64-dev/copyright")
  tubrix_notice_part("GCC runtime libraries (libstdc++, libgcc)" "the C++ standard library, linked in"
    "the Debian package g++-mingw-w64-x86-64-posix" "${_doc}/g++-mingw-w64-x86-64-posix/copyright")
  set(_notices_system "Windows x86-64")
  set(_notices_newline "CRLF")
else()
  set(_notices_system "Linux ${CMAKE_SYSTEM_PROCESSOR}")
  set(_notices_newline "LF")
endif()
if(_notices_problems)
  message(FATAL_ERROR "The notices that ship with Tubrix cannot be assembled; these licence files are missing:\n"
    "${_notices_problems}Install the packages (scripts/install.sh, which also runs scripts/install.d/), then configure again.")
endif()
list(REMOVE_DUPLICATES _notices_files)
file(WRITE "${_notices_manifest}.new" "${_notices_text}")
file(COPY_FILE "${_notices_manifest}.new" "${_notices_manifest}" ONLY_IF_DIFFERENT)

add_custom_command(OUTPUT "${TUBRIX_NOTICES_FILE}"
  COMMAND ${CMAKE_COMMAND} "-DMANIFEST=${_notices_manifest}" "-DOUTPUT=${TUBRIX_NOTICES_FILE}"
          "-DVERSION=${PROJECT_VERSION}" "-DSYSTEM=${_notices_system}" "-DNEWLINE=${_notices_newline}"
          -P "${PROJECT_SOURCE_DIR}/cmake/assemble_notices.cmake"
  DEPENDS "${_notices_manifest}" "${PROJECT_SOURCE_DIR}/cmake/assemble_notices.cmake" ${_notices_files}
  COMMENT "Assembling ${TUBRIX_NOTICES_NAME}"
  VERBATIM)
add_custom_target(tubrix-notices ALL DEPENDS "${TUBRIX_NOTICES_FILE}")
