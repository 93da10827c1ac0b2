file(REMOVE_RECURSE
  "CMakeFiles/kestrin.dir/src/kestrin.cpp.o"
  "CMakeFiles/kestrin.dir/src/kestrin.cpp.o.d"
  "kestrin"
  "kestrin.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/kestrin.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
