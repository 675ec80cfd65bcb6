# Writes the build information record (assets "build-info.json") at build time:
#   cmake -DSOURCE_DIR=... -DOUTPUT=... -DBUILD_ID=... -P WriteBuildInfo.cmake
# The file is rewritten only when its content changes. The date honours SOURCE_DATE_EPOCH.
find_package(Git QUIET)
set(commit "unknown")
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse HEAD WORKING_DIRECTORY ${SOURCE_DIR}
                  OUTPUT_VARIABLE found RESULT_VARIABLE result OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(result EQUAL 0 AND found MATCHES "^[0-9a-f]+$")
    set(commit ${found})
  endif()
endif()
string(TIMESTAMP date "%Y-%m-%d" UTC)
string(REGEX REPLACE "[\"\\\\]" "" id "${BUILD_ID}")
set(text "{\"buildID\": \"${id}\", \"gitCommit\": \"${commit}\", \"date\": \"${date}\"}\n")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
endif()
if(NOT old STREQUAL text)
  file(WRITE ${OUTPUT} "${text}")
endif()
