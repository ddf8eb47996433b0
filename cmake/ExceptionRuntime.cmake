# The C++ runtime's exception record and thrown objects, replaced by
# app/ExceptionRuntime.cpp in the window program and the Windows console
# tool: the linker sends every reference to each symbol to __wrap_NAME.
function(quantilo_replace_exception_runtime target)
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/app/ExceptionRuntime.cpp)
  # Its header, app/RuntimeReplacements.h, and no other of app/ (see
  # quantilo_publish_folder).
  set(root ${PROJECT_BINARY_DIR}/exception-runtime-root)
  file(MAKE_DIRECTORY ${root}/app)
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/app/RuntimeReplacements.h ${root}/app/RuntimeReplacements.h SYMBOLIC)
  target_include_directories(${target} PRIVATE ${root})
  foreach(symbol
    __cxa_allocate_exception
    __cxa_free_exception
    __cxa_get_globals
    __cxa_get_globals_fast)
    target_link_options(${target} PRIVATE "LINKER:--wrap=${symbol}")
  endforeach()
endfunction()
