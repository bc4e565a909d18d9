# Included by the top-level CMakeLists.txt right after moban_core: the program's version
# (MOBAN_VERSION, set there) reaches the code, the version resource, the manifest and the
# packages through files generated here, so a new version is one edit.
string(REGEX MATCHALL "[0-9]+" MOBAN_VERSION_PARTS "${MOBAN_VERSION}")
list(LENGTH MOBAN_VERSION_PARTS n)
if(n LESS 1 OR n GREATER 4)
  message(FATAL_ERROR "MOBAN_VERSION must be one to four numbers separated by dots: ${MOBAN_VERSION}")
endif()
while(n LESS 4)
  list(APPEND MOBAN_VERSION_PARTS 0)
  math(EXPR n "${n} + 1")
endwhile()
string(REPLACE ";" "," MOBAN_VERSION_NUMBERS "${MOBAN_VERSION_PARTS}")
string(REPLACE ";" "." MOBAN_VERSION_QUAD "${MOBAN_VERSION_PARTS}")

set(MOBAN_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
# Plain #defines: the resource compiler reads this header too.
file(CONFIGURE OUTPUT ${MOBAN_GENERATED_DIR}/moban_version.h CONTENT
"#pragma once
// Generated from MOBAN_VERSION in CMakeLists.txt.
#define MOBAN_VERSION_TEXT \"${MOBAN_VERSION}\"
#define MOBAN_VERSION_NUMBERS ${MOBAN_VERSION_NUMBERS}
")
# Read by scripts/package.sh to name the packages.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/moban_version.txt CONTENT "${MOBAN_VERSION}\n")
target_include_directories(moban_core PUBLIC ${MOBAN_GENERATED_DIR})

if(WIN32)
  # res/moban.rc names "moban.manifest": the resource compiler finds this one through the include path.
  configure_file(${CMAKE_SOURCE_DIR}/res/moban.manifest.in ${MOBAN_GENERATED_DIR}/moban.manifest @ONLY)
endif()
