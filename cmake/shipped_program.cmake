# The programs that go on the CD ship stripped. What a crash report needs to be read stays in the
# build folder beside each one: <program>.debug, which the program names in its debug link, so
# addr2line and gdb find it from the shipped file.
find_program(CORVANE_OBJCOPY NAMES i686-w64-mingw32-objcopy REQUIRED)

function(corvane_shipped_program target)
  set(program $<TARGET_FILE:${target}>)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CORVANE_OBJCOPY} --only-keep-debug ${program} ${program}.debug
    COMMAND ${CORVANE_OBJCOPY} --strip-all ${program}
    COMMAND ${CORVANE_OBJCOPY} --add-gnu-debuglink=${program}.debug ${program}
    WORKING_DIRECTORY $<TARGET_FILE_DIR:${target}>
    VERBATIM)
endfunction()
