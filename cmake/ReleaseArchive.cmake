# The release archive of this build (target release_archive):
# quantilo-<version>-<platform>.zip with both Windows programs, or .tar.gz
# with the Linux console tool and its manual page, each with its README.txt.
if(WIN32)
  math(EXPR bits "${CMAKE_SIZEOF_VOID_P} * 8")
  set(platform win${bits})
  set(targets Quantilo quantilo-cli)
  set(files $<TARGET_FILE:Quantilo> $<TARGET_FILE:quantilo-cli>)
  set(archive_type zip)
  # Notepad of Windows 7 shows line ends only as CR LF.
  configure_file(resources/README-windows.txt.in release/README.txt @ONLY NEWLINE_STYLE CRLF)
else()
  set(platform linux-${CMAKE_SYSTEM_PROCESSOR})
  set(targets quantilo-cli)
  set(files $<TARGET_FILE:quantilo-cli> ${PROJECT_BINARY_DIR}/quantilo-cli.1)
  set(archive_type tar.gz)
  configure_file(resources/README-linux.txt.in release/README.txt @ONLY NEWLINE_STYLE LF)
endif()

find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(archive quantilo-${PROJECT_VERSION}-${platform}.${archive_type})
add_custom_target(release_archive
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/release_archive.py
          ${PROJECT_BINARY_DIR}/release/${archive} ${files}
          ${PROJECT_BINARY_DIR}/release/README.txt
  COMMENT "Archive ${archive}"
  VERBATIM)
add_dependencies(release_archive ${targets})
