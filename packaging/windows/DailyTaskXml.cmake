# quorvin_daily_task_xml(<timer> <service> <template> <output>): writes the daily fetch's
# task for the Windows task scheduler, <output>, from <template>, with the times of the
# Linux units <timer> (OnCalendar=, RandomizedDelaySec=, Persistent=) and <service>
# (TimeoutStartSec=), in UTF-16 with a byte-order mark and CRLF line ends, as
# schtasks /Create /XML reads it. A unit setting this cannot map stops the configuration,
# so that the two schedules never drift apart unnoticed. Sets QUORVIN_TASK_TIMES, the
# times in words for the installer ("毎日 6 時から 23 時まで 1 時間ごとに").

# A systemd time span ("5min", "300", "4h", "90s") as an XML duration ("PT5M").
function(quorvin_xml_duration span out)
    if(span MATCHES "^([0-9]+)(s|sec)?$")
        set(value "PT${CMAKE_MATCH_1}S")
    elseif(span MATCHES "^([0-9]+)(m|min)$")
        set(value "PT${CMAKE_MATCH_1}M")
    elseif(span MATCHES "^([0-9]+)(h|hr)$")
        set(value "PT${CMAKE_MATCH_1}H")
    else()
        message(FATAL_ERROR "The time span \"${span}\" cannot be given to the Windows task")
    endif()
    set(${out} ${value} PARENT_SCOPE)
endfunction()

# The value of `key` in the unit file `unit`: its last setting, as systemd takes it.
function(quorvin_unit_value unit key out)
    file(STRINGS ${unit} lines REGEX "^${key}=")
    if(NOT lines)
        message(FATAL_ERROR "${unit} has no ${key}=")
    endif()
    list(GET lines -1 line)
    string(LENGTH "${key}=" skip)
    string(SUBSTRING "${line}" ${skip} -1 value)
    string(STRIP "${value}" value)
    set(${out} "${value}" PARENT_SCOPE)
endfunction()

function(quorvin_daily_task_xml timer service template output)
    # Every day at one time, or every hour over a range of hours.
    quorvin_unit_value(${timer} OnCalendar calendar)
    set(QUORVIN_TASK_REPETITION "")
    if(calendar MATCHES "^\\*-\\*-\\* ([0-9][0-9])\\.\\.([0-9][0-9]):([0-9][0-9]):00$")
        set(QUORVIN_TASK_START "${CMAKE_MATCH_1}:${CMAKE_MATCH_3}:00")
        math(EXPR first "${CMAKE_MATCH_1}")
        math(EXPR last "${CMAKE_MATCH_2}")
        math(EXPR hours "${last} - ${first}")
        if(CMAKE_MATCH_3 STREQUAL "00")
            set(times "毎日 ${first} 時から ${last} 時まで 1 時間ごとに")
        else()
            set(times "毎日 ${first} 時 ${CMAKE_MATCH_3} 分から ${last} 時 ${CMAKE_MATCH_3} 分まで 1 時間ごとに")
        endif()
        if(hours LESS 1)
            message(FATAL_ERROR "OnCalendar=${calendar} of ${timer}: an empty range of hours")
        endif()
        # The task starts at the first hour and again every hour until, and including,
        # the last.
        string(CONCAT QUORVIN_TASK_REPETITION
               "      <Repetition>\n"
               "        <Interval>PT1H</Interval>\n"
               "        <Duration>PT${hours}H</Duration>\n"
               "        <StopAtDurationEnd>false</StopAtDurationEnd>\n"
               "      </Repetition>\n")
    elseif(calendar MATCHES "^\\*-\\*-\\* ([0-9][0-9]):([0-9][0-9]):00$")
        set(QUORVIN_TASK_START "${CMAKE_MATCH_1}:${CMAKE_MATCH_2}:00")
        set(times "毎日 ${CMAKE_MATCH_1}:${CMAKE_MATCH_2} に")
    else()
        message(FATAL_ERROR "OnCalendar=${calendar} of ${timer} cannot be given to the Windows "
                            "task: write it as *-*-* HH:MM:00 or *-*-* HH..HH:MM:00, or map the "
                            "new form in ${CMAKE_CURRENT_FUNCTION_LIST_FILE}")
    endif()

    quorvin_unit_value(${timer} RandomizedDelaySec delay)
    quorvin_xml_duration("${delay}" QUORVIN_TASK_RANDOM_DELAY)
    quorvin_unit_value(${timer} Persistent persistent)
    if(persistent MATCHES "^(true|yes|on|1)$")
        set(QUORVIN_TASK_START_WHEN_AVAILABLE true)
    else()
        set(QUORVIN_TASK_START_WHEN_AVAILABLE false)
    endif()
    quorvin_unit_value(${service} TimeoutStartSec timeout)
    quorvin_xml_duration("${timeout}" QUORVIN_TASK_TIME_LIMIT)

    get_filename_component(name ${output} NAME)
    set(utf8 ${CMAKE_CURRENT_BINARY_DIR}/${name}.utf8)
    configure_file(${template} ${utf8} @ONLY NEWLINE_STYLE CRLF)
    execute_process(
        COMMAND sh -c "printf '\\377\\376' && iconv -f UTF-8 -t UTF-16LE \"$0\"" ${utf8}
        OUTPUT_FILE ${output}
        RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "Could not write ${output} in UTF-16 (iconv)")
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${timer} ${service})
    set(QUORVIN_TASK_TIMES "${times}" PARENT_SCOPE)
endfunction()
