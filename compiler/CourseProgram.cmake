# add_course_task(NAME ENTRY function [WERROR] SOURCES first.crs second.crs ...)
#
# Compiles the course sources, in the order given, with coursec into the C++ of a task whose entry
# is `function` (int function(pc::Machine&, const std::vector<std::string>&)), and that C++ into
# the static library NAME_task, linked with the course runtime. The C++ is compiled by the build's
# own compiler, so any toolchain the build uses builds the task. Relative source paths are taken
# from the calling folder. With WERROR, a warning of coursec fails the build.
function(add_course_task name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "WERROR" "ENTRY" "SOURCES")
  if(NOT ARG_SOURCES)
    message(FATAL_ERROR "add_course_task(${name}): no SOURCES")
  endif()
  if(NOT ARG_ENTRY MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
    message(FATAL_ERROR "add_course_task(${name}): ENTRY must name a C function")
  endif()
  set(sources "")
  foreach(source IN LISTS ARG_SOURCES)
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND sources ${path})
  endforeach()
  set(cpp ${CMAKE_CURRENT_BINARY_DIR}/${name}_task.cpp)
  set(werror "")
  if(ARG_WERROR)
    set(werror -Werror)
  endif()
  add_custom_command(
    OUTPUT ${cpp}
    COMMAND coursec ${werror} --emit-cpp=${cpp} --entry=${ARG_ENTRY} ${sources}
    DEPENDS coursec ${sources}
            ${CMAKE_SOURCE_DIR}/runtime/compiled_content.h
            ${CMAKE_SOURCE_DIR}/runtime/statement_table.h
            ${CMAKE_SOURCE_DIR}/pc/pc.h
    COMMENT "coursec: course task ${name}"
    VERBATIM)
  add_library(${name}_task STATIC ${cpp})
  target_link_libraries(${name}_task PUBLIC course_runtime)
endfunction()

# add_course_program(NAME [INSTALL] SOURCES first.crs second.crs ...)
#
# The course sources as the task NAME (add_course_task), and the program ${CMAKE_BINARY_DIR}/bin/NAME
# that is the host with that task as its own (add_host_program, from host/: call this only after
# host/ is processed); with INSTALL, `cmake --install` installs it.
function(add_course_program name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "INSTALL" "" "SOURCES")
  if(NOT COMMAND add_host_program)
    message(FATAL_ERROR "add_course_program(${name}): add_host_program is not defined yet "
                        "(host/ is processed after this call)")
  endif()
  if(NOT name MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
    message(FATAL_ERROR "add_course_program(${name}): NAME must be usable in a C function name")
  endif()
  add_course_task(${name} ENTRY ${name}_entry SOURCES ${ARG_SOURCES})
  set(install "")
  if(ARG_INSTALL)
    set(install INSTALL)
  endif()
  add_host_program(${name} ${install} ENTRY ${name}_entry LIBRARIES ${name}_task)
endfunction()
