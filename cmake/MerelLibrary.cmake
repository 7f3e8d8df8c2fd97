# merel_library(<name> [DEPS <targets>...] [EXCLUDE <files>...])
# One static library per subsystem folder, made of every source below the
# calling folder except the EXCLUDE files (relative to that folder, such as
# a program's main). Headers are included by their path from the project
# root.
function(merel_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(excluded IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  merel_register_library(${name})
endfunction()

# merel_library_sources(<name>)
# Adds every source below the calling folder to a library made in another
# folder: two subsystems that use each other build one library, each folder
# still holding its own sources.
function(merel_library_sources name)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    target_sources(${name} PRIVATE ${sources})
  endif()
endfunction()

# Every subsystem library, in the order they were added (lowest first).
function(merel_register_library name)
  set_property(GLOBAL APPEND PROPERTY MEREL_LIBRARIES ${name})
endfunction()
