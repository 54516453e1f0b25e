# The check of the default site root given when configuring (-DQUORVIN_SITE_ROOT=...) is
# the settings dialog's own check: settings/SiteUrlCheck.cpp, compiled at configure time
# into a small program (settings/siteroot-check) and run on the value, so that the build
# and the dialog take and refuse the same site roots by one implementation. A check
# written in CMake could not be that: the rule takes IDNA (a Japanese host name must have
# an ASCII form), IPv6 addresses and the value's Shift-JIS form. try_run could not be
# either: a cross build (MinGW from Linux) cannot run target code at configure time. So the
# program is always built for the machine that runs the configure, with its compiler and
# its Qt: in a cross build the host Qt that QT_HOST_PATH names (Qt 6 needs it there
# anyway) and the host compiler (QUORVIN_HOST_CXX, else the one CMake finds).
#
# Run as a script it checks one value and prints what the configure would build in:
#   cmake -DQUORVIN_SITE_ROOT=<value> -DQt6_DIR=<Qt6 cmake dir>
#         -DQUORVIN_SITE_ROOT_CHECK_DIR=<build dir> [-DCMAKE_CXX_COMPILER=<c++>]
#         [-DCMAKE_CXX_COMPILER_LAUNCHER=<ccache>] [-DQUORVIN_GENERATOR=<generator>]
#         -P SiteRoot.cmake
# With an empty value it only builds the program.

set(QUORVIN_SITE_ROOT_SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/siteroot-check)

# quorvin_site_root_checker(<build dir> <Qt6 cmake dir> <out-var> [HOST] [COMPILER <c++>]
#                           [GENERATOR <name>] [MAKE_PROGRAM <path>] [LAUNCHER <path>]):
# configures (once) and builds the checking program in <build dir>; <out-var> is its path.
# HOST: in a cross build, where a CMAKE_TOOLCHAIN_FILE in the environment would make the
# program for the target.
function(quorvin_site_root_checker dir qt6_dir out)
    cmake_parse_arguments(C "HOST" "COMPILER;GENERATOR;MAKE_PROGRAM;LAUNCHER" "" ${ARGN})
    if(NOT EXISTS ${dir}/CMakeCache.txt)
        set(args -S ${QUORVIN_SITE_ROOT_SOURCE_DIR} -B ${dir} -DQt6_DIR=${qt6_dir})
        set(env ${CMAKE_COMMAND} -E env)
        if(C_HOST)
            list(APPEND env --unset=CMAKE_TOOLCHAIN_FILE)
        endif()
        if(C_GENERATOR)
            list(APPEND args -G ${C_GENERATOR})
        endif()
        if(C_MAKE_PROGRAM)
            list(APPEND args -DCMAKE_MAKE_PROGRAM=${C_MAKE_PROGRAM})
        endif()
        if(C_COMPILER)
            list(APPEND args -DCMAKE_CXX_COMPILER=${C_COMPILER})
        endif()
        if(C_LAUNCHER)
            list(APPEND args -DCMAKE_CXX_COMPILER_LAUNCHER=${C_LAUNCHER})
        endif()
        execute_process(COMMAND ${env} ${CMAKE_COMMAND} ${args}
                        RESULT_VARIABLE failed OUTPUT_VARIABLE log ERROR_VARIABLE log)
        if(failed)
            file(REMOVE ${dir}/CMakeCache.txt)
            message(FATAL_ERROR "cannot configure the check of QUORVIN_SITE_ROOT in ${dir}:\n${log}")
        endif()
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${dir}
                    RESULT_VARIABLE failed OUTPUT_VARIABLE log ERROR_VARIABLE log)
    if(failed)
        message(FATAL_ERROR "cannot build the check of QUORVIN_SITE_ROOT in ${dir}:\n${log}")
    endif()
    file(READ ${dir}/checker-path.txt program)
    set(${out} "${program}" PARENT_SCOPE)
endfunction()

# quorvin_site_root_check(<program> <value> <accepted-var> <literal-var> <text-var>): runs
# the checking program on <value>. Accepted: <literal-var> is the value as a C string
# literal's contents, <text-var> the value as text; refused: <text-var> is the message.
function(quorvin_site_root_check program value accepted literal text)
    get_filename_component(dir ${program} DIRECTORY)
    # Through files: no command line, shell or code page comes between value and check.
    file(WRITE ${dir}/value.txt "${value}")
    file(REMOVE ${dir}/answer.txt)
    execute_process(COMMAND ${program} ${dir}/value.txt ${dir}/answer.txt
                    RESULT_VARIABLE failed ERROR_VARIABLE error)
    if(failed OR NOT EXISTS ${dir}/answer.txt)
        message(FATAL_ERROR "the check of QUORVIN_SITE_ROOT failed to run: ${failed} ${error}")
    endif()
    file(READ ${dir}/answer.txt answer)
    # Lines taken apart by hand: a list would split at ";" and join across "[".
    string(FIND "${answer}" "\n" end)
    string(SUBSTRING "${answer}" 0 ${end} verdict)
    math(EXPR end "${end} + 1")
    string(SUBSTRING "${answer}" ${end} -1 answer)
    if(verdict STREQUAL "ok")
        string(FIND "${answer}" "\n" end)
        string(SUBSTRING "${answer}" 0 ${end} built)
        math(EXPR end "${end} + 1")
        string(SUBSTRING "${answer}" ${end} -1 answer)
        set(${accepted} TRUE PARENT_SCOPE)
        set(${literal} "${built}" PARENT_SCOPE)
    else()
        set(${accepted} FALSE PARENT_SCOPE)
        set(${literal} "" PARENT_SCOPE)
    endif()
    string(REGEX REPLACE "\n$" "" answer "${answer}")
    set(${text} "${answer}" PARENT_SCOPE)
endfunction()

# The verdict as the configure gives it: stops with the message, or says which site root
# is built in and sets <out-var> to it as a C string literal's contents.
function(quorvin_site_root_verdict program value out)
    quorvin_site_root_check(${program} "${value}" accepted literal text)
    if(NOT accepted)
        message(FATAL_ERROR "QUORVIN_SITE_ROOT=${value}: ${text}")
    endif()
    message(STATUS "Default site root: ${text}")
    set(${out} "${literal}" PARENT_SCOPE)
endfunction()

# quorvin_site_root(<value> <out-var>): the configure's check of <value>.
function(quorvin_site_root value out)
    set(host "")
    if(CMAKE_CROSSCOMPILING)
        set(host HOST)
        if(QT_HOST_PATH_CMAKE_DIR)
            set(qt6_dir ${QT_HOST_PATH_CMAKE_DIR}/Qt6)
        elseif(QT_HOST_PATH)
            set(qt6_dir ${QT_HOST_PATH}/lib/cmake/Qt6)
        else()
            message(FATAL_ERROR "QUORVIN_SITE_ROOT in a cross build: the check runs on this "
                                "machine and needs its Qt; set QT_HOST_PATH")
        endif()
        set(compiler "${QUORVIN_HOST_CXX}")
    else()
        set(qt6_dir ${Qt6_DIR})
        set(compiler ${CMAKE_CXX_COMPILER})
    endif()
    quorvin_site_root_checker(${CMAKE_BINARY_DIR}/siteroot-check ${qt6_dir} program ${host}
                              COMPILER "${compiler}" GENERATOR "${CMAKE_GENERATOR}"
                              MAKE_PROGRAM "${CMAKE_MAKE_PROGRAM}"
                              LAUNCHER "${CMAKE_CXX_COMPILER_LAUNCHER}")
    quorvin_site_root_verdict(${program} "${value}" literal)
    set(${out} "${literal}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    quorvin_site_root_checker(${QUORVIN_SITE_ROOT_CHECK_DIR} ${Qt6_DIR} program
                              COMPILER "${CMAKE_CXX_COMPILER}" GENERATOR "${QUORVIN_GENERATOR}"
                              LAUNCHER "${CMAKE_CXX_COMPILER_LAUNCHER}")
    if(DEFINED QUORVIN_SITE_ROOT AND NOT QUORVIN_SITE_ROOT STREQUAL "")
        quorvin_site_root_verdict(${program} "${QUORVIN_SITE_ROOT}" literal)
    endif()
endif()
