# Fuzz target of the XML text parser and writer. With LEXTANT_FUZZ (clang) it is
# a libFuzzer program; otherwise it replays fuzz/corpus/text through a plain
# main() as a test, so every input once found stays a regression test.
if(LEXTANT_FUZZ)
    add_executable(fuzz_xml_text ${CMAKE_CURRENT_LIST_DIR}/XmlTextFuzz.cpp)
    target_compile_options(fuzz_xml_text PRIVATE -fsanitize=fuzzer)
    target_link_options(fuzz_xml_text PRIVATE -fsanitize=fuzzer)
    set(LEXTANT_XML_TEXT_REPLAY fuzz_xml_text -runs=0 ${CMAKE_CURRENT_LIST_DIR}/corpus/text)
else()
    add_executable(fuzz_xml_text
        ${CMAKE_CURRENT_LIST_DIR}/XmlTextFuzz.cpp
        ${CMAKE_CURRENT_LIST_DIR}/StandaloneFuzzMain.cpp)
    set(LEXTANT_XML_TEXT_REPLAY fuzz_xml_text ${CMAKE_CURRENT_LIST_DIR}/corpus/text)
endif()
target_link_libraries(fuzz_xml_text PRIVATE lextant_xml)
if(LEXTANT_TESTS)
    add_test(NAME XmlTextFuzzCorpus COMMAND ${LEXTANT_XML_TEXT_REPLAY})
endif()
