# Fuzz target of the XML text parser and writer, replaying fuzz/corpus/text.
lextant_add_xml_fuzz(fuzz_xml_text ${CMAKE_CURRENT_LIST_DIR}/XmlTextFuzz.cpp XmlTextFuzzCorpus
    ${CMAKE_CURRENT_LIST_DIR}/corpus/text)
