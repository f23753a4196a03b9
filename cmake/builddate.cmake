# Writes the day of the build into OUT, touching the file only when the day
# changed, so that a rebuild on the same day compiles nothing again.
string(TIMESTAMP day "%d%b%Y")
set(text "#define LORVANTA_BUILD_DATE \"${day}\"\n")
if(EXISTS "${OUT}")
    file(READ "${OUT}" old)
endif()
if(NOT "${old}" STREQUAL "${text}")
    file(WRITE "${OUT}" "${text}")
endif()
