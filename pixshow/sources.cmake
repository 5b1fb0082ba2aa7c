# PIXSHOW's sources, a list a library, read by its libraries (pixshow/CMakeLists.txt) and by the
# page (web/CMakeLists.txt). Configuring stops while a source here is in no list.
set(CMP_PICTURE_SOURCES picture.cpp)
set(PIXSHOW_TASK_SOURCES pixshow.cpp)
foreach(list CMP_PICTURE_SOURCES PIXSHOW_TASK_SOURCES)
  list(TRANSFORM ${list} PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
endforeach()
