# The console tool's manual page, quantilo-cli.1, with the project's version,
# dated by the last commit: SOURCE_DATE_EPOCH, which tools/release sets to its
# time, else git's; never by the clock.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  string(TIMESTAMP QUANTILO_MANUAL_DATE "%Y-%m-%d" UTC)
else()
  execute_process(COMMAND git -C ${PROJECT_SOURCE_DIR} log -1 --format=%ct
                  OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE git_failed)
  if(git_failed)
    message(FATAL_ERROR "The manual page's date: git log failed; set SOURCE_DATE_EPOCH")
  endif()
  # string(TIMESTAMP) reads SOURCE_DATE_EPOCH in place of the clock.
  set(ENV{SOURCE_DATE_EPOCH} ${commit_time})
  string(TIMESTAMP QUANTILO_MANUAL_DATE "%Y-%m-%d" UTC)
  unset(ENV{SOURCE_DATE_EPOCH})
endif()
configure_file(resources/quantilo-cli.1.in quantilo-cli.1 @ONLY NEWLINE_STYLE LF)
