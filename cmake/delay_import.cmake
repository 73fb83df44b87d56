# Delay-loaded imports for programs that run in a folder they do not own (a game folder full of
# mods named like system DLLs). A DLL imported the usual way is loaded before main, and the
# DLLs it needs in turn are looked for in the program's folder first, on Wine even for system
# DLLs; a delay-loaded one is loaded at its first call, after main has limited every later
# load to the system folder.
#
# glowmarkers_delay_import(target dll): target calls dll's functions through a delay-load
# import library made from MinGW-w64's ordinary one. Every library of the target that calls
# them must be built with glowmarkers_delay_import_calls(lib): calls through a dllimport
# pointer bypass the delay-load thunks of GNU ld on i386.
function(glowmarkers_delay_import target dll)
  get_filename_component(name ${dll} NAME_WE)
  set(def ${CMAKE_BINARY_DIR}/delay-import/${name}.def)
  set(lib ${CMAKE_BINARY_DIR}/delay-import/lib${name}_delayed.a)
  find_file(GLOWMARKERS_IMPORT_LIB_${name} lib${name}.a PATHS ${CMAKE_FIND_ROOT_PATH}/lib NO_DEFAULT_PATH REQUIRED)
  if(NOT TARGET delay_import_${name})
    add_custom_command(
      OUTPUT ${lib}
      COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DIMPORT_LIB=${GLOWMARKERS_IMPORT_LIB_${name}} -DDLL=${dll} -DDEF=${def}
              -P ${PROJECT_SOURCE_DIR}/cmake/delay_import_def.cmake
      COMMAND ${CMAKE_DLLTOOL} --input-def ${def} --output-delaylib ${lib}
      DEPENDS ${PROJECT_SOURCE_DIR}/cmake/delay_import_def.cmake
      COMMENT "Delay-load import library for ${dll}"
      VERBATIM)
    add_custom_target(delay_import_${name} DEPENDS ${lib})
  endif()
  add_dependencies(${target} delay_import_${name})
  # Before the toolchain's default libraries, which hold the ordinary import library.
  target_link_libraries(${target} PRIVATE ${lib})
endfunction()

function(glowmarkers_delay_import_calls target)
  target_compile_definitions(${target} PUBLIC "DECLSPEC_IMPORT=__attribute__((visibility(\"hidden\")))")
endfunction()
