# VORTEL's drawing side: the tick handler, the video hook, the console and
# keyboard hooks, on the real VORTEL.COM.
add_vk_test(draw_tests draw_tick_test.cpp draw_video_test.cpp draw_console_test.cpp draw_screen_test.cpp
            draw_pace_test.cpp)
