# The PC's sources, read by its library (pc/CMakeLists.txt) and by the page (web/CMakeLists.txt):
# every source here, and the machine's sleep, which is each platform's own (on threads natively,
# in the browser's event loop in the page).
file(GLOB PC_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
set(PC_NATIVE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/sleep_threads.cpp)
set(PC_WEB_SOURCES ${CMAKE_CURRENT_LIST_DIR}/sleep_browser.cpp)
list(REMOVE_ITEM PC_SOURCES ${PC_NATIVE_SOURCES} ${PC_WEB_SOURCES})
