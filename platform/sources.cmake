target_sources(lextant_platform PRIVATE TextFiles.cpp)
