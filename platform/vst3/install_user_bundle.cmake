# cmake -DBUNDLE=<path/Name.vst3> -P install_user_bundle.cmake: copies the bundle into the per-user VST3
# folder ~/.vst3 of whoever runs it, replacing an older copy.
if(NOT BUNDLE OR NOT IS_DIRECTORY "${BUNDLE}")
  message(FATAL_ERROR "No bundle at '${BUNDLE}'")
endif()
if("$ENV{HOME}" STREQUAL "")
  message(FATAL_ERROR "HOME is not set: no per-user VST3 folder")
endif()
get_filename_component(name "${BUNDLE}" NAME)
set(dest "$ENV{HOME}/.vst3")
file(MAKE_DIRECTORY "${dest}")
file(REMOVE_RECURSE "${dest}/${name}")
file(COPY "${BUNDLE}" DESTINATION "${dest}")
message(STATUS "Installed ${name} into ${dest}")
