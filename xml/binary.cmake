# Binary XML, document loading and saving, resources.
target_sources(lextant_xml PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/BinXml.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BinXmlNodes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/XmlFiles.cpp
    ${CMAKE_CURRENT_LIST_DIR}/XmlResources.cpp
)
