# Code that talks to the operating system keeps one source file per system beside the interface it
# implements: `name.cpp` is the Linux side, `name_win.cpp` the Windows side. The header is shared, and
# shared code never tests which system it is built for.
#
# tubrix_os_sources(<var> <name>...) sets <var> to the files of the names for the system being built,
# e.g. tubrix_os_sources(files module_path user_folders) gives module_path.cpp;user_folders.cpp on Linux
# and module_path_win.cpp;user_folders_win.cpp on Windows.
function(tubrix_os_sources var)
  set(files)
  foreach(name IN LISTS ARGN)
    if(WIN32)
      list(APPEND files "${name}_win.cpp")
    else()
      list(APPEND files "${name}.cpp")
    endif()
  endforeach()
  set(${var} ${files} PARENT_SCOPE)
endfunction()
