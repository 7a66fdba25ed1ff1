# Run by CPack on the staged files before it builds the .deb: CPack's strip keeps the compiler's
# .comment and .note sections, which Debian's own packages drop (lintian notes them).
file(GLOB programs ${CPACK_TEMPORARY_DIRECTORY}/usr/bin/*)
foreach(program ${programs})
  execute_process(COMMAND ${CPACK_LABERINTOS_STRIP} --remove-section=.comment --remove-section=.note ${program}
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
