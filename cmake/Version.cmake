# The project's version is the one the public header declares (CV3_VERSION_MAJOR, _MINOR, _PATCH),
# so hosts, the about text, the packages and cv3 --version can never disagree.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../include/CV3Dll.h cv3_version_lines
     REGEX "^#define CV3_VERSION_(MAJOR|MINOR|PATCH) +[0-9]+$")
set(CV3_HEADER_VERSION)
foreach(part MAJOR MINOR PATCH)
  string(REGEX MATCH "CV3_VERSION_${part} +([0-9]+)" found "${cv3_version_lines}")
  if(NOT found)
    message(FATAL_ERROR "include/CV3Dll.h declares no CV3_VERSION_${part}")
  endif()
  list(APPEND CV3_HEADER_VERSION ${CMAKE_MATCH_1})
endforeach()
list(JOIN CV3_HEADER_VERSION "." CV3_HEADER_VERSION)
