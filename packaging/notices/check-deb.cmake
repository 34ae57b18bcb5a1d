# Run by cpack once it has made the .deb (CPACK_POST_BUILD_SCRIPTS): its
# copyright names each library that the game links, each linked dynamically.
foreach(deb ${CPACK_PACKAGE_FILES})
  execute_process(COMMAND bash ${CPACK_KW_NOTICES_DIR}/check-notices.sh deb ${deb}
                  RESULT_VARIABLE failed OUTPUT_VARIABLE report ERROR_VARIABLE report)
  if(failed)
    message(FATAL_ERROR "${deb}: the notices do not hold:\n${report}")
  endif()
  message(STATUS "${report}")
endforeach()
