# The browser build's backends: the page (WebBackend) for the program, and
# the in-memory one for the core's tests, which run under node. There is no
# image library in the browser build, so the headless backend writes no PNG
# there (its tests supply writePng).
add_library(calcul_backend_headless STATIC ${CMAKE_CURRENT_SOURCE_DIR}/HeadlessBackend.cpp
                                           ${CMAKE_CURRENT_SOURCE_DIR}/HeadlessHost.cpp)
target_link_libraries(calcul_backend_headless PUBLIC calcul_backend_common)
add_library(calcul_backend_headless_default OBJECT ${CMAKE_CURRENT_SOURCE_DIR}/default/HeadlessDefault.cpp)
target_link_libraries(calcul_backend_headless_default PUBLIC calcul_backend_headless)

add_library(calcul_backend_web STATIC ${CMAKE_CURRENT_SOURCE_DIR}/WebBackend.cpp)
target_link_libraries(calcul_backend_web PUBLIC calcul_backend_common)
add_library(calcul_backend_web_default OBJECT ${CMAKE_CURRENT_SOURCE_DIR}/default/WebDefault.cpp)
target_link_libraries(calcul_backend_web_default PUBLIC calcul_backend_web)
