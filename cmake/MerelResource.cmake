# merel_embed_resource(<target> NAME <number or text> TYPE <number or text> FILE <path>)
# Compiles a file into <target> as a resource that LoadResourceBytes finds
# by name and type. The file is read when the target is built, so it may be
# made by another build step. Add resources to the executable itself: a
# static library would drop the unreferenced registration.
set(MEREL_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/EmbedResource.cmake)

function(merel_embed_resource target)
  cmake_parse_arguments(ARG "" "NAME;TYPE;FILE" "" ${ARGN})
  foreach(key NAME TYPE)
    if(NOT ARG_${key} MATCHES "^[A-Za-z0-9_.]+$")
      message(FATAL_ERROR "merel_embed_resource: ${key} must be a number or a plain name")
    endif()
  endforeach()
  string(MAKE_C_IDENTIFIER "${target}_${ARG_NAME}_${ARG_TYPE}" stem)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/resources/${stem}.cpp)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${ARG_FILE} -DOUTPUT=${output}
            -DNAME=${ARG_NAME} -DTYPE=${ARG_TYPE} -DSTEM=${stem} -P ${MEREL_EMBED_SCRIPT}
    DEPENDS ${ARG_FILE} ${MEREL_EMBED_SCRIPT}
    COMMENT "Embedding ${ARG_FILE} as resource ${ARG_NAME} of type ${ARG_TYPE}"
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
  # Each resource source registers itself under the same local name, and a
  # block of bytes gains nothing from a unity batch (MEREL_UNITY).
  get_target_property(directory ${target} SOURCE_DIR)
  set_source_files_properties(${output} DIRECTORY ${directory} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
