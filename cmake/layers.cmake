# The functions src/layers.cmake is written in, shared by the build and the "layers" test
# (cmake/check_layers.cmake).

# arbook_folder(FOLDER USES...): FOLDER (a path below src/) may use USES, each declared above it.
macro(arbook_folder folder)
  if("${folder}" IN_LIST ARBOOK_FOLDERS)
    message(FATAL_ERROR "src/layers.cmake: ${folder} is declared twice")
  endif()
  foreach(_use ${ARGN})
    if(NOT "${_use}" IN_LIST ARBOOK_FOLDERS)
      message(FATAL_ERROR "src/layers.cmake: ${folder} uses ${_use}, which is not declared above it "
                          "(a folder may only use lower folders)")
    endif()
  endforeach()
  list(APPEND ARBOOK_FOLDERS "${folder}")
  set("ARBOOK_USES_${folder}" ${ARGN})
endmacro()

# arbook_top_folder(FOLDER): FOLDER (the command) may use every folder declared above it; the last folder.
macro(arbook_top_folder folder)
  arbook_folder(${folder} ${ARBOOK_FOLDERS})
endmacro()

# arbook_temporary_use(FOLDER USES...): a use against the direction, allowed until it is removed.
macro(arbook_temporary_use folder)
  list(APPEND "ARBOOK_TEMPORARY_${folder}" ${ARGN})
endmacro()

# The folders `folder` may reach: what it uses, what those use, and so on (temporary uses included).
function(arbook_layer_reach folder out)
  set(reach "")
  set(todo ${ARBOOK_USES_${folder}} ${ARBOOK_TEMPORARY_${folder}})
  while(todo)
    list(POP_FRONT todo next)
    if(NOT next IN_LIST reach)
      list(APPEND reach ${next})
      list(APPEND todo ${ARBOOK_USES_${next}} ${ARBOOK_TEMPORARY_${next}})
    endif()
  endwhile()
  set(${out} ${reach} PARENT_SCOPE)
endfunction()

# arbook_third_party(FOLDER [IN_INTERFACE] HEADERS prefix... LIBS target...): the third-party library behind
# FOLDER. Only files of FOLDER may include headers starting with a prefix (the "layers" test), and only
# FOLDER's library is linked to the targets: privately, so the folders above link them but do not see their
# headers, or with IN_INTERFACE where FOLDER's own headers carry the library's types.
macro(arbook_third_party folder)
  cmake_parse_arguments(_tp "IN_INTERFACE" "" "HEADERS;LIBS" ${ARGN})
  if(_tp_IN_INTERFACE)
    set("ARBOOK_LIBS_SCOPE_${folder}" PUBLIC)
  else()
    set("ARBOOK_LIBS_SCOPE_${folder}" PRIVATE)
  endif()
  if(NOT "${folder}" IN_LIST ARBOOK_FOLDERS)
    message(FATAL_ERROR "src/layers.cmake: third-party library for ${folder}, which is not declared")
  endif()
  list(APPEND "ARBOOK_HEADERS_${folder}" ${_tp_HEADERS})
  list(APPEND "ARBOOK_LIBS_${folder}" ${_tp_LIBS})
  list(APPEND ARBOOK_THIRD_PARTY_FOLDERS "${folder}")
endmacro()
