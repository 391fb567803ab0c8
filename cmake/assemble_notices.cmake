# cmake -DMANIFEST=<parts.cmake> -DOUTPUT=<file> -DVERSION=<v> -DSYSTEM=<text> -DNEWLINE=LF|CRLF
#       -P assemble_notices.cmake
# Writes the notices file from the licence files the manifest names (see notices.cmake), each text as the
# package ships it and each file once. A file that is missing stops the build: an incomplete notices file is
# never written.

set(_parts "")
set(_bodies "")
set(_count 0)
set(_printed "")
set(_rule "------------------------------------------------------------------------------")

function(tubrix_notice name what from)
  math(EXPR n "${_count} + 1")
  set(_count ${n} PARENT_SCOPE)
  set(parts "${_parts}  ${n}. ${name}: ${what}.\n     Taken from ${from}.\n")
  set(bodies "${_bodies}")
  set(printed "${_printed}")
  foreach(entry IN LISTS ARGN)
    string(FIND "${entry}" "|" bar)
    string(SUBSTRING "${entry}" 0 ${bar} title)
    math(EXPR bar "${bar} + 1")
    string(SUBSTRING "${entry}" ${bar} -1 file)
    if(NOT EXISTS "${file}")
      message(FATAL_ERROR "The licence file of ${name} is missing: ${file} (from ${from}). Install the packages "
        "(scripts/install.sh); no notices file is written without it.")
    endif()
    list(FIND printed "${file}" seen)
    if(seen GREATER -1)
      math(EXPR at "${seen} + 1")
      list(GET printed ${at} where)
      string(APPEND bodies "\n${_rule}\n${n}. ${name}: ${title}\n   (the same text as under ${where} above)\n")
      continue()
    endif()
    file(READ "${file}" text)
    if(NOT text MATCHES "\n$")
      string(APPEND text "\n")
    endif()
    string(APPEND bodies "\n${_rule}\n${n}. ${name}: ${title}\n${_rule}\n\n${text}")
    list(APPEND printed "${file}" "${n}")
  endforeach()
  set(_parts "${parts}" PARENT_SCOPE)
  set(_bodies "${bodies}" PARENT_SCOPE)
  set(_printed "${printed}" PARENT_SCOPE)
endfunction()

include("${MANIFEST}")

set(out "Third-party notices for Tubrix ${VERSION} (${SYSTEM})\n\n")
string(APPEND out "Tubrix contains these parts made by others. Their licences ask that their copyright and\n"
  "permission notices travel with every copy; the texts follow, as the packages the build took each part\n"
  "from ship them. This file covers these parts only: it is not a licence for Tubrix itself.\n\n")
string(APPEND out "${_parts}${_bodies}")
if(NEWLINE STREQUAL "CRLF")
  string(REPLACE "\r\n" "\n" out "${out}")
  string(REPLACE "\n" "\r\n" out "${out}")
endif()
file(WRITE "${OUTPUT}.tmp" "${out}")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
