# Runs every row of the site-root table (SiteRoots.tsv) through the configure's check of
# -DQUORVIN_SITE_ROOT, the program SiteRoot.cmake builds, and compares verdict and kept
# value with the table's; SiteUrlCheckTest runs the same table through the dialog's check.
#   cmake -DTABLE=<SiteRoots.tsv> -DQt6_DIR=<dir> -DQUORVIN_SITE_ROOT_CHECK_DIR=<dir>
#         [-DCMAKE_CXX_COMPILER=<c++>] [-DQUORVIN_GENERATOR=<name>]
#         -P SiteRootTable.cmake
get_filename_component(source_dir ${CMAKE_CURRENT_LIST_DIR}/../.. ABSOLUTE)
include(${source_dir}/settings/SiteRoot.cmake)
quorvin_site_root_checker(${QUORVIN_SITE_ROOT_CHECK_DIR} ${Qt6_DIR} program
                          COMPILER "${CMAKE_CXX_COMPILER}" GENERATOR "${QUORVIN_GENERATOR}"
                          LAUNCHER "${CMAKE_CXX_COMPILER_LAUNCHER}")

# The next tab-separated field of `line`, taken off its front.
macro(take_field line field)
    string(FIND "${${line}}" "\t" tab)
    if(tab LESS 0)
        set(${field} "${${line}}")
        set(${line} "")
    else()
        string(SUBSTRING "${${line}}" 0 ${tab} ${field})
        math(EXPR tab "${tab} + 1")
        string(SUBSTRING "${${line}}" ${tab} -1 ${line})
    endif()
endmacro()

file(READ ${TABLE} table)
set(passed 0)
set(failed 0)
# Lines taken apart by hand: a list would split at ";" and join across "[".
while(NOT table STREQUAL "")
    string(FIND "${table}" "\n" end)
    if(end LESS 0)
        set(line "${table}")
        set(table "")
    else()
        string(SUBSTRING "${table}" 0 ${end} line)
        math(EXPR end "${end} + 1")
        string(SUBSTRING "${table}" ${end} -1 table)
    endif()
    if(line STREQUAL "" OR line MATCHES "^#")
        continue()
    endif()
    take_field(line verdict)
    take_field(line typed)
    take_field(line kept)
    take_field(line what)
    quorvin_site_root_check(${program} "${typed}" accepted literal text)
    if(verdict STREQUAL "accept" AND accepted AND text STREQUAL kept)
        math(EXPR passed "${passed} + 1")
    elseif(verdict STREQUAL "refuse" AND NOT accepted)
        math(EXPR passed "${passed} + 1")
    else()
        math(EXPR failed "${failed} + 1")
        message("FAIL: ${what}: \"${typed}\" should be ${verdict}ed; the check says "
                "${accepted}: ${text}")
    endif()
endwhile()
message("${passed} passed, ${failed} failed")
if(failed GREATER 0 OR passed EQUAL 0)
    message(FATAL_ERROR "the check of QUORVIN_SITE_ROOT disagrees with the table")
endif()
