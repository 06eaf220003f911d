lextant_add_test(xml_model_tests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/ModelNameTableTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ModelNodeTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ModelOperationsTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ModelPathsTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ModelValuesTest.cpp
    LIBS lextant_xml
)
