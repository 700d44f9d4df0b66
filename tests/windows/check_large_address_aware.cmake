# Checks that a program's header lets it use addresses above 2 GB: usage
# cmake -DPROGRAM=... -DOBJDUMP=... -P this file.
cmake_minimum_required(VERSION 3.22)
execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE header RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${PROGRAM} failed")
endif()
if(NOT header MATCHES "\nCharacteristics [^\n]*\n([ \t]+[^\n]*\n)*[ \t]+large address aware\n")
  message(SEND_ERROR "${PROGRAM} is not marked large-address-aware")
endif()
