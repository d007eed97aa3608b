# Gives the including script a work folder of its own: WORK, the folder the
# test names, becomes a fresh folder inside it with a random name, so two
# runs of the tests that share one build tree never empty or fill each
# other's. finish_work() removes it at the end of a passing run (unless KEEP
# is set in the environment); a failing run stops before that and leaves it
# for a look.
string(RANDOM LENGTH 10 ALPHABET 0123456789abcdefghijklmnopqrstuvwxyz run_id)
set(WORK ${WORK}/run-${run_id})
file(MAKE_DIRECTORY ${WORK})

function(finish_work)
  if(NOT DEFINED ENV{KEEP})
    file(REMOVE_RECURSE ${WORK})
  endif()
endfunction()
