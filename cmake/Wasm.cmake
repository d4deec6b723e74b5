# The WebAssembly module and the playground page (the wasm preset): one JavaScript file that
# holds the module (-sSINGLE_FILE), so that a page opened from file:// can make a worker of it,
# and the page with the module, its script and its style inlined.
add_executable(tq_browser src/tq_browser.cpp)
target_link_libraries(tq_browser PRIVATE tq_core)
target_link_options(tq_browser PRIVATE -sSINGLE_FILE=1 -sMODULARIZE=1 -sEXPORT_NAME=Tq_Module
  -sENVIRONMENT=web,worker,node -sEXPORTED_FUNCTIONS=_tq_run,_malloc,_free
  -sINITIAL_MEMORY=32mb)
set(TQ_WEB_SOURCES ${PROJECT_SOURCE_DIR}/web/index.html ${PROJECT_SOURCE_DIR}/web/playground.css
  ${PROJECT_SOURCE_DIR}/web/state.js ${PROJECT_SOURCE_DIR}/web/request.js
  ${PROJECT_SOURCE_DIR}/web/playground.js
  ${PROJECT_SOURCE_DIR}/web/worker.js)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/web/tq.html
  COMMAND ${CMAKE_COMMAND} -DWEB_DIR=${PROJECT_SOURCE_DIR}/web -DMODULE=$<TARGET_FILE:tq_browser>
    -DOUT=${CMAKE_BINARY_DIR}/web/tq.html -P ${PROJECT_SOURCE_DIR}/cmake/Web_Bundle.cmake
  DEPENDS tq_browser ${TQ_WEB_SOURCES} ${PROJECT_SOURCE_DIR}/cmake/Web_Bundle.cmake
  COMMENT "The playground page, one file")
add_custom_target(tq_web ALL DEPENDS ${CMAKE_BINARY_DIR}/web/tq.html)
# The command-line form of the module that the end-to-end runner drives under node.
configure_file(${PROJECT_SOURCE_DIR}/tests/e2e/tq_node.js ${CMAKE_BINARY_DIR}/tq_node.js COPYONLY)
configure_file(${PROJECT_SOURCE_DIR}/web/request.js ${CMAKE_BINARY_DIR}/request.js COPYONLY)
