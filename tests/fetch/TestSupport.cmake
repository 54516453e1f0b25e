# Loopback servers shared by the HTTP client, fetch run and command line tests.
set(support ${CMAKE_CURRENT_LIST_DIR})
add_library(quorvin_fetch_testsupport STATIC
    ${support}/ScriptedServer.h ${support}/ScriptedServer.cpp
    ${support}/NginxServer.h ${support}/NginxServer.cpp
    ${support}/TestCertificates.h ${support}/TestCertificates.cpp
    ${support}/TinyProxy.h ${support}/TinyProxy.cpp
    ${support}/RecordingTunnel.h ${support}/RecordingTunnel.cpp
    ${support}/LoopbackProcess.h ${support}/LoopbackProcess.cpp)
target_link_libraries(quorvin_fetch_testsupport PUBLIC quorvin_options Qt6::Core Qt6::Network)
target_include_directories(quorvin_fetch_testsupport PUBLIC ${support})
target_include_directories(quorvin_fetch_testsupport PRIVATE ${support}/..)
