# The touch widgets together in the dark theme under a real X server: the demo
# grabs the screen and checks what an operator must see (codes whole, no
# scroll bar, the current verse boxed and in view).
add_executable(widget_demo ${CMAKE_CURRENT_SOURCE_DIR}/widget_demo.cpp)
target_link_libraries(widget_demo PRIVATE versalume_app Qt6::Test)
target_include_directories(widget_demo PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
add_test(NAME widgets_demo_xvfb
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/with_xvfb.sh $<TARGET_FILE:widget_demo>
                 --shot ${CMAKE_CURRENT_BINARY_DIR}/widgets.png)
set_tests_properties(widgets_demo_xvfb PROPERTIES ENVIRONMENT "MONITORS=1" TIMEOUT 60)
