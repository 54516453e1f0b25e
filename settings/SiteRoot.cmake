# quorvin_site_root(<value> <out-var>): the default site root given when configuring
# (-DQUORVIN_SITE_ROOT=https://...), checked before it is built into the program: http://
# or https://, a host name and an optional port, then a path of plain URL characters; a
# final "/" is added. Anything else stops the configure with a message saying what is
# wrong. Run as a script (cmake -DQUORVIN_SITE_ROOT=... -P SiteRoot.cmake) it prints the
# value it would build in.
function(quorvin_site_root value out)
    set(what "QUORVIN_SITE_ROOT=${value}")
    if(NOT value MATCHES "^(https?)://([^/]*)(.*)$")
        message(FATAL_ERROR "${what}: the site root must start with http:// or https://")
    endif()
    set(scheme ${CMAKE_MATCH_1})
    set(authority "${CMAKE_MATCH_2}")
    set(path "${CMAKE_MATCH_3}")
    if(NOT authority MATCHES "^([A-Za-z0-9.-]+)(:([0-9]+))?$")
        message(FATAL_ERROR "${what}: after ${scheme}:// comes a host name (letters, digits, "
                            "'.' and '-'), then at most ':' and a port number")
    endif()
    set(port "${CMAKE_MATCH_3}")
    string(LENGTH "${port}" digits)
    if(NOT port STREQUAL "" AND (digits GREATER 5 OR port LESS 1 OR port GREATER 65535))
        message(FATAL_ERROR "${what}: the port must be from 1 to 65535")
    endif()
    if(NOT path MATCHES "^[A-Za-z0-9._~%/+=,-]*$")
        message(FATAL_ERROR "${what}: the path may hold only letters, digits and "
                            "'.', '_', '~', '%', '/', '+', '=', ',', '-'")
    endif()
    if(NOT value MATCHES "/$")
        string(APPEND value "/")
    endif()
    set(${out} "${value}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    quorvin_site_root("${QUORVIN_SITE_ROOT}" root)
    message(STATUS "Default site root: ${root}")
endif()
