# Fuzz targets of the binary XML reader and of document loading; each replays
# its corpus and the damaged-input corpus of the tests.
set(Damaged ${PROJECT_SOURCE_DIR}/tests/data/xml/damaged)
lextant_add_xml_fuzz(fuzz_xml_binary ${CMAKE_CURRENT_LIST_DIR}/XmlBinaryFuzz.cpp XmlBinaryFuzzCorpus_binary
    ${CMAKE_CURRENT_LIST_DIR}/corpus/binary ${Damaged})
lextant_add_xml_fuzz(fuzz_xml_load ${CMAKE_CURRENT_LIST_DIR}/XmlLoadFuzz.cpp XmlBinaryFuzzCorpus_load
    ${CMAKE_CURRENT_LIST_DIR}/corpus/load ${Damaged})
