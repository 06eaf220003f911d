# lextant-xml: prints an XML file (text or binary XML) as text or binary XML.
if(TARGET lextant_xml)
    add_executable(lextant-xml ${CMAKE_CURRENT_LIST_DIR}/lextant-xml/LextantXml.cpp)
    target_link_libraries(lextant-xml PRIVATE lextant_xml)
endif()
