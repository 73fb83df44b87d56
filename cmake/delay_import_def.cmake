# Writes DEF, the module definition of DLL for dlltool, from the symbols of MinGW-w64's import
# library IMPORT_LIB: every stdcall name keeps its @N for the linker and is imported by its
# plain name, as the DLL exports it.
execute_process(COMMAND ${NM} ${IMPORT_LIB} OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "I __imp__[^\r\n]+" imports "${symbols}")
list(REMOVE_DUPLICATES imports)
list(SORT imports)
set(text "LIBRARY ${DLL}\nEXPORTS\n")
foreach(entry IN LISTS imports)
  string(REPLACE "I __imp__" "" decorated "${entry}")
  string(REGEX REPLACE "@[0-9]+$" "" plain "${decorated}")
  string(APPEND text "${decorated} == ${plain}\n")
endforeach()
get_filename_component(folder ${DEF} DIRECTORY)
file(MAKE_DIRECTORY ${folder})
file(WRITE ${DEF} "${text}")
