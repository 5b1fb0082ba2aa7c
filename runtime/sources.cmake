# The runtime's sources, every one below runtime/, read by its library (runtime/CMakeLists.txt)
# and by the page (web/CMakeLists.txt).
file(GLOB_RECURSE RUNTIME_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
