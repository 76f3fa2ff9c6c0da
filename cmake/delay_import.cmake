# Delay-import libraries for the system DLLs that are not KnownDLLs. The program runs elevated
# from a copy in the temporary folder; a DLL imported in the usual way is loaded before the
# program's first instruction, from the program's own folder first. Delay-loaded, it is loaded at
# its first call, after the program has limited DLL loading to the system folder.
# Every export of the platform's import library is listed, so calls need no change.
find_program(CORVANE_NM NAMES ${CMAKE_CXX_COMPILER_TARGET}-nm i686-w64-mingw32-nm REQUIRED)
find_program(CORVANE_DLLTOOL NAMES i686-w64-mingw32-dlltool REQUIRED)
find_program(CORVANE_OBJCOPY NAMES i686-w64-mingw32-objcopy REQUIRED)

# Sets `result` to the path of the delay-import library made for `dll` from import library `lib`.
function(corvane_delay_import_library result lib dll)
  find_library(import_${lib} NAMES ${lib} REQUIRED)
  set(folder ${CMAKE_BINARY_DIR}/delay_import)
  set(def ${folder}/${lib}.def)
  set(out ${folder}/lib${lib}_delay.a)
  file(MAKE_DIRECTORY ${folder})
  execute_process(COMMAND ${CORVANE_NM} -g --defined-only ${import_${lib}} OUTPUT_VARIABLE symbols
                  COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL " I __imp__[A-Za-z0-9_@]+" imports "${symbols}")
  set(text "LIBRARY ${dll}\nEXPORTS\n")
  foreach(import IN LISTS imports)
    string(REPLACE " I __imp__" "" name "${import}")
    string(APPEND text "${name}\n")
  endforeach()
  file(WRITE ${def} "${text}")
  execute_process(COMMAND ${CORVANE_DLLTOOL} --kill-at --def ${def} --dllname ${dll} --output-delaylib ${out}
                  COMMAND_ERROR_IS_FATAL ANY)
  # dlltool leaves the delay-load tables in .idata sections, where the linker merges them with the
  # ordinary imports and leaves the first entry of each DLL empty (a call to address 0): they get
  # sections of their own.
  set(renames)
  foreach(part 2 4 5 6 7)
    list(APPEND renames --rename-section ".idata$${part}=.didat$${part},alloc,load,data,contents")
  endforeach()
  execute_process(COMMAND ${CORVANE_OBJCOPY} ${renames} ${out} COMMAND_ERROR_IS_FATAL ANY)
  set(${result} ${out} PARENT_SCOPE)
endfunction()
