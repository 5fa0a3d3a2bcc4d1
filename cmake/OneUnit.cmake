# cv3_one_unit(TARGET): TARGET's files compile as one unit (CMake's unity build). CLI11 and GoogleTest
# are mostly inline code, which every file that uses them compiled again: nine tenths of a cv3
# command's object code, and half a minute per file under the sanitizers. In one unit it is compiled
# once. The files' own names must then differ across the target, unnamed namespaces included.
function(cv3_one_unit target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
endfunction()
