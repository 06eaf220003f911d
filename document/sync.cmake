# The rules by which the contents tree and the text view follow each other.
target_sources(lextant_document PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ContentsSync.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ContentsSync.h
)
