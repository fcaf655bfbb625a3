# The include check of one library (run by the build, see src/CMakeLists.txt):
# every header a source or header of the library's folder includes from
# another folder belongs to a library it reaches through what it declares, and
# every library it declares has a header included by at least one of its files.
# The link check cannot see an include of a header that holds only types and
# inline code; this one does.
#
#   -DLIBRARY=app_calc           the library, for the messages
#   -DSOURCE_DIR=<src>           the folder the include paths start from
#   -DFOLDER=app/calc            the library's folder
#   -DREACHED=app/shell,...      the folders of every library it reaches
#   -DDECLARED=app/shell,...     the folders of the libraries it declares
#   -DSTAMP=<file>               written when the check passes
string(REPLACE "," ";" REACHED "${REACHED}")
string(REPLACE "," ";" DECLARED "${DECLARED}")
cmake_minimum_required(VERSION 3.25)
file(GLOB files ${SOURCE_DIR}/${FOLDER}/*.cpp ${SOURCE_DIR}/${FOLDER}/*.hpp)
set(problems "")
set(included "")
foreach(file IN LISTS files)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  file(RELATIVE_PATH name ${SOURCE_DIR} ${file})
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" header "${line}")
    get_filename_component(dir "${header}" DIRECTORY)
    if(dir STREQUAL "" OR dir STREQUAL FOLDER)
      continue()
    endif()
    if(dir IN_LIST REACHED)
      list(APPEND included ${dir})
    else()
      string(APPEND problems "\n  ${name} includes \"${header}\", of a library ${LIBRARY} does not declare")
    endif()
  endforeach()
endforeach()
foreach(dir IN LISTS DECLARED)
  if(NOT dir IN_LIST included)
    string(APPEND problems "\n  ${LIBRARY} declares the library of ${dir}/ but none of its files includes a header of it")
  endif()
endforeach()
if(problems)
  message(FATAL_ERROR "Include check of ${LIBRARY}:${problems}")
endif()
file(TOUCH ${STAMP})
