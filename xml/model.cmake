# The XML library's node model: names, nodes, values, operations, paths,
# value text forms. The text and binary parts add their sources to the same
# target (text.cmake, binary.cmake).
add_library(lextant_xml STATIC
    XmlBase.cpp
    Variants.cpp
    XmlNameTables.cpp
    XmlChars.cpp
    XmlValues.cpp
    XmlNodes.cpp
    XmlPaths.cpp
    XmlTextIO.cpp
    XmlDocumentIO.cpp
)
target_include_directories(lextant_xml PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(lextant_xml PUBLIC lextant_platform)
