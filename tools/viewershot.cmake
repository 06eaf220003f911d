# viewershot: an image of the main window with a document open (for the documentation).
if(TARGET lextant_app)
    add_executable(viewershot ${CMAKE_CURRENT_LIST_DIR}/viewershot/ViewerShot.cpp)
    target_link_libraries(viewershot PRIVATE lextant_app)
endif()
