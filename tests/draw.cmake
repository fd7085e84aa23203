# VORTEL's drawing side: the tick handler, the video hook, the console and
# keyboard hooks, on the real VORTEL.COM.
# BESIDE.COM does what real programs do to the screen beside the cursor.
add_dos_com(BESIDE SOURCES dosprogs/beside.cpp LIBS dos_rt)
add_vk_test(draw_tests draw_tick_test.cpp draw_video_test.cpp draw_console_test.cpp draw_screen_test.cpp
            draw_pace_test.cpp draw_beside_test.cpp draw_copies_test.cpp draw_sessions_test.cpp
            draw_asleep_test.cpp)
add_dependencies(draw_tests BESIDE)
