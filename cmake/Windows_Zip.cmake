# The Windows zip (cpack --preset windows-zip, after the win32-release and win64-release
# builds): tq-VERSION-windows/ holding each build's tq.exe in a folder named for its processor
# (x86_64/, i686/), the manual as HTML (tq.html, made by mandoc -Thtml), README.md, LICENSE and
# the doc/*.md pages that the README links.
# The x86_64 build makes the zip; TQ_ZIP_ALSO names the other build folder, whose installation
# goes into the same zip.

# Every Windows build installs its tq.exe into its processor's folder.
install(TARGETS tq RUNTIME DESTINATION ${TQ_MINGW_ARCH})
install(FILES README.md LICENSE DESTINATION .)
install(DIRECTORY doc/ DESTINATION doc FILES_MATCHING PATTERN "*.md")

find_program(TQ_MANDOC mandoc)
if(TQ_MANDOC)
  add_custom_command(OUTPUT tq.html
    COMMAND ${TQ_MANDOC} -Thtml ${PROJECT_SOURCE_DIR}/doc/tq.1 > tq.html
    DEPENDS ${PROJECT_SOURCE_DIR}/doc/tq.1
    COMMENT "The manual as HTML")
  add_custom_target(tq_html ALL DEPENDS tq.html)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/tq.html DESTINATION .)
else()
  message(WARNING "mandoc not found: the Windows zip gets no tq.html")
endif()

set(TQ_ZIP_ALSO "" CACHE PATH "Another Windows build folder whose tq.exe goes into the zip")
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};tq;ALL;/")
if(TQ_ZIP_ALSO)
  list(APPEND CPACK_INSTALL_CMAKE_PROJECTS "${TQ_ZIP_ALSO};tq;ALL;/")
endif()
set(CPACK_PACKAGE_NAME tq)
set(CPACK_PACKAGE_FILE_NAME tq-${PROJECT_VERSION}-windows)
set(CPACK_GENERATOR ZIP)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
