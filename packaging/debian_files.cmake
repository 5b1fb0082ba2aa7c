# Run by CPack on the staged Debian package before it is made: what Debian wants of every package
# and a plain install does not need (compressed manual pages, the changelog, the copyright file).
set(root ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
set(doc ${root}/share/doc/${CPACK_PACKAGE_NAME})
file(GLOB pages ${root}/share/man/man*/*.[1-9])
file(MAKE_DIRECTORY ${doc})
file(COPY ${CPACK_COURSE_PACKAGING_DIR}/copyright DESTINATION ${doc})
file(COPY ${CPACK_COURSE_PACKAGING_DIR}/changelog DESTINATION ${doc})
foreach(file ${pages} ${doc}/changelog)
  execute_process(COMMAND gzip -9nf ${file} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot compress ${file}")
  endif()
endforeach()
