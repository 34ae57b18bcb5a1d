# The Windows game's loop and start-up, for the comparison with the Linux build
# (bench/frames/windows-vs-linux.sh).
add_executable(frame_bench_win32 frames/frame_bench_win32.cpp)
target_link_libraries(frame_bench_win32 PRIVATE kwwin32 kwshell kwrender kwworld)
target_link_options(frame_bench_win32 PRIVATE -static)
