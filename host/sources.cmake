# The host's sources, listed once for both builds that compile them: host/CMakeLists.txt (native)
# and web/CMakeLists.txt (emscripten). The portable ones need only the C++ library and the PC and
# go into both; the native ones (the front-ends, the settings file and session of a native run,
# the speech engine, the printer, program files) only into the native host. The native
# configuration stops when a source of host/ is in neither list, so a new one is placed once.
set(HOST_PORTABLE_SOURCES
    options.cpp key_script.cpp drawn_text.cpp program_start.cpp journal_store.cpp
    resume.cpp window/zoom_view.cpp speech/screen_speech.cpp speech/utterance_builder.cpp
    speech/text_screen.cpp speech/verbalizer.cpp)
set(HOST_NATIVE_SOURCES
    frontend.cpp host_main.cpp printer.cpp program_file.cpp session.cpp settings.cpp
    lines/line_keys.cpp lines/lines_frontend.cpp lines/plain_lines.cpp window/notice_bar.cpp
    window/picture_layout.cpp window/sdl_library.cpp window/speaker.cpp window/window_frontend.cpp
    window/window_keys.cpp speech/espeak_engine.cpp)
# The course's own programs by name (the course_tasks library), in both builds.
set(HOST_COURSE_TASKS_SOURCES course_tasks.cpp)
foreach(list HOST_PORTABLE_SOURCES HOST_NATIVE_SOURCES HOST_COURSE_TASKS_SOURCES)
  list(TRANSFORM ${list} PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
endforeach()
