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
