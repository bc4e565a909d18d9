# Included by the top-level CMakeLists.txt in the Windows build, right after the moban target.

# The pictures and the icon are compiled into the .exe: rebuild the resource object when they change.
set_source_files_properties(${CMAKE_SOURCE_DIR}/res/moban.rc PROPERTIES OBJECT_DEPENDS
  "${CMAKE_SOURCE_DIR}/res/splash.jpg;${CMAKE_SOURCE_DIR}/res/background.jpg;${CMAKE_SOURCE_DIR}/res/moban.ico;${MOBAN_GENERATED_DIR}/moban.manifest;${MOBAN_GENERATED_DIR}/moban_version.h;${CMAKE_SOURCE_DIR}/res/skin_help.png;${CMAKE_SOURCE_DIR}/res/skin_menu.png;${CMAKE_SOURCE_DIR}/res/skin_minimize.png;${CMAKE_SOURCE_DIR}/res/skin_maximize.png;${CMAKE_SOURCE_DIR}/res/skin_restore.png;${CMAKE_SOURCE_DIR}/res/skin_close.png;${CMAKE_SOURCE_DIR}/res/skin_controls.png;${CMAKE_SOURCE_DIR}/services/resource_ids.h")

# The help document lies beside moban.exe, where the program looks for it.
set(MOBAN_HELP_SOURCE ${CMAKE_SOURCE_DIR}/docs/help/help.html)
# (A generator expression cannot name the folder in OUTPUT, so it is taken from the target's properties.)
get_target_property(MOBAN_EXE_DIR moban RUNTIME_OUTPUT_DIRECTORY)
if(NOT MOBAN_EXE_DIR)
  set(MOBAN_EXE_DIR ${CMAKE_CURRENT_BINARY_DIR})
endif()
set(MOBAN_HELP_ARCHIVE "${MOBAN_EXE_DIR}/帮助.mht")
add_custom_command(
  OUTPUT ${MOBAN_HELP_ARCHIVE}
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${MOBAN_HELP_SOURCE} -DOUTPUT=${MOBAN_HELP_ARCHIVE}
          -P ${CMAKE_SOURCE_DIR}/res/make_help_mht.cmake
  DEPENDS ${MOBAN_HELP_SOURCE} ${CMAKE_SOURCE_DIR}/res/make_help_mht.cmake
  COMMENT "Writing the help document"
  VERBATIM)
add_custom_target(moban_help ALL DEPENDS ${MOBAN_HELP_ARCHIVE})
add_dependencies(moban moban_help)

add_test(NAME help_document
         COMMAND ${CMAKE_COMMAND} -DMHT=${MOBAN_HELP_ARCHIVE} -P ${CMAKE_SOURCE_DIR}/res/check_help_mht.cmake)
