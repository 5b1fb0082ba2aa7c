# chrtab's sources, every one here, read by its task library (chrtab/CMakeLists.txt) and by the
# page (web/CMakeLists.txt).
file(GLOB CHRTAB_TASK_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
