# add_course_program(NAME [INSTALL] SOURCES first.crs second.crs ...)
#
# Compiles the course sources, in the order given, with coursec into the program
# ${CMAKE_BINARY_DIR}/bin/NAME, linked with the course runtime; the target NAME builds it (part of
# `all`); with INSTALL, `cmake --install` installs it beside coursec. Relative source paths are
# taken from the calling folder.
function(add_course_program name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "INSTALL" "" "SOURCES")
  if(NOT ARG_SOURCES)
    message(FATAL_ERROR "add_course_program(${name}): no SOURCES")
  endif()
  set(sources "")
  foreach(source IN LISTS ARG_SOURCES)
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND sources ${path})
  endforeach()
  set(output ${CMAKE_BINARY_DIR}/bin/${name})
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E env CXX=${CMAKE_CXX_COMPILER}
            $<TARGET_FILE:coursec> -o ${output} ${sources}
    DEPENDS coursec course_runtime pc ${sources}
            ${CMAKE_SOURCE_DIR}/runtime/runtime.h ${CMAKE_SOURCE_DIR}/runtime/statement_table.h
            ${CMAKE_SOURCE_DIR}/pc/pc.h
    COMMENT "coursec: course program ${name}"
    VERBATIM)
  add_custom_target(${name} ALL DEPENDS ${output})
  if(ARG_INSTALL)
    install(PROGRAMS ${output} DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endfunction()
