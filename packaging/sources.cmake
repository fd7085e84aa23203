# cmake -P sources.cmake: the FreeDOS package's sources and description, run
# on every build of the package. SOURCES.ZIP is what `git archive` gives for
# the commit checked out (uncommitted changes are not in it), written again
# only when that commit changes; VORTEL.LSM takes the commit's date as its
# entered date. Neither file is touched while it stays the same, so the
# package is packed again only when something in it changed.
#   -DGIT=git -DSOURCE_DIR=... -DSOURCES_ZIP=... -DLSM=...
#   -DLSM_TEMPLATE=...   (the LSM filled in but for @ENTERED_DATE@)
execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} log -1 --format=%H%n%cs
                OUTPUT_VARIABLE head RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE)
if(failed)
  message(FATAL_ERROR "package-freedos: ${SOURCE_DIR} is not a git checkout with a commit; "
                      "SOURCE\\VORTEL\\SOURCES.ZIP is made from one")
endif()
string(REPLACE "\n" ";" head "${head}")
list(GET head 0 commit)
list(GET head 1 ENTERED_DATE)

set(stamp ${SOURCES_ZIP}.commit)
set(packed "")
if(EXISTS ${stamp} AND EXISTS ${SOURCES_ZIP})
  file(READ ${stamp} packed)
endif()
if(NOT packed STREQUAL commit)
  execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} archive --format=zip -o ${SOURCES_ZIP}.new ${commit}
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "package-freedos: git archive ${commit} failed")
  endif()
  file(RENAME ${SOURCES_ZIP}.new ${SOURCES_ZIP})
  file(WRITE ${stamp} ${commit})
endif()

file(READ ${LSM_TEMPLATE} text)
string(CONFIGURE "${text}" text @ONLY)
include(${CMAKE_CURRENT_LIST_DIR}/dostext.cmake)
write_dos_text(${LSM} "${text}")
