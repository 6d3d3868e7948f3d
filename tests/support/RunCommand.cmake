# For the test scripts run with cmake -P: run(<command> <args>...) runs a
# command and fails the script with the command line when it fails.
function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE failed)
    if(failed)
        list(JOIN ARGN " " command)
        message(FATAL_ERROR "failed (${failed}): ${command}")
    endif()
endfunction()
