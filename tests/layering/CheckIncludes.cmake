# Reads every #include "folder/..." line under SOURCE_DIR (src/) and fails on
# one that reaches a folder the including folder may not depend on. All
# targets share the include root src/, so the compiler alone would accept an
# include upwards; this keeps the layers of the core as the libraries link
# them:
#   platform <- data <- engine <- checks <- run <- sweep <- calibrate
#                       engine <- results <- graphics <- qtgui <- ui <- app
#                       engine <- budget
# Usage: cmake -DSOURCE_DIR=<src> -P CheckIncludes.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR not given")
endif()

set(allowed_platform "")
set(allowed_data platform)
set(allowed_engine platform data)
set(allowed_checks platform data engine)
set(allowed_run platform data engine checks)
set(allowed_budget platform data engine)
set(allowed_sweep platform data engine checks run budget)
set(allowed_calibrate platform data engine checks run budget sweep results graphics)
set(allowed_results platform data engine)
set(allowed_graphics platform data engine results)
set(allowed_qtgui platform data engine results graphics)
set(allowed_ui platform data engine checks run budget sweep calibrate results graphics qtgui)
set(allowed_app platform data engine checks run budget sweep calibrate results graphics qtgui ui)
set(known platform data engine checks run budget sweep calibrate results graphics qtgui ui app)

file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
set(failures 0)
foreach(file IN LISTS files)
  string(REGEX MATCH "^[^/]+" folder "${file}")
  if(NOT folder IN_LIST known)
    message(SEND_ERROR "${file}: the folder '${folder}' has no place in the layering table of ${CMAKE_CURRENT_LIST_FILE}")
    math(EXPR failures "${failures} + 1")
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+/")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"/]+)/.*$" "\\1" target "${line}")
    if(target STREQUAL folder OR NOT target IN_LIST known)
      continue()
    endif()
    if(NOT target IN_LIST allowed_${folder})
      message(SEND_ERROR "${file}: includes ${target}/, which lies above ${folder}/: ${line}")
      math(EXPR failures "${failures} + 1")
    endif()
  endforeach()
endforeach()
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} include(s) against the layering")
endif()
list(LENGTH files count)
message(STATUS "layering: ${count} files, every include downwards")
