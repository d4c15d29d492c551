# Runs a fuzz target over a working copy of its seed corpus.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(GLOB seeds ${SEEDS}/*)
if(seeds)
  file(COPY ${seeds} DESTINATION ${WORK})
endif()
# ARGS arrives as a list already: each option is its own argument (seed and length limits
# included, so every run goes the same way).
execute_process(COMMAND ${FUZZER} ${ARGS} ${WORK} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "fuzzer failed: ${rc}")
endif()
