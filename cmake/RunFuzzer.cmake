# Runs one libFuzzer target for a fixed time over a corpus seeded from SEEDS,
# inputs cut to MAX_LEN bytes. Seeds that do not exist (for example
# ../shared/testdata in a clone made elsewhere) are skipped.
file(REMOVE_RECURSE ${CORPUS})
file(MAKE_DIRECTORY ${CORPUS})
foreach(seed ${SEEDS})
  if(IS_DIRECTORY ${seed})
    file(GLOB files ${seed}/*)
    foreach(f ${files})
      if(NOT IS_DIRECTORY ${f})
        file(COPY ${f} DESTINATION ${CORPUS})
      endif()
    endforeach()
  elseif(EXISTS ${seed})
    file(COPY ${seed} DESTINATION ${CORPUS})
  endif()
endforeach()
execute_process(
  COMMAND ${FUZZER} -max_total_time=${SECONDS} -max_len=${MAX_LEN} -rss_limit_mb=2048
          -timeout=30 -print_final_stats=1 ${CORPUS}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "fuzzer ${FUZZER} failed with ${result}")
endif()
