# mra_expose_headers(<target> [HEADERS <names...>] [EXCLUDE <names...>])
#
# Makes the headers of <target> includable as "<folder>/<name>.h" (folder
# relative to the source root) by every target that links <target>, and by no
# other: each header gets a one-line forwarding header in a folder of the
# target's own under the build tree, and only that folder becomes the
# target's include directory. Without HEADERS, every *.h of the current
# source folder but the EXCLUDEd ones belongs to the target, so a new header
# needs no list entry.
function(mra_expose_headers target)
  cmake_parse_arguments(H "" "" "HEADERS;EXCLUDE" ${ARGN})
  if(NOT H_HEADERS)
    file(GLOB H_HEADERS CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    if(H_EXCLUDE)
      list(REMOVE_ITEM H_HEADERS ${H_EXCLUDE})
    endif()
  endif()
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  set(wanted "")
  foreach(header ${H_HEADERS})
    set(real ${CMAKE_CURRENT_SOURCE_DIR}/${header})
    set(forward ${root}/${folder}/${header})
    list(APPEND wanted ${forward})
    # file(CONFIGURE) rewrites only a changed forwarder: no rebuild on reconfigure.
    file(CONFIGURE OUTPUT ${forward} CONTENT "#include \"${real}\"\n")
    set_property(GLOBAL APPEND PROPERTY MRA_HEADER_OWNERS "${folder}/${header}=${target}")
  endforeach()
  # A header that was removed or moved must not stay includable.
  file(GLOB_RECURSE present ${root}/*)
  foreach(stale ${present})
    if(NOT stale IN_LIST wanted)
      file(REMOVE ${stale})
    endif()
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE $<BUILD_INTERFACE:${root}>)
  else()
    target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${root}>)
  endif()
endfunction()
