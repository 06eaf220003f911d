// Every named value of the configuration file's root element, in one place
// (the file's recent files and placement are in MainFormConfigs). A missing
// attribute means the value's default.
#pragma once

// The folder of RFC files, shared by Select RFC, Search RFCs, the links, the
// information bar, the errata and the collection's sync.
inline constexpr const char* CRFCDirectoryAttribute = "RFCDirectory";
// The contents and text panes' layout.
inline constexpr const char* CSplitAttribute = "split";
// The Select RFC dialog's size.
inline constexpr const char* CSelectRFCWidthAttribute = "SelectRFCWidth";
inline constexpr const char* CSelectRFCHeightAttribute = "SelectRFCHeight";
// The Search RFCs window's placement (Qt's saved geometry, base64).
inline constexpr const char* CSearchRFCPlacementAttribute = "SearchRFCPlacement";
// View menu: the information bar shown, All Headings, the errata pane and its
// rejected errata, dark colours.
inline constexpr const char* CRFCInformationAttribute = "RFCInformation";
inline constexpr const char* CAllHeadingsAttribute = "AllHeadings";
inline constexpr const char* CErrataPaneAttribute = "errataPane";
inline constexpr const char* CErrataShowRejectedAttribute = "errataShowRejected";
inline constexpr const char* CDarkColoursAttribute = "darkColours";
// The text's zoom and font.
inline constexpr const char* CZoomAttribute = "zoom";
inline constexpr const char* CTextFontAttribute = "textFont";
inline constexpr const char* CTextFontSizeAttribute = "textFontSize";
// The open tabs kept for the next start.
inline constexpr const char* CRestoreTabsAttribute = "RestoreTabs";
inline constexpr const char* CTabsAttribute = "tabs";
inline constexpr const char* CCurrentTabAttribute = "currentTab";
// The collection's sync: the rsync source and the web site.
inline constexpr const char* CRsyncSourceAttribute = "RsyncSource";
inline constexpr const char* CRFCSiteAttribute = "RFCSite";
