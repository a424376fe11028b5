# Writes a program's man page from its --help, gzipped as Debian wants it, so that the page never
# says other than the program.
#   cmake -DPROGRAM=/path/to/prog -DNAME="one line" -DVERSION=x.y -DOUTPUT=prog.1.gz -P ManPage.cmake
# The program is run by its bare name from its own folder, so that the usage lines show
# "tavolux-cli", not the path it was built at.
get_filename_component(folder "${PROGRAM}" DIRECTORY)
get_filename_component(command "${PROGRAM}" NAME)
string(REGEX REPLACE "\\.gz$" "" page "${OUTPUT}")
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env "PATH=${folder}:$ENV{PATH}" QT_QPA_PLATFORM=offscreen
            help2man --no-info --section=1 "--name=${NAME}" "--version-string=${VERSION}"
            "--output=${page}" "${command}"
    RESULT_VARIABLE result
    TIMEOUT 60)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "help2man failed for ${command}: ${result}")
endif()
execute_process(COMMAND gzip -9nf "${page}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "gzip failed for ${page}")
endif()
