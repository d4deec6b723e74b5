# The Debian package (cpack -G DEB, or the package preset): a dynamically linked, stripped
# tq whose Depends come from dpkg-shlibdeps, and its documentation compressed as Debian's
# policy asks (cmake/Compress_Docs.cmake, run on the staged tree).

# The changelog's newest entry names the version being packaged.
file(STRINGS ${PROJECT_SOURCE_DIR}/doc/changelog TQ_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT TQ_CHANGELOG_TOP MATCHES "^tq \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "doc/changelog: its first entry is not for tq ${PROJECT_VERSION}")
endif()

set(CPACK_PACKAGE_NAME tq)
set(CPACK_PACKAGE_VENDOR "The tq Authors")
set(CPACK_PACKAGE_CONTACT "tq developers <dev@tq.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "preprocessor that turns a hand-written source file into an HTML page")
# Debian shows the description on 80 columns: lines of at most 79.
set(CPACK_PACKAGE_DESCRIPTION
  "tq reads one source file of HTML lines mixed with directives and\n"
  "placeholders, drops comment lines, applies definitions, inserts other files\n"
  "(plain or escaped), fills in built-in variables, parameters and file\n"
  "functions (size, date, version strings), turns German letters into entities\n"
  "and indents the result. In build pipelines it writes the page atomically and\n"
  "a make rule naming every file it read.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/Compress_Docs.cmake)
include(CPack)
