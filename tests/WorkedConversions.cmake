# Turns tests/WorkedConversions.tsv into the rows tests/WorkedConversions.h
# compiles in, at configure time; an edit of the table configures again. The
# library worked_conversions gives a suite the header and its rows.
set(table ${CMAKE_CURRENT_LIST_DIR}/WorkedConversions.tsv)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table})

set(units bytes kib mib gib)
set(text "[^\t;@\\\\\"]+")
set(rows "")
file(STRINGS ${table} lines ENCODING UTF-8)
foreach(line IN LISTS lines)
  if(line MATCHES "^#" OR line STREQUAL "")
    continue()
  endif()
  # Six texts, none empty; no character that a CMake list, the file's
  # configuring or a C++ string would take for something else.
  if(NOT line MATCHES "^${text}\t${text}\t${text}\t${text}\t${text}\t${text}$")
    message(FATAL_ERROR "${table}: not six texts split by tabs: ${line}")
  endif()
  string(REPLACE "\t" ";" texts "${line}")
  list(GET texts 0 unit)
  list(GET texts 1 typed)
  list(FIND units "${unit}" field)
  if(field LESS 0)
    message(FATAL_ERROR "${table}: no field '${unit}': ${line}")
  endif()
  math(EXPR shownAt "${field} + 2")
  list(GET texts ${shownAt} kept)
  if(NOT kept STREQUAL typed)
    message(FATAL_ERROR "${table}: the field typed into must keep its text: ${line}")
  endif()
  list(SUBLIST texts 2 4 shown)
  list(JOIN shown "\", \"" shown)
  string(APPEND rows "    {${field}, \"${unit}\", \"${typed}\", {\"${shown}\"}},\n")
endforeach()

file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/WorkedConversionRows.inc
     CONTENT "// Made from tests/WorkedConversions.tsv by tests/WorkedConversions.cmake.\n${rows}"
     @ONLY)

add_library(worked_conversions INTERFACE)
target_include_directories(worked_conversions INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
