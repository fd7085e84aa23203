# cmake -P sources.cmake: the FreeDOS package's sources and description, run
# on every build of the package. SOURCES.ZIP holds the files of the tree the
# programs are built from, as they are on disk: every file git tracks that is
# still there and every file it does not track but does not ignore either, so
# an uncommitted edit is in the sources exactly as it is in the programs.
# VORTEL.LSM takes the date of the commit checked out as its entered date.
# Neither file is touched while it stays the same, so the package is packed
# again only when something in it changed.
#   -DGIT=git -DSOURCE_DIR=... -DSOURCES_ZIP=... -DLSM=... -DZIP_DATE=YYYY-MM-DD
#   -DLSM_TEMPLATE=...   (the LSM filled in but for @ENTERED_DATE@)
cmake_policy(VERSION 3.25)
execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} log -1 --format=%cs
                OUTPUT_VARIABLE ENTERED_DATE RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE)
if(failed)
  message(FATAL_ERROR "package-freedos: ${SOURCE_DIR} is not a git checkout with a commit; "
                      "VORTEL.LSM takes its date and SOURCE\\VORTEL\\SOURCES.ZIP its list of files from one")
endif()

execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} -c core.quotePath=false ls-files --cached --others --exclude-standard
                OUTPUT_VARIABLE listed RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "package-freedos: git ls-files failed in ${SOURCE_DIR}")
endif()
if(listed MATCHES "[;\\\\\"]")
  message(FATAL_ERROR "package-freedos: a file name in ${SOURCE_DIR} holds ; \\ or \", which the list of SOURCES.ZIP cannot carry")
endif()
string(REPLACE "\n" ";" listed "${listed}")
list(REMOVE_DUPLICATES listed)
set(members "")
foreach(f ${listed})
  # A tracked file deleted in the tree is not built from, so it is not packed.
  if(EXISTS ${SOURCE_DIR}/${f} AND NOT IS_DIRECTORY ${SOURCE_DIR}/${f})
    string(APPEND members "${f}\n")
  endif()
endforeach()
file(WRITE ${SOURCES_ZIP}.list "${members}")

file(REMOVE ${SOURCES_ZIP}.new)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${SOURCES_ZIP}.new --format=zip --mtime=${ZIP_DATE}
                        --files-from=${SOURCES_ZIP}.list
                WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "package-freedos: packing the sources of ${SOURCE_DIR} failed")
endif()
set(old "")
if(EXISTS ${SOURCES_ZIP})
  file(SHA256 ${SOURCES_ZIP} old)
endif()
file(SHA256 ${SOURCES_ZIP}.new new)
if(old STREQUAL new)
  file(REMOVE ${SOURCES_ZIP}.new)
else()
  file(RENAME ${SOURCES_ZIP}.new ${SOURCES_ZIP})
endif()

file(READ ${LSM_TEMPLATE} text)
string(CONFIGURE "${text}" text @ONLY)
include(${CMAKE_CURRENT_LIST_DIR}/dostext.cmake)
write_dos_text(${LSM} "${text}")
