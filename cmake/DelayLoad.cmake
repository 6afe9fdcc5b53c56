# Import libraries that load their DLL on the first call into it, not before
# the program's first instruction. Launcher.exe imports only kernel32 and the
# C runtime the ordinary way: every other DLL, with what it imports in turn,
# is loaded after main has told Windows to load libraries from the system
# folder alone. (A DLL imported the ordinary way is looked for in the
# program's folder first, where a planted copy of, say, version.dll, which
# Wine's user32 imports, would run.)
#
#   launcher_delay_load_library(VARIABLE user32)
#
# sets VARIABLE to the delay-loading import library of user32.dll, made once
# from the toolchain's ordinary one.
#
# Each function's member holds its thunk (jmp through the slot) and the stub
# that loads the DLL, at which the slot starts out. The 32-bit linker drops
# the thunk, and the stub with it, when no call names the thunk, as calls
# through a dllimport declaration do not: the slot is then empty and the
# first call jumps to address 0. So the program's code declares Windows'
# functions without dllimport (platform/CMakeLists.txt), and the test
# Launcher.DelayLoadedSlotsStartAtTheirStubs reads every slot of the linked
# program.
function(launcher_delay_load_library variable name)
  set(folder ${PROJECT_BINARY_DIR}/delay-load)
  set(library ${folder}/lib${name}_delay.a)
  # Made again when this file is newer than the library, as after a change to how it is made.
  if(NOT EXISTS ${library} OR ${CMAKE_CURRENT_FUNCTION_LIST_FILE} IS_NEWER_THAN ${library})
    find_library(import_${name} NAMES lib${name}.a REQUIRED NO_CACHE)
    execute_process(COMMAND ${CMAKE_NM} ${import_${name}} OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
    # "... I __imp_MessageBoxW" (x64) or "... I __imp__MessageBoxW@16" (x86).
    string(REGEX MATCHALL "I __imp_[^\r\n]+" imports "${symbols}")
    list(REMOVE_DUPLICATES imports)
    set(definition "LIBRARY ${name}.dll\nEXPORTS\n")
    foreach(import IN LISTS imports)
      string(REGEX REPLACE "^I __imp_" "" export "${import}")
      if(CMAKE_SIZEOF_VOID_P EQUAL 4)
        string(REGEX REPLACE "^_" "" export "${export}")
      endif()
      string(APPEND definition "${export}\n")
    endforeach()
    file(MAKE_DIRECTORY ${folder})
    file(WRITE ${folder}/${name}.def "${definition}")
    set(undecorate)
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
      set(undecorate --kill-at)
    endif()
    # dlltool leaves empty temporary files behind: in a folder of the build's,
    # removed after it, not in the machine's /tmp.
    file(MAKE_DIRECTORY ${folder}/tmp)
    # dlltool names the library's symbols after the path it is given: a
    # relative one keeps the build's folder out of the program.
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env TMPDIR=${folder}/tmp
              ${CMAKE_SYSTEM_PROCESSOR}-w64-mingw32-dlltool --input-def ${name}.def
              --dllname ${name}.dll --output-delaylib lib${name}_delay.a ${undecorate}
      WORKING_DIRECTORY ${folder}
      COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE_RECURSE ${folder}/tmp)
  endif()
  set(${variable} ${library} PARENT_SCOPE)
endfunction()
