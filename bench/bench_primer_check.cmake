# Included by bench/CMakeLists.txt when the desktop program is built.
if(TARGET velorn_primer_check)
  find_package(Qt6 REQUIRED COMPONENTS Test)
  add_executable(bench_primer_check ${CMAKE_CURRENT_LIST_DIR}/bench_primer_check.cpp)
  target_link_libraries(bench_primer_check PRIVATE velorn_primer_check velorn_ui Qt6::Test
                        benchmark::benchmark)
endif()
