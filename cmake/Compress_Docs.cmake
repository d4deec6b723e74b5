# Run by CPack on the staged tree before it is packed: the manual page and the changelog
# compressed with gzip -9n (no name, no time stamp: the same bytes on every build).
file(GLOB_RECURSE TQ_STAGED_DOCS ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*)
list(FILTER TQ_STAGED_DOCS INCLUDE REGEX "/(man1/tq\\.1|doc/tq/changelog)$")
list(LENGTH TQ_STAGED_DOCS TQ_STAGED_COUNT)
if(NOT TQ_STAGED_COUNT EQUAL 2)
  message(FATAL_ERROR "not one manual page and one changelog below ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
foreach(doc IN LISTS TQ_STAGED_DOCS)
  execute_process(COMMAND gzip -9nf ${doc} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip -9n ${doc} failed")
  endif()
endforeach()
