# Fails when a source of the program includes a system header outside the files made for
# one system (Name_posix.cpp, Name_win.cpp): what differs by system sits in those files
# behind a header of its own, so that everything else builds for Linux and Windows alike.
#   cmake -DSOURCE_DIR=<source tree> [-DALLOWED=<files>] -P CheckSystemHeaders.cmake
cmake_policy(SET CMP0057 NEW)
set(system_headers
    "unistd\\.h|fcntl\\.h|sys/[^>]*|dirent\\.h|arpa/[^>]*|netinet/[^>]*|poll\\.h|termios\\.h"
    "|windows\\.h|winsock2\\.h|ws2tcpip\\.h|io\\.h|sodium\\.h|iconv\\.h")
string(JOIN "" system_headers ${system_headers})
set(found "")
foreach(folder util list settings fetch app about cli)
    file(GLOB_RECURSE sources ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
    foreach(source IN LISTS sources)
        file(RELATIVE_PATH name ${SOURCE_DIR} ${source})
        if(name MATCHES "_(posix|win)\\.cpp$" OR name IN_LIST ALLOWED)
            continue()
        endif()
        file(STRINGS ${source} includes
             REGEX "^[ \t]*#[ \t]*include[ \t]*<(${system_headers})>")
        foreach(line IN LISTS includes)
            string(APPEND found "${name}: ${line}\n")
        endforeach()
    endforeach()
endforeach()
if(found)
    message(FATAL_ERROR "system headers outside the files made for one system:\n${found}")
endif()
