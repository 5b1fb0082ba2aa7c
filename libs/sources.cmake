# The sources of the libraries under libs/, a list a library, read by their targets
# (libs/NAME/CMakeLists.txt) and by the page (web/CMakeLists.txt), which compiles those the PC,
# the programs and the host's portable sources use. Configuring stops while a source under libs/
# is in no list.
set(POSIX_FILES_SOURCES posix_files/posix_files.cpp)
set(CP437_UTF8_SOURCES cp437_utf8/cp437_utf8.cpp)
set(FONTS_SOURCES fonts/small_font.cpp)
set(OUTPUT_FILE_SOURCES output_file/output_file.cpp)
set(FRAME_SOURCE_SOURCES frame_source/frame_source.cpp frame_source/source_error.cpp
    frame_source/cp437_text.cpp)
set(RENDER_SOURCES render/render.cpp)
# PNG files, with the libpng the native renderer loads when it writes the first one.
set(RENDER_NATIVE_SOURCES render/png_file.cpp)
set(LIBS_SOURCE_LISTS POSIX_FILES_SOURCES CP437_UTF8_SOURCES FONTS_SOURCES OUTPUT_FILE_SOURCES
    FRAME_SOURCE_SOURCES RENDER_SOURCES RENDER_NATIVE_SOURCES)
foreach(list IN LISTS LIBS_SOURCE_LISTS)
  list(TRANSFORM ${list} PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
endforeach()
