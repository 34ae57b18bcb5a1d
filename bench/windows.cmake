# The Windows game's loop and start-up, for the comparison with the Linux build
# (bench/windows-vs-linux.sh).
add_executable(win32_bench win32_bench.cpp)
target_link_libraries(win32_bench PRIVATE kwwin32 kwshell kwrender kwworld)
target_link_options(win32_bench PRIVATE -static)
